// The stored values of a calculated column (Access 2010 and later). Access
// computes the column from its expression and keeps the result in the row:
// 16 bytes it uses for itself, the result's length (4 bytes, little-endian)
// and the result, laid out by the column's result type (its ResultType
// property, a DAO type number), whatever column type the definition names.
// Pure functions over bytes, so each rule can be tested on its own.
#pragma once

#include <QByteArrayView>
#include <QVariant>
#include <optional>

namespace JetCalculatedValue {

// The result types, as DAO numbers them.
enum ResultType : int {
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,
    Memo = 12,
    Guid = 15,
    Decimal = 16,
    BigInt = 19,   // Large Number
};

constexpr int lengthOffset = 16;
constexpr int resultOffset = 20;
// Decimal results keep their own scale, up to 28, value by value; the
// destination column has one, which the writer rounds to and says so.
constexpr int decimalPrecision = 38;
constexpr int decimalScale = 18;

// The ADO type of a result type; adEmpty for one this reader does not know.
int adoType(int resultType);

// The result bytes of a stored value; nothing when the value is too short
// for its header or for the length it records.
std::optional<QByteArrayView> resultBytes(QByteArrayView stored);

// The value of result bytes, in the form the access layer gives values of
// the result's ADO type; Null for an empty result; nothing when the bytes
// do not hold a value of that type.
std::optional<QVariant> decode(QByteArrayView result, int resultType);

// A decimal result: scale at byte 2, sign (0x80) at byte 3, the magnitude's
// high 32 bits at 4 and low 64 bits at 8, little-endian; written with its
// own scale.
std::optional<QString> decimal(QByteArrayView result);

} // namespace JetCalculatedValue
