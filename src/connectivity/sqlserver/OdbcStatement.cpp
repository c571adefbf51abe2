#include "connectivity/sqlserver/OdbcStatement.h"

#include "connectivity/access/DbError.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");

OdbcStatement::OdbcStatement(void *connection)
{
    SQLHSTMT handle = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connection), &handle)))
        throw DbError(QStringLiteral("The ODBC driver could not make a statement on the connection."));
    m_handle = handle;
}

OdbcStatement::~OdbcStatement()
{
    SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(m_handle));
}

void OdbcStatement::setTimeout(int seconds)
{
    SQLSetStmtAttr(static_cast<SQLHSTMT>(m_handle), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(std::uintptr_t(seconds)), SQL_IS_UINTEGER);
}

bool OdbcStatement::run(const QString &text)
{
    const auto handle = static_cast<SQLHSTMT>(m_handle);
    m_diagnostics.clear();
    SQLRETURN outcome = SQLExecDirectW(handle, const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(text.utf16())),
                                       SQLINTEGER(text.size()));
    // A statement may end in several results, and a later one may be the
    // server's refusal: every one is read before the statement counts as run.
    while (outcome == SQL_SUCCESS || outcome == SQL_SUCCESS_WITH_INFO)
        outcome = SQLMoreResults(handle);
    if (outcome == SQL_NO_DATA)
        return true;
    m_diagnostics = OdbcDiagnostic::readAll(SQL_HANDLE_STMT, handle);
    return false;
}

void OdbcStatement::cancel()
{
    SQLCancel(static_cast<SQLHSTMT>(m_handle));
}
