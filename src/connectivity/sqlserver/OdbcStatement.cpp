#include "connectivity/sqlserver/OdbcStatement.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/DbError.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>
#include <limits>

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

bool OdbcStatement::fail()
{
    m_diagnostics = OdbcDiagnostic::readAll(SQL_HANDLE_STMT, m_handle);
    return false;
}

bool OdbcStatement::open(const QString &text)
{
    const auto handle = static_cast<SQLHSTMT>(m_handle);
    m_diagnostics.clear();
    m_columns.clear();
    m_readings.clear();
    SQLRETURN outcome = SQLExecDirectW(handle, const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(text.utf16())),
                                       SQLINTEGER(text.size()));
    // Results without columns (a count, a setting) come before the rows.
    for (;;) {
        if (outcome == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(outcome))
            return fail();
        SQLSMALLINT count = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(handle, &count)))
            return fail();
        if (count > 0)
            return describeColumns();
        outcome = SQLMoreResults(handle);
    }
}

bool OdbcStatement::describeColumns()
{
    const auto handle = static_cast<SQLHSTMT>(m_handle);
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(handle, &count)))
        return fail();
    for (SQLUSMALLINT number = 1; number <= count; ++number) {
        QList<SQLWCHAR> name(256);
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        SQLRETURN outcome = SQLDescribeColW(handle, number, name.data(), SQLSMALLINT(name.size()), &nameLength, &type,
                                            &size, &digits, &nullable);
        if (SQL_SUCCEEDED(outcome) && nameLength >= name.size()) {
            name.resize(nameLength + 1);
            outcome = SQLDescribeColW(handle, number, name.data(), SQLSMALLINT(name.size()), &nameLength, &type, &size,
                                      &digits, &nullable);
        }
        if (!SQL_SUCCEEDED(outcome))
            return fail();
        ColumnInfo column;
        column.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(name.data()),
                                         qBound<qsizetype>(0, qsizetype(nameLength), name.size() - 1));
        column.isNullable = nullable != SQL_NO_NULLS;
        const int sized = size > SQLULEN(std::numeric_limits<int>::max()) ? 0 : int(size);
        Reading reading = Reading::Text;
        switch (type) {
        case SQL_BIT: reading = Reading::Truth; column.type = Ado::adBoolean; break;
        case SQL_TINYINT: reading = Reading::Integer; column.type = Ado::adUnsignedTinyInt; break;
        case SQL_SMALLINT: reading = Reading::Integer; column.type = Ado::adSmallInt; break;
        case SQL_INTEGER: reading = Reading::Integer; column.type = Ado::adInteger; break;
        case SQL_BIGINT: reading = Reading::BigInteger; column.type = Ado::adBigInt; break;
        case SQL_REAL: reading = Reading::Floating; column.type = Ado::adSingle; break;
        case SQL_FLOAT:
        case SQL_DOUBLE: reading = Reading::Floating; column.type = Ado::adDouble; break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            reading = Reading::Bytes;
            column.type = type == SQL_LONGVARBINARY ? Ado::adLongVarBinary : Ado::adVarBinary;
            column.definedSize = sized;
            break;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            column.type = Ado::adNumeric;
            column.precision = sized;
            column.numericScale = digits;
            break;
        case SQL_TYPE_DATE: column.type = Ado::adDBDate; break;
        case SQL_TYPE_TIME: column.type = Ado::adDBTime; break;
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATETIME: column.type = Ado::adDBTimeStamp; break;
        case SQL_GUID: column.type = Ado::adGUID; break;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR: column.type = Ado::adLongVarWChar; column.definedSize = sized; break;
        default: column.type = Ado::adVarWChar; column.definedSize = sized; break;
        }
        m_columns.append(column);
        m_readings.append(reading);
    }
    return true;
}

OdbcStatement::Fetched OdbcStatement::fetch(QVariantList &values)
{
    if (m_columns.isEmpty())
        return Fetched::End;
    const SQLRETURN outcome = SQLFetch(static_cast<SQLHSTMT>(m_handle));
    if (outcome == SQL_NO_DATA)
        return Fetched::End;
    if (!SQL_SUCCEEDED(outcome)) {
        fail();
        return Fetched::Failed;
    }
    values.clear();
    values.reserve(m_columns.size());
    for (int column = 0; column < m_columns.size(); ++column) {
        QVariant value;
        if (!readValue(column, value))
            return Fetched::Failed;
        values.append(value);
    }
    return Fetched::Row;
}

bool OdbcStatement::readValue(int column, QVariant &value)
{
    const auto handle = static_cast<SQLHSTMT>(m_handle);
    const auto number = SQLUSMALLINT(column + 1);
    SQLLEN indicator = 0;
    const auto read = [&](SQLSMALLINT cType, void *into, SQLLEN size) {
        return SQLGetData(handle, number, cType, into, size, &indicator);
    };
    // A value of fixed size comes whole in one call, as raw's type, and is
    // kept as as's.
    const auto fixed = [&](auto raw, auto as, SQLSMALLINT cType) {
        if (!SQL_SUCCEEDED(read(cType, &raw, 0)))
            return fail();
        value = indicator == SQL_NULL_DATA ? QVariant() : QVariant(decltype(as)(raw));
        return true;
    };
    switch (m_readings[column]) {
    case Reading::Integer:
        return fixed(SQLINTEGER{}, qint32{}, SQL_C_SLONG);
    case Reading::BigInteger:
        return fixed(SQLBIGINT{}, qint64{}, SQL_C_SBIGINT);
    case Reading::Truth:
        return fixed(SQLCHAR{}, bool{}, SQL_C_BIT);
    case Reading::Floating:
        return fixed(SQLDOUBLE{}, double{}, SQL_C_DOUBLE);
    case Reading::Bytes: {
        // A long value comes in pieces: each call gives the next one.
        QByteArray bytes;
        char piece[8192];
        for (;;) {
            const SQLRETURN outcome = read(SQL_C_BINARY, piece, SQLLEN(sizeof piece));
            if (outcome == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(outcome))
                return fail();
            if (indicator == SQL_NULL_DATA) {
                value = QVariant();
                return true;
            }
            const bool more = indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof piece);
            bytes.append(piece, more ? qsizetype(sizeof piece) : qsizetype(indicator));
            if (!more)
                break;
        }
        value = bytes;
        return true;
    }
    case Reading::Text: {
        QString text;
        SQLWCHAR piece[4096];
        constexpr SQLLEN pieceBytes = SQLLEN(sizeof piece);
        // Each piece but the last fills the buffer less its terminating zero.
        constexpr qsizetype fullPiece = qsizetype(sizeof piece / sizeof piece[0]) - 1;
        for (;;) {
            const SQLRETURN outcome = read(SQL_C_WCHAR, piece, pieceBytes);
            if (outcome == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(outcome))
                return fail();
            if (indicator == SQL_NULL_DATA) {
                value = QVariant();
                return true;
            }
            const bool more = indicator == SQL_NO_TOTAL || indicator >= pieceBytes;
            const qsizetype characters = more ? fullPiece : qsizetype(indicator) / qsizetype(sizeof(SQLWCHAR));
            text.append(QStringView(reinterpret_cast<const char16_t *>(piece), characters));
            if (!more)
                break;
        }
        value = text;
        return true;
    }
    }
    return true;
}
