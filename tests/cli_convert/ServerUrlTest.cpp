// The --server address as users write it: each part where it belongs, the
// kind's usual port when none is given.
#include "app/ServerUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerUrl, readsEachPartAndDefaultsThePort)
{
    struct Case { const char *text; DestinationKind kind; const char *user; const char *host; int port; const char *database; };
    const Case cases[] = {
            {"mssql://sa@dbhost/Sales", DestinationKind::SqlServer, "sa", "dbhost", 1433, "Sales"},
            {"mysql://root@localhost/test", DestinationKind::MySql, "root", "localhost", 3306, "test"},
            {"MySQL://app@10.0.0.7:3307/shop", DestinationKind::MySql, "app", "10.0.0.7", 3307, "shop"},
            {"mssql://ops@corp.example@sql01:14330/Ledger 2024", DestinationKind::SqlServer, "ops@corp.example",
             "sql01", 14330, "Ledger 2024"},
            {"mysql://u@[::1]:3310/d", DestinationKind::MySql, "u", "::1", 3310, "d"},
            {"mysql://u@[fe80::1]/d", DestinationKind::MySql, "u", "fe80::1", 3306, "d"},
            {"postgresql://postgres@db.example/Sales", DestinationKind::PostgreSql, "postgres", "db.example", 5432,
             "Sales"},
            {"postgresql://app@127.0.0.1:6543/shop", DestinationKind::PostgreSql, "app", "127.0.0.1", 6543, "shop"},
            // A database file: the path as given, also with colons and '@' of its own.
            {"sqlite:out.db", DestinationKind::Sqlite, "", "out.db", 0, "out.db"},
            {"SQLite:/data/a@b:c.db", DestinationKind::Sqlite, "", "/data/a@b:c.db", 0, "/data/a@b:c.db"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString error = QStringLiteral("unset");
        const ServerUrl address = ServerUrl::parse(QString::fromUtf8(c.text), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(address.kind, c.kind);
        EXPECT_EQ(address.user, QString::fromUtf8(c.user));
        EXPECT_EQ(address.host, QString::fromUtf8(c.host));
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.database, QString::fromUtf8(c.database));
    }
}

TEST(ServerUrl, refusesWhatItCannotUseAndNeverEchoesAPassword)
{
    for (const char *text : {"", "mssql:/sa@h/db", "oracle://sa@h/db", "mssql://@h/db", "mssql://sa@/db",
                             "mssql://sa@h/", "mssql://sa@h/a/b", "mssql://sa@h:0/db", "mssql://sa@h:x/db",
                             "mysql://u@[::1/d", "mysql://u@[::1]x/d", "mysql://u:hunter2@h/d", "sqlite:",
                             "postgresql://u:hunter2@h/d", "postgres://u@h/d"}) {
        SCOPED_TRACE(text);
        QString error;
        const ServerUrl address = ServerUrl::parse(QString::fromUtf8(text), &error);
        EXPECT_TRUE(address.host.isEmpty());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(QLatin1String("hunter2"))) << error.toStdString();
    }
}

} // namespace
