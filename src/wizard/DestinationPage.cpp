#include "wizard/DestinationPage.h"

#include "converter/Converter.h"
#include "engine/core/DestinationKindName.h"
#include "wizard/DestinationTexts.h"
#include "wizard/WizardDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

DestinationPage::DestinationPage(WizardDialogs &dialogs, QWidget *parent)
    : QFrame(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("fra_progress_1"));
    setFrameShape(QFrame::NoFrame);

    // The kind stands above both frames: it is the server's kind where a
    // server is written to and the script's dialect where only a script is,
    // so every conversion type can reach it.
    LblServerType = new QLabel(serverTypeCaption(), this);
    LblServerType->setObjectName(QStringLiteral("LblServerType"));
    CboServerType = new QComboBox(this);
    CboServerType->setObjectName(QStringLiteral("CboServerType"));
    for (const DestinationKind kind : DestinationKindName::all())
        CboServerType->addItem(DestinationKindName::listed(kind), int(kind));
    LblServerType->setBuddy(CboServerType);

    // The frame's caption is long: it stands inside the frame and wraps, so
    // that a narrow window (a large scale factor) still shows all of it.
    FraMySQL = new QGroupBox(this);
    FraMySQL->setObjectName(QStringLiteral("FraMySQL"));
    LblConnectionFrame = new QLabel(DestinationTexts::connectionFrame(m_kind), FraMySQL);
    LblConnectionFrame->setObjectName(QStringLiteral("LblConnectionFrame"));
    LblConnectionFrame->setWordWrap(true);

    const QString captions[5] = {tr("Server/Host:"), tr("Port:"), tr("Username:"), tr("Password:"),
                                 tr("Database:")};
    const QString defaults[5] = {QStringLiteral("local"), QString::number(defaultPort(m_kind)),
                                 QStringLiteral("sa"), QString(), QStringLiteral("test")};
    auto *frameLayout = new QVBoxLayout(FraMySQL);
    frameLayout->addWidget(LblConnectionFrame);
    auto *grid = new QGridLayout;
    frameLayout->addLayout(grid);
    for (int i = 0; i < 5; ++i) {
        LblMySQLInfo[i] = new QLabel(captions[i], FraMySQL);
        LblMySQLInfo[i]->setObjectName(QStringLiteral("LblMySQLInfo_%1").arg(i));
        TxtMySQLInfo[i] = new QLineEdit(defaults[i], FraMySQL);
        TxtMySQLInfo[i]->setObjectName(QStringLiteral("TxtMySQLInfo_%1").arg(i));
        LblMySQLInfo[i]->setBuddy(TxtMySQLInfo[i]);
        grid->addWidget(LblMySQLInfo[i], i, 0);
        grid->addWidget(TxtMySQLInfo[i], i, 1);
    }
    LblSqliteFile = new QLabel(tr("Database &file:"), FraMySQL);
    LblSqliteFile->setObjectName(QStringLiteral("LblSqliteFile"));
    TxtSqliteFile = new QLineEdit(defaultSqliteFile(), FraMySQL);
    TxtSqliteFile->setObjectName(QStringLiteral("TxtSqliteFile"));
    LblSqliteFile->setBuddy(TxtSqliteFile);
    CmdBrowseSqliteFile = new QPushButton(tr("B&rowse"), FraMySQL);
    CmdBrowseSqliteFile->setObjectName(QStringLiteral("CmdBrowseSqliteFile"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(TxtSqliteFile, 1);
    fileRow->addWidget(CmdBrowseSqliteFile);
    grid->addWidget(LblSqliteFile, 5, 0);
    grid->addLayout(fileRow, 5, 1);
    TxtMySQLInfo[3]->setEchoMode(QLineEdit::Password);
    TxtMySQLInfo[3]->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));   // U+2022
    grid->setColumnStretch(1, 1);

    FraDumpFile = new QGroupBox(tr("Destination dump file path:"), this);
    FraDumpFile->setObjectName(QStringLiteral("FraDumpFile"));
    TxtDestDumpFile = new QLineEdit(defaultDumpFile(), FraDumpFile);
    TxtDestDumpFile->setObjectName(QStringLiteral("TxtDestDumpFile"));
    CmdSaveDumpFile = new QPushButton(tr("&Browse"), FraDumpFile);
    CmdSaveDumpFile->setObjectName(QStringLiteral("CmdSaveDumpFile"));
    auto *dumpRow = new QHBoxLayout(FraDumpFile);
    dumpRow->addWidget(TxtDestDumpFile, 1);
    dumpRow->addWidget(CmdSaveDumpFile);

    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(LblServerType);
    kindRow->addWidget(CboServerType, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(kindRow);
    layout->addWidget(FraMySQL);
    layout->addWidget(FraDumpFile);
    layout->addStretch(1);

    connect(CboServerType, &QComboBox::currentIndexChanged, this, &DestinationPage::serverTypeChanged);
    connect(CmdSaveDumpFile, &QPushButton::clicked, this, &DestinationPage::browseDumpFile);
    connect(CmdBrowseSqliteFile, &QPushButton::clicked, this, &DestinationPage::browseSqliteFile);
    showFieldsOfKind();
}

void DestinationPage::showFieldsOfKind()
{
    const bool server = isServerKind(m_kind);
    for (int i = 0; i < 5; ++i) {
        LblMySQLInfo[i]->setVisible(server);
        TxtMySQLInfo[i]->setVisible(server);
    }
    LblSqliteFile->setVisible(!server);
    TxtSqliteFile->setVisible(!server);
    CmdBrowseSqliteFile->setVisible(!server);
}

QString DestinationPage::databaseName() const
{
    return isServerKind(m_kind) ? TxtMySQLInfo[4]->text() : TxtSqliteFile->text();
}

void DestinationPage::setConverter(Converter *converter)
{
    m_converter = converter;
    if (m_converter)
        m_converter->setDestinationKind(m_kind);
}

DestinationKind DestinationPage::destinationKind() const
{
    return m_kind;
}

void DestinationPage::setDestinationKind(DestinationKind kind)
{
    CboServerType->setCurrentIndex(CboServerType->findData(int(kind)));
}

void DestinationPage::serverTypeChanged()
{
    const DestinationKind previous = m_kind;
    m_kind = DestinationKind(CboServerType->currentData().toInt());
    // A port the user typed stays; only the other kind's default follows the type.
    if (TxtMySQLInfo[1]->text().trimmed() == QString::number(defaultPort(previous)))
        TxtMySQLInfo[1]->setText(QString::number(defaultPort(m_kind)));
    LblConnectionFrame->setText(DestinationTexts::connectionFrame(m_kind));
    showFieldsOfKind();
    if (m_converter)
        m_converter->setDestinationKind(m_kind);
    emit destinationKindChanged(m_kind);
}

void DestinationPage::setScenario(qint16 scenario)
{
    m_scenario = scenario;
    LblServerType->setText(serverTypeCaption());
}

QString DestinationPage::serverTypeCaption() const
{
    return m_scenario == 1 ? tr("SQL &dialect of the script:") : tr("Server &type:");
}

VbBoolean DestinationPage::OpenDestination()
{
    if (!m_converter)
        return VbFalse;
    return destinationOpener()(*m_converter);
}

std::function<VbBoolean(Converter &)> DestinationPage::destinationOpener() const
{
    if (!isServerKind(m_kind)) {
        // The file is both where to connect and the database; no login.
        return [file = TxtSqliteFile->text()](Converter &converter) {
            QString path = file;
            QString none;
            qint32 noPort = 0;
            return converter.OpenDestinationDB(path, none, none, noPort, path);
        };
    }
    const std::optional<qint32> port = portNumber(TxtMySQLInfo[1]->text());
    if (!port)
        return [](Converter &) { return VbFalse; };
    return [host = TxtMySQLInfo[0]->text(), user = TxtMySQLInfo[2]->text(), password = TxtMySQLInfo[3]->text(),
            port = *port, database = TxtMySQLInfo[4]->text()](Converter &converter) {
        QString h = host, u = user, p = password, d = database;
        qint32 portValue = port;
        return converter.OpenDestinationDB(h, u, p, portValue, d);
    };
}

QString DestinationPage::whyNotWritable(const QString &path)
{
    const QFileInfo file(QDir::fromNativeSeparators(path));
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return tr("its folder '%1' does not exist").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return tr("'%1' is not a folder").arg(QDir::toNativeSeparators(folder.filePath()));
    if (file.exists() && (file.isDir() || !file.isWritable()))
        return file.isDir() ? tr("it is a folder") : tr("the file may not be written (permission denied)");
    // The run writes beside the file (the script's partial file, the
    // database's journal): only a file made there shows that it can.
    QTemporaryFile probe(QDir(folder.filePath()).filePath(QStringLiteral(".tabvault-probe-XXXXXX")));
    if (!probe.open())
        return tr("no file can be made in its folder '%1' (%2)")
                .arg(QDir::toNativeSeparators(folder.filePath()), probe.errorString());
    return QString();
}

void DestinationPage::browseDumpFile()
{
    const QString fileName = m_dialogs.saveFileName(tr("Save database into SQL script"),
                                                    tr("SQL Script (*.sql)"));
    if (fileName.isEmpty())
        return;
    TxtDestDumpFile->setText(withSqlEnding(fileName));
}

void DestinationPage::browseSqliteFile()
{
    // An existing database file is written into, not replaced.
    const QString fileName = m_dialogs.writeIntoFileName(tr("Convert into a SQLite database file"),
                                                    tr("SQLite database (*.db *.sqlite *.sqlite3);;All files (*)"));
    if (!fileName.isEmpty())
        TxtSqliteFile->setText(fileName);
}

std::optional<qint32> DestinationPage::portNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = QLocale::system().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // nearbyint rounds in the default mode, to nearest with halves to even.
    const double rounded = std::nearbyint(value);
    if (rounded < double(std::numeric_limits<qint32>::min())
        || rounded > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(rounded);
}

QString DestinationPage::withSqlEnding(const QString &fileName)
{
    if (fileName.right(4).toLower() == QLatin1String(".sql"))
        return fileName;
    return fileName + QStringLiteral(".sql");
}

QString DestinationPage::defaultSqliteFile()
{
    return QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/varnok-acess-to-msql-conversion.db"));
}

QString DestinationPage::defaultDumpFile()
{
    return QDir::toNativeSeparators(QDir::homePath()
                                    + QStringLiteral("/varnok-acess-to-msql-conversion.sql"));
}
