// The fixture list and the compared text forms shared by the round-trip tests.
#include "Fixtures.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Field.h"

#include <QDateTime>
#include <QDir>

#include <cctype>
#include <cstring>

namespace {

// What a file needs beyond its path; the fixtures' README tells these.
struct KnownFile
{
    const char *name;
    const char *password;
    bool unreadable;
};

// The name must equal, case included, what fileNames() gives or a test passes to file(), so the
// "encrypted/" prefix belongs to it. A fixture not listed here gets an empty password and counts
// as readable.
const KnownFile knownFiles[] = {
    {"password.mdb", "ucanaccess", false},
    {"db2007-enc.accdb", "Test123", false},
    {"encrypted/db2007-oldenc.accdb", "Test123", false},
    {"encrypted/db2013-enc.accdb", "1234", false},
};

} // namespace

QString Fixtures::folder()
{
    return QStringLiteral(TABVAULT_FIXTURES_DIR);
}

// Looks only in the folder itself and in encrypted/. A fixture in another subfolder, such as
// hostile/hostileNames.mdb, is not listed and has to be asked for by its path.
std::vector<std::string> Fixtures::fileNames()
{
    std::vector<std::string> names;
    const QDir dir(folder());
    if (!dir.exists())
        return names;
    for (const QString &name : dir.entryList({QStringLiteral("*.mdb"), QStringLiteral("*.accdb")}, QDir::Files,
                                             QDir::Name))
        names.push_back(name.toStdString());
    // The encrypted files, each with its password.
    const QDir encrypted(dir.filePath(QStringLiteral("encrypted")));
    for (const QString &name : encrypted.entryList({QStringLiteral("*.accdb")}, QDir::Files, QDir::Name))
        names.push_back("encrypted/" + name.toStdString());
    return names;
}

// Joins the path without looking whether the file exists, so a caller whose fixture may be absent
// checks that itself.
FixtureFile Fixtures::file(const std::string &fileName)
{
    FixtureFile file;
    file.path = QDir(folder()).filePath(QString::fromStdString(fileName));
    for (const KnownFile &known : knownFiles) {
        if (fileName == known.name) {
            file.password = QString::fromLatin1(known.password);
            file.unreadable = known.unreadable;
        }
    }
    return file;
}

std::string Fixtures::testName(const std::string &fileName)
{
    std::string name;
    // Google Test takes only letters, digits and underscores in a parameterised test's name:
    // "db2007-enc.accdb" becomes "db2007_enc_accdb". The cast matters because isalnum is undefined
    // for a negative char.
    for (char c : fileName)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

QStringList Fixtures::tableNames(const QStringList &entries)
{
    QStringList names;
    for (const QString &entry : entries) {
        // The last colon is the one before the count, so a table name may hold colons itself:
        // "a:b:12" gives "a:b". Entries with no colon, or with nothing before it, are dropped.
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        if (colon > 0)
            names << entry.left(colon);
    }
    return names;
}

QString Fixtures::nullText()
{
    return QStringLiteral("<null>");
}

QString Fixtures::sourceText(const Field &field)
{
    const QVariant &value = field.value();
    // Null has to be caught before the switch, since the conversions below would turn it into 0,
    // false or an empty text.
    if (value.isNull())
        return nullText();
    switch (field.type()) {
    case Ado::adBoolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Ado::adSingle: {
        const float single = value.toFloat();
        quint32 bits;
        // Comparing bits leaves no room for rounding in a decimal text: 1.0 gives "single
        // 3f800000", and 0.0 and -0.0 stay different.
        std::memcpy(&bits, &single, sizeof bits);
        return QStringLiteral("single %1").arg(bits, 8, 16, QLatin1Char('0'));
    }
    case Ado::adDouble: {
        const double number = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &number, sizeof bits);
        return QStringLiteral("double %1").arg(bits, 16, 16, QLatin1Char('0'));
    }
    case Ado::adDate: {
        const QDateTime date = value.toDateTime();
        const QString second = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.date().year(),
                                                 date.date().month(), date.date().day(), date.time().hour(),
                                                 date.time().minute(), date.time().second());
        // The fraction appears only when it is not zero, so a whole second reads "2020-01-02
        // 03:04:05" and half a second later ends in ".500".
        return date.time().msec() == 0 ? second : second + QString::asprintf(".%03d", date.time().msec());
    }
    case Ado::adBinary:
    case Ado::adVarBinary:
    case Ado::adLongVarBinary:
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    default:
        return value.toString();
    }
}
