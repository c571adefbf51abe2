// One value as the verification compares it: the same bytes whether it comes
// from the source field or from the server's copy, as long as the server
// holds what the source held. The form follows the source column's ADO type,
// so that the server's own representation (text, a typed value, bytes)
// reads back to the value it stands for: a Single by its 32 bits, a Double
// by its 64, a decimal without trailing zeros, a date to the second (what
// the destination's date types keep), text as its exact characters, binary
// as its bytes. Each value is tagged and its length written first, so that
// no two rows run together into the same bytes.
#pragma once

#include <QByteArray>
#include <QVariant>

namespace CanonicalValue {

// signedZero: whether the destination keeps the sign of a zero; where it
// does not, -0 and 0 are one value (the conversion names the change).
void append(QByteArray &row, const QVariant &value, int adoType, bool signedZero = true);

} // namespace CanonicalValue
