// Where the window finds varnok.html: beside the program (the build tree), in
// PREFIX/share/tabvault as seen from PREFIX/libexec/tabvault, where the
// wizard's program is installed (wherever the prefix is),
// in the system's data folders, and the place it names when there is none.
#include "wizard/HelpFileLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class HelpFileLocationTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void findsTheFileWhereItLies_data();
    void findsTheFileWhereItLies();

private:
    // A new one for every row: each case lays out its own folders.
    std::unique_ptr<QTemporaryDir> m_root;
};

namespace {

void placeFile(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><body>help</body></html>");
}

} // namespace

void HelpFileLocationTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    // The system's own data folders must not answer for the cases.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->filePath(QStringLiteral("home-data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_root->filePath(QStringLiteral("xdg"))));
}

void HelpFileLocationTest::findsTheFileWhereItLies_data()
{
    QTest::addColumn<QStringList>("present");   // relative to the temporary root
    QTest::addColumn<QString>("expected");

    QTest::newRow("build tree: beside the program")
            << QStringList{QStringLiteral("build/src/app/varnok.html")} << QStringLiteral("build/src/app/varnok.html");
    QTest::newRow("installed: the prefix's share/tabvault")
            << QStringList{QStringLiteral("usr/share/tabvault/varnok.html")}
            << QStringLiteral("usr/share/tabvault/varnok.html");
    QTest::newRow("beside the program comes first")
            << QStringList{QStringLiteral("usr/libexec/tabvault/varnok.html"), QStringLiteral("usr/share/tabvault/varnok.html")}
            << QStringLiteral("usr/libexec/tabvault/varnok.html");
    QTest::newRow("a data folder of the system")
            << QStringList{QStringLiteral("xdg/tabvault/varnok.html")} << QStringLiteral("xdg/tabvault/varnok.html");
    QTest::newRow("nowhere: the place beside the program") << QStringList{}
                                                          << QStringLiteral("usr/libexec/tabvault/varnok.html");
}

void HelpFileLocationTest::findsTheFileWhereItLies()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    for (const QString &file : present)
        placeFile(m_root->filePath(file));
    const QString programFolder = m_root->filePath(expected.startsWith(QLatin1String("build/"))
                                                          ? QStringLiteral("build/src/app")
                                                          : QStringLiteral("usr/libexec/tabvault"));
    QVERIFY(QDir().mkpath(programFolder));
    QCOMPARE(QDir::cleanPath(HelpFileLocation::find(programFolder)), QDir::cleanPath(m_root->filePath(expected)));
}

QTEST_MAIN(HelpFileLocationTest)
#include "HelpFileLocationTest.moc"
