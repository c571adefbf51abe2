#include "engine/ExactDoubleText.h"

#include <cmath>
#include <cstdint>

bool ExactDoubleText::append(QString &out, double value)
{
    if (!std::isfinite(value))
        return false;
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);   // value = fraction * 2^exponent
    // 53 bits of significand as an integer; trailing zero bits dropped so
    // that the factors stay few.
    std::int64_t significand = std::int64_t(std::ldexp(fraction, 53));
    exponent -= 53;
    while (significand != 0 && significand % 2 == 0) {
        significand /= 2;
        ++exponent;
    }
    if (significand == 0)
        exponent = 0;
    out += QStringLiteral("CAST(") + QString::number(significand) + QStringLiteral(" AS REAL)");
    // 2^62 is the largest power of two an integer literal holds.
    const QLatin1Char op(exponent < 0 ? '/' : '*');
    for (int left = std::abs(exponent); left > 0;) {
        const int step = std::min(left, 62);
        out += op + QString::number(std::int64_t(1) << step);
        left -= step;
    }
    return true;
}
