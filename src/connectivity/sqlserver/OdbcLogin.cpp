#include "connectivity/sqlserver/OdbcLogin.h"

#include "connectivity/sqlserver/OdbcDiagnostic.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>

namespace {

// The handles of one attempt, freed in the order ODBC requires.
struct Handles
{
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
    bool connected = false;

    ~Handles()
    {
        if (connected)
            SQLDisconnect(connection);
        if (connection != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, connection);
        if (environment != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, environment);
    }
};

} // namespace

std::optional<QString> OdbcLogin::attempt(const QString &connectionString, int loginTimeoutSeconds)
{
    Handles handles;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles.environment)))
        return QStringLiteral("The ODBC driver manager could not be started.");
    SQLSetEnvAttr(handles.environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, handles.environment, &handles.connection)))
        return OdbcDiagnostic::describe(OdbcDiagnostic::readAll(SQL_HANDLE_ENV, handles.environment))
                .append(QStringLiteral("\nThe ODBC driver manager could not make a connection."))
                .trimmed();
    SQLSetConnectAttr(handles.connection, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(std::uintptr_t(loginTimeoutSeconds)), SQL_IS_UINTEGER);
    SQLSMALLINT length = 0;
    const SQLRETURN outcome = SQLDriverConnectW(
            handles.connection, nullptr,
            const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(connectionString.utf16())),
            SQL_NTS, nullptr, 0, &length, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(outcome)) {
        handles.connected = true;
        return std::nullopt;
    }
    const QString text = OdbcDiagnostic::describe(OdbcDiagnostic::readAll(SQL_HANDLE_DBC, handles.connection));
    if (!text.isEmpty())
        return text;
    return QStringLiteral("The ODBC driver could not connect to the server and gave no reason.");
}
