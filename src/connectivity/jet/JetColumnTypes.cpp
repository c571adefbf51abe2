#include "connectivity/jet/JetColumnTypes.h"

#include "connectivity/access/AdoConstants.h"
#include "connectivity/jet/JetCalculatedValue.h"

#include <mdbtools.h>

int JetColumnTypes::adoType(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL: return Ado::adBoolean;
    case MDB_BYTE: return Ado::adUnsignedTinyInt;
    case MDB_INT: return Ado::adSmallInt;
    case MDB_LONGINT: return Ado::adInteger;
    case MDB_MONEY: return Ado::adCurrency;
    case MDB_FLOAT: return Ado::adSingle;
    case MDB_DOUBLE: return Ado::adDouble;
    case MDB_DATETIME: return Ado::adDate;
    case MDB_BINARY: return Ado::adVarBinary;
    case MDB_TEXT: return Ado::adVarWChar;
    case MDB_OLE: return Ado::adLongVarBinary;
    case MDB_MEMO: return Ado::adLongVarWChar;
    case MDB_REPID: return Ado::adGUID;
    case MDB_NUMERIC: return Ado::adNumeric;
    case JetColumnTypes::extendedDateType: return Ado::adDBTimeStamp;
    case JetColumnTypes::bigIntType: return Ado::adBigInt;
    default: return Ado::adEmpty;
    }
}

namespace {

bool isRequired(const MdbColumn *column)
{
    const char *required = mdb_col_get_prop(column, "Required");
    if (!required)
        return false;
    const QByteArray value = QByteArray(required).toLower();
    return value == "yes" || value == "true" || value == "1" || value == "-1";
}

int definedSize(const MdbColumn *column, bool jet3)
{
    switch (column->col_type) {
    case MDB_BOOL: return 2;
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT: return 4;
    case MDB_MONEY: return 8;
    case MDB_FLOAT: return 4;
    case MDB_DOUBLE: return 8;
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 19;
    case JetColumnTypes::bigIntType: return 8;
    // Jet 4 keeps two bytes per character; the size is in characters.
    case MDB_TEXT: return jet3 ? column->col_size : column->col_size / 2;
    case MDB_MEMO: return JetColumnTypes::memoDefinedSize;
    case MDB_OLE: return JetColumnTypes::oleDefinedSize;
    default: return column->col_size;
    }
}

} // namespace

int JetColumnTypes::precision(const void *mdbColumn)
{
    return static_cast<const MdbColumn *>(mdbColumn)->col_scale;
}

int JetColumnTypes::scale(const void *mdbColumn)
{
    return static_cast<const MdbColumn *>(mdbColumn)->col_prec;
}

int JetColumnTypes::calculatedResultType(const void *mdbColumn)
{
    const auto *column = static_cast<const MdbColumn *>(mdbColumn);
    if (!mdb_col_get_prop(column, "Expression"))
        return 0;
    const char *resultType = mdb_col_get_prop(column, "ResultType");
    return resultType ? QByteArray(resultType).toInt() : 0;
}

ColumnInfo JetColumnTypes::columnInfo(const void *mdbColumn, bool jet3)
{
    const auto *column = static_cast<const MdbColumn *>(mdbColumn);
    ColumnInfo info;
    info.name = QString::fromUtf8(column->name);
    info.type = adoType(column->col_type);
    info.definedSize = definedSize(column, jet3);
    if (column->col_type == MDB_NUMERIC) {
        info.precision = precision(column);
        info.numericScale = scale(column);
    }
    info.isNullable = !isRequired(column);

    if (const int resultType = calculatedResultType(column)) {
        info.type = JetCalculatedValue::adoType(resultType);
        info.precision = 0;
        info.numericScale = 0;
        switch (resultType) {
        case JetCalculatedValue::Text: info.definedSize = column->col_size / 2; break;
        case JetCalculatedValue::Memo: info.definedSize = memoDefinedSize; break;
        case JetCalculatedValue::Decimal:
            info.precision = JetCalculatedValue::decimalPrecision;
            info.numericScale = JetCalculatedValue::decimalScale;
            break;
        default: break;
        }
        const char *expression = mdb_col_get_prop(column, "Expression");
        info.warning = QStringLiteral("is calculated by Access (%1): its values are copied as Access last computed "
                                      "them, and the destination does not compute them again")
                               .arg(QString::fromUtf8(expression));
        if (info.type == Ado::adEmpty) {
            info.type = Ado::adLongVarBinary;
            info.definedSize = oleDefinedSize;
            info.warning = QStringLiteral("is calculated by Access with a result type (%1) this reader does not "
                                          "know: its stored bytes are copied as they are into a binary column")
                                   .arg(resultType);
        }
        return info;
    }

    if (column->col_type == extendedDateType) {
        info.numericScale = extendedDateDigits;
    } else if (column->col_type == complexType) {
        // The content lives in a hidden table; the row holds only its key.
        info.type = Ado::adInteger;
        info.definedSize = 4;
        info.notCarriedOver = QStringLiteral("is a multi-value, attachment or version-history column: its content, "
                                             "kept in a hidden table, is not carried over (only its key is)");
    } else if (info.type == Ado::adEmpty) {
        info.type = Ado::adLongVarBinary;
        info.definedSize = oleDefinedSize;
        info.warning = QStringLiteral("has a column type (0x%1) this reader does not know: its stored bytes are "
                                      "copied as they are into a binary column")
                               .arg(column->col_type, 2, 16, QLatin1Char('0'));
    }
    return info;
}
