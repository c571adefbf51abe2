#include "connectivity/postgresql/PostgreSqlValue.h"

#include "connectivity/access/AdoConstants.h"

#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

#include <charconv>
#include <memory>

namespace {

// The built-in types' oids (pg_type.dat); they never change.
enum TypeOid : unsigned int {
    boolOid = 16,
    byteaOid = 17,
    int8Oid = 20,
    int2Oid = 21,
    int4Oid = 23,
    oidOid = 26,
    float4Oid = 700,
    float8Oid = 701,
    bpcharOid = 1042,
    dateOid = 1082,
    timeOid = 1083,
    timestampOid = 1114,
    timestamptzOid = 1184,
    numericOid = 1700,
    uuidOid = 2950,
};

// A number's text read in the C locale whatever the program's locale is;
// std::from_chars also reads NaN, Infinity and -Infinity.
template <typename Number>
Number numberOf(const char *text, int length)
{
    Number number{};
    std::from_chars(text, text + length, number);
    return number;
}

} // namespace

int PostgreSqlValue::adoTypeOf(unsigned int typeOid)
{
    switch (typeOid) {
    case boolOid: return Ado::adBoolean;
    case byteaOid: return Ado::adVarBinary;
    case int8Oid: return Ado::adBigInt;
    case int2Oid: return Ado::adSmallInt;
    case int4Oid: return Ado::adInteger;
    case oidOid: return Ado::adUnsignedInt;
    case float4Oid: return Ado::adSingle;
    case float8Oid: return Ado::adDouble;
    case bpcharOid: return Ado::adWChar;
    case dateOid: return Ado::adDBDate;
    case timeOid: return Ado::adDBTime;
    case timestampOid:
    case timestamptzOid: return Ado::adDBTimeStamp;
    case numericOid: return Ado::adNumeric;
    case uuidOid: return Ado::adGUID;
    default: return Ado::adVarWChar;
    }
}

QVariant PostgreSqlValue::fromText(const char *text, int length, unsigned int typeOid)
{
    switch (typeOid) {
    case boolOid:
        return QVariant(length > 0 && text[0] == 't');
    case int2Oid:
    case int4Oid:
        return QVariant(numberOf<int>(text, length));
    case int8Oid:
        return QVariant(qlonglong(numberOf<long long>(text, length)));
    case oidOid:
        return QVariant(numberOf<uint>(text, length));
    case float4Oid:
    case float8Oid:
        // The server writes the shortest text that reads back exactly.
        return QVariant(numberOf<double>(text, length));
    case byteaOid: {
        size_t size = 0;
        const std::unique_ptr<unsigned char, decltype(&PQfreemem)> bytes(
                PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size), PQfreemem);
        if (!bytes)
            return QVariant(QByteArray());
        return QVariant(QByteArray(reinterpret_cast<const char *>(bytes.get()), qsizetype(size)));
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}
