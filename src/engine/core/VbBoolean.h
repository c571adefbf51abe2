// The converter's flags keep the 16-bit Boolean of its interface: True is -1,
// False is 0, and any value other than 0 counts as True.
#pragma once

#include <QtGlobal>

using VbBoolean = qint16;
inline constexpr VbBoolean VbTrue = -1;
inline constexpr VbBoolean VbFalse = 0;

inline constexpr bool isTrue(VbBoolean value) { return value != 0; }
inline constexpr VbBoolean toVbBoolean(bool value) { return value ? VbTrue : VbFalse; }
