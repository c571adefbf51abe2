// Damaged Access files through `tabvault convert`: the damaged fixtures fail
// the tables their damage reaches, with the damage named in the log and a
// non-zero exit, into every destination, with and without the design; and
// a seeded run of mutated copies of the fixtures, each converted in a child
// process, never crashes and never ends with exit 0 and fewer rows than the
// whole file gives.
#include "MariaDbClient.h"
#include "ServerVariables.h"
#include "TabvaultProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include "RequiredInCi.h"

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct DamagedFixture
{
    const char *file;
    const char *failedTable;   // the table its damage reaches; nullptr for none
    const char *damage;        // what the log says of it
};

const DamagedFixture damagedFixtures[] = {
        {"damaged/DateTest-truncated.mdb", "DateTest",
         "Table 'DateTest': 6 rows in its definition, 0 readable: its data pages lie beyond the end of the file"},
        {"damaged/delCol-pageowner.mdb", "Table1",
         "Table 'Table1': 2 rows in its definition, 0 readable: its data page 29 belongs to another table"},
        // The damage is in the table of saved queries, which holds none:
        // every row arrives, and the file's damage fails the run.
        {"damaged/fixedNumeric-2bytes.mdb", nullptr,
         "is damaged: its table 'MSysQueries', which keeps the texts of its saved queries, cannot be read"},
};

// One destination of a run: its arguments, and what it needs to be there.
struct Destination
{
    QString name;
    QStringList arguments;
    QProcessEnvironment environment;
    std::string missing;   // why it cannot be reached; empty when it can
};

QList<Destination> destinations(const QTemporaryDir &folder, const QString &database)
{
    QList<Destination> list;
    for (const char *dialect : {"mssql", "mysql", "postgresql", "sqlite"})
        list.append({QStringLiteral("script in %1").arg(QLatin1String(dialect)),
                     {QStringLiteral("--dump"), folder.filePath(QStringLiteral("%1.sql").arg(QLatin1String(dialect))),
                      QStringLiteral("--dialect"), QLatin1String(dialect)},
                     {},
                     {}});
    list.append({QStringLiteral("SQLite file"),
                 {QStringLiteral("--server"), QStringLiteral("sqlite:") + folder.filePath(QStringLiteral("out.db"))},
                 {},
                 {}});
    for (const char *kind : {"mysql", "postgresql"}) {
        const ServerVariables server(kind);
        list.append({QStringLiteral("live %1").arg(QLatin1String(kind)),
                     {QStringLiteral("--server"), server.isSet() ? server.serverArgument(database) : QString()},
                     server.passwordEnvironment(),
                     server.isSet() ? std::string() : server.missing()});
    }
    return list;
}

TEST(DamagedFixtures, failTheTablesTheirDamageReachesWithTheDamageNamedIntoEveryDestination)
{
    for (const DamagedFixture &fixture : damagedFixtures) {
        SCOPED_TRACE(fixture.file);
        const QString file = TabvaultProcess::fixture(QString::fromLatin1(fixture.file));
        if (!QFile::exists(file))
            TABVAULT_SKIP_UNLESS_CI() << fixture.file << " is missing from " << text(TabvaultProcess::fixturesDir());
        for (const bool design : {true, false}) {
            SCOPED_TRACE(design ? "with the design" : "--no-design");
            QTemporaryDir folder;
            const QString database = MariaDbClient::uniqueDatabase(QStringLiteral("damaged"));
            for (const Destination &destination : destinations(folder, database)) {
                SCOPED_TRACE(text(destination.name));
                if (!destination.missing.empty()) {
                    if (RequiredInCi::active())
                        ADD_FAILURE() << destination.missing;
                    continue;
                }
                QStringList arguments{QStringLiteral("convert"), file};
                arguments << destination.arguments;
                if (!design)
                    arguments << QStringLiteral("--no-design");
                const TabvaultResult run = TabvaultProcess::run(arguments, destination.environment);
                EXPECT_FALSE(run.crashed);
                EXPECT_EQ(run.exitCode, 1) << text(run.err);
                EXPECT_TRUE(run.out.contains(QLatin1String(fixture.damage))) << text(run.out);
                const QString report = run.out.section(QStringLiteral("Closing report\r\n"), 1);
                if (fixture.failedTable) {
                    EXPECT_TRUE(run.out.contains(QStringLiteral("] Table '%1' failed: ").arg(QLatin1String(fixture.failedTable))))
                            << text(run.out);
                    EXPECT_TRUE(report.contains(QLatin1String(" failed\r\n"))) << text(report);
                    EXPECT_TRUE(run.err.contains(QLatin1String("1 of 1 tables failed"))) << text(run.err);
                } else {
                    EXPECT_TRUE(run.err.contains(QLatin1String(fixture.damage))) << text(run.err);
                }
            }
            if (std::optional<MariaDbClient> client = MariaDbClient::fromEnvironment())
                client->query(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(MariaDbClient::identifier(database)));
        }
    }
}

// The rows of each table of a run, from its --report file; empty when the
// report could not be read.
QMap<QString, qint64> rowsWritten(const QString &reportFile)
{
    QMap<QString, qint64> rows;
    const QJsonObject json = QJsonDocument::fromJson(readAll(reportFile)).object();
    for (const QJsonValue &value : json.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject table = value.toObject();
        rows.insert(table.value(QStringLiteral("name")).toString(), table.value(QStringLiteral("rowsWritten")).toInteger());
    }
    return rows;
}

qint64 sum(const QMap<QString, qint64> &rows)
{
    qint64 total = 0;
    for (const qint64 count : rows)
        total += count;
    return total;
}

// The pages of a kind: 0x01 data pages, 0x02 table definitions, 0x05
// usage-map pages.
QList<qsizetype> pagesOfKind(const QByteArray &file, int pageSize, std::initializer_list<uchar> kinds)
{
    QList<qsizetype> pages;
    for (qsizetype page = 1; (page + 1) * pageSize <= file.size(); ++page) {
        if (std::find(kinds.begin(), kinds.end(), uchar(file[page * pageSize])) != kinds.end())
            pages.append(page);
    }
    return pages;
}

// The damage of failing disks and shares, on the pages a conversion reads:
// a file cut at a page, a data page zeroed, a few bytes of a data page's
// head (its kind, owner, row count and row offsets) changed, or a few bytes
// of a definition, data or map page.
QByteArray mutant(const QByteArray &original, int pageSize, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes = original;
    const QList<qsizetype> data = pagesOfKind(original, pageSize, {0x01});
    const QList<qsizetype> read = pagesOfKind(original, pageSize, {0x01, 0x02, 0x05});
    const auto any = [&](const QList<qsizetype> &pages) { return pages[random.bounded(qint64(pages.size()))]; };
    switch (data.isEmpty() ? 3 : random.bounded(4)) {
    case 0: {
        const qsizetype pages = original.size() / pageSize;
        return bytes.left(pageSize * (3 + random.bounded(qint64(pages - 3))));
    }
    case 1:
        bytes.replace(any(data) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        return bytes;
    case 2:
        for (int i = 1 + random.bounded(4); i > 0; --i)
            bytes[any(data) * pageSize + random.bounded(64)] = char(random.bounded(256));
        return bytes;
    default:
        for (int i = 1 + random.bounded(4); i > 0; --i)
            bytes[any(read) * pageSize + random.bounded(pageSize)] = char(random.bounded(256));
        return bytes;
    }
}

struct MutantRun
{
    QString file;
    QString report;
    bool design = true;
    std::unique_ptr<QProcess> process;
};

void start(MutantRun &run)
{
    run.process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TABVAULT_SOURCE_PASSWORD"));
    run.process->setProcessEnvironment(environment);
    run.process->setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("convert"), run.file, QStringLiteral("--dump"), run.file + QStringLiteral(".sql"),
                          QStringLiteral("--report"), run.report};
    if (!run.design)
        arguments << QStringLiteral("--no-design");
    run.process->start(QStringLiteral(TABVAULT_BINARY), arguments);
    run.process->closeWriteChannel();
}

// Seeded, so that a failure comes back on every run: the mutant is kept
// and named. TABVAULT_DAMAGE_MUTANTS sets a longer run.
// nwind.mdb cut in half: the definition of 'Umsätze' lies beyond the cut,
// the other eight tables lie before it. The file says so when it opens, and
// only 'Umsätze' fails, for its own definition; every other table arrives
// with all its rows, none blamed on the table it cannot read.
TEST(DamagedFixtures, aTableWhoseDefinitionIsLostFailsAloneAndIsNamedAtOpen)
{
    const QString whole = TabvaultProcess::fixture(QStringLiteral("nwind.mdb"));
    if (!QFile::exists(whole))
        TABVAULT_SKIP_UNLESS_CI() << "nwind.mdb is missing from " << text(TabvaultProcess::fixturesDir());
    QTemporaryDir folder;
    const QString half = folder.filePath(QStringLiteral("half.mdb"));
    const QByteArray bytes = readAll(whole);
    {
        QFile file(half);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(bytes.size() / 2));
    }
    const QString report = folder.filePath(QStringLiteral("report.json"));
    const TabvaultResult result =
            TabvaultProcess::run({QStringLiteral("convert"), half, QStringLiteral("--dump"),
                                  folder.filePath(QStringLiteral("out.sql")), QStringLiteral("--report"), report});
    EXPECT_EQ(result.exitCode, 1) << text(result.err);
    const QString named = QStringLiteral("the definition of table 'Umsätze' cannot be read, so its rows are not converted");
    EXPECT_TRUE(result.err.contains(named)) << text(result.err);
    EXPECT_TRUE(result.out.contains(named)) << text(result.out);
    const QJsonArray tables = QJsonDocument::fromJson(readAll(report)).object().value(QStringLiteral("tables")).toArray();
    ASSERT_EQ(tables.size(), 9) << text(result.out);
    for (const QJsonValue &entry : tables) {
        const QJsonObject table = entry.toObject();
        const QString name = table.value(QStringLiteral("name")).toString();
        SCOPED_TRACE(text(name));
        if (name == QStringLiteral("Umsätze")) {
            EXPECT_EQ(table.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
            continue;
        }
        EXPECT_EQ(table.value(QStringLiteral("status")).toString(), QStringLiteral("converted"));
        EXPECT_EQ(table.value(QStringLiteral("rowsWritten")).toInteger(), TabvaultProcess::referenceRowCount(whole, name));
    }
    EXPECT_EQ(result.out.count(QStringLiteral("definition of table 'Umsätze'")), 2) << text(result.out);
}

// The list of a file's tables says what the file lost, as a run does: a
// table whose pages lie beyond the end of the file, or whose rows cannot be
// counted, is named with a non-zero exit, never listed as if it were empty.
TEST(DamagedFixtures, theListOfTablesNamesTheDamageOfEachTable)
{
    const struct
    {
        const char *file;
        const char *damage;
    } cases[] = {
            {"damaged/DateTest-truncated.mdb", "the data pages of table 'DateTest' lie beyond the end of the file"},
            {"damaged/delCol-pageowner.mdb", "Table 'Table1': 2 rows in its definition, 0 readable: its data page 29 "
                                             "belongs to another table"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = TabvaultProcess::fixture(QLatin1String(c.file));
        if (!QFile::exists(file))
            TABVAULT_SKIP_UNLESS_CI() << c.file << " is missing from " << text(TabvaultProcess::fixturesDir());
        const TabvaultResult result = TabvaultProcess::run({QStringLiteral("tables"), file});
        EXPECT_EQ(result.exitCode, 1) << text(result.out);
        EXPECT_TRUE(result.err.contains(QLatin1String(c.damage))) << text(result.err);
    }
}

TEST(SeededDamage, noMutantCrashesOrConvertsWithExitZeroAndFewerRows)
{
    struct Source
    {
        const char *file;
        int pageSize;
    };
    const Source sources[] = {{"testV2000.mdb", 4096},          {"testV1997.mdb", 2048},
                              {"indexTestV2000.mdb", 4096},     {"compIndexTestV2000.mdb", 4096},
                              {"overflowTestV2003.mdb", 4096},  {"DateTestDatabase.mdb", 4096},
                              {"fixedNumericTestV2000.mdb", 4096}, {"delColTestV2000.mdb", 4096},
                              {"ASampleDatabase.accdb", 4096},  {"nwind.mdb", 2048}};
    const int perFile = qEnvironmentVariableIntValue("TABVAULT_DAMAGE_MUTANTS") > 0
            ? qEnvironmentVariableIntValue("TABVAULT_DAMAGE_MUTANTS")
            : 30;
    constexpr qsizetype atOnce = 6;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    folder.setAutoRemove(false);
    int kept = 0;
    int mutants = 0;
    for (const Source &source : sources) {
        SCOPED_TRACE(source.file);
        const QString file = TabvaultProcess::fixture(QString::fromLatin1(source.file));
        const QByteArray original = readAll(file);
        if (original.isEmpty())
            TABVAULT_SKIP_UNLESS_CI() << source.file << " is missing from " << text(TabvaultProcess::fixturesDir());
        const QString wholeReport = folder.filePath(QStringLiteral("%1.json").arg(QLatin1String(source.file)));
        const TabvaultResult whole = TabvaultProcess::run(
                {QStringLiteral("convert"), file, QStringLiteral("--dump"), folder.filePath(QStringLiteral("whole.sql")),
                 QStringLiteral("--report"), wholeReport});
        ASSERT_EQ(whole.exitCode, 0) << text(whole.err);
        QFile::remove(folder.filePath(QStringLiteral("whole.sql")));
        const QMap<QString, qint64> wholeRows = rowsWritten(wholeReport);
        ASSERT_FALSE(wholeRows.isEmpty());

        std::deque<MutantRun> waiting;
        for (int n = 0; n < perFile; ++n) {
            MutantRun run;
            run.file = folder.filePath(QStringLiteral("%1.%2.mdb").arg(QLatin1String(source.file)).arg(n));
            run.report = run.file + QStringLiteral(".json");
            run.design = n % 2 == 0;
            QFile out(run.file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(mutant(original, source.pageSize, quint32(qHash(QByteArray(source.file)) + n)));
            out.close();
            waiting.push_back(std::move(run));
        }
        std::deque<MutantRun> running;
        while (!waiting.empty() || !running.empty()) {
            while (!waiting.empty() && qsizetype(running.size()) < atOnce) {
                start(waiting.front());
                running.push_back(std::move(waiting.front()));
                waiting.pop_front();
            }
            MutantRun run = std::move(running.front());
            running.pop_front();
            ++mutants;
            const bool finished = run.process->waitForFinished(60000);
            if (!finished) {
                run.process->kill();
                run.process->waitForFinished();
            }
            const bool crashed = !finished || run.process->exitStatus() != QProcess::NormalExit;
            const int exitCode = run.process->exitCode();
            const QMap<QString, qint64> rows = rowsWritten(run.report);
            bool noRowLost = sum(rows) >= sum(wholeRows);
            for (auto table = wholeRows.cbegin(); table != wholeRows.cend(); ++table)
                noRowLost = noRowLost && rows.value(table.key(), table.value()) >= table.value();
            const bool sound = !crashed && exitCode >= 0 && exitCode <= 2 && (exitCode != 0 || noRowLost);
            EXPECT_TRUE(sound) << "mutant kept at " << text(run.file) << (run.design ? "" : " (--no-design)")
                               << ": " << (crashed ? "crashed or hung" : "exit " + std::to_string(exitCode))
                               << (noRowLost ? "" : ", fewer rows than the whole file") << "\n"
                               << run.process->readAll().right(2000).toStdString();
            QFile::remove(run.file + QStringLiteral(".sql"));
            QFile::remove(run.file + QStringLiteral(".sql.partial"));
            if (sound) {
                QFile::remove(run.file);
                QFile::remove(run.report);
            } else {
                ++kept;
            }
        }
        QFile::remove(wholeReport);
    }
    EXPECT_GT(mutants, 0);
    if (kept == 0)
        folder.remove();
}

} // namespace
