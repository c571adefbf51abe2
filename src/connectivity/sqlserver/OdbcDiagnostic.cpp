#include "connectivity/sqlserver/OdbcDiagnostic.h"

#include <QStringList>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");

namespace {

QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

} // namespace

QList<OdbcDiagnostic> OdbcDiagnostic::readAll(short handleType, void *handle)
{
    QList<OdbcDiagnostic> records;
    if (!handle)
        return records;
    // Each record is read at once into a buffer that holds a usual text; a
    // call that only asks for the length would, on some driver managers'
    // mapping to older drivers, use the record up.
    QList<SQLWCHAR> message(SQL_MAX_MESSAGE_LENGTH + 1);
    for (SQLSMALLINT number = 1; number > 0; ++number) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN outcome = SQLGetDiagRecW(handleType, handle, number, state, &native, message.data(),
                                           SQLSMALLINT(message.size()), &length);
        if (!SQL_SUCCEEDED(outcome))
            break;
        if (length >= message.size()) {
            // A longer text: the record is still there, read it again whole.
            message.resize(length + 1);
            outcome = SQLGetDiagRecW(handleType, handle, number, state, &native, message.data(),
                                     SQLSMALLINT(message.size()), &length);
            if (!SQL_SUCCEEDED(outcome))
                break;
        }
        records.append({fromWide(state, SQL_SQLSTATE_SIZE),
                        fromWide(message.data(), qBound<qsizetype>(0, qsizetype(length), message.size() - 1))});
    }
    return records;
}

QString OdbcDiagnostic::describe(const QList<OdbcDiagnostic> &records)
{
    QStringList texts;
    for (const OdbcDiagnostic &record : records) {
        const QString text = record.text.trimmed();
        if (!text.isEmpty() && !texts.contains(text))
            texts.append(text);
    }
    return texts.join(QLatin1Char('\n'));
}
