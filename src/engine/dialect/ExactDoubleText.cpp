#include "engine/dialect/ExactDoubleText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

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

bool ExactDoubleText::readsBackInSqlite(const char *text, int length, double value)
{
    // SQLite's sqlite3AtoF: up to 19 digits of significand in a 64-bit
    // integer, the decimal exponent applied by a power of ten built in long
    // double, and the quotient or product rounded once more to a double.
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const char *z = text;
    const char *end = text + length;
    int sign = 1;
    if (z < end && (*z == '-' || *z == '+')) {
        sign = *z == '-' ? -1 : 1;
        ++z;
    }
    std::int64_t s = 0;
    int d = 0;
    int digits = 0;
    while (z < end && *z >= '0' && *z <= '9') {
        s = s * 10 + (*z - '0');
        ++z;
        ++digits;
        if (s >= (largest - 9) / 10) {
            while (z < end && *z >= '0' && *z <= '9') {
                ++z;
                ++d;
            }
        }
    }
    if (z < end && *z == '.') {
        ++z;
        while (z < end && *z >= '0' && *z <= '9') {
            if (s < (largest - 9) / 10) {
                s = s * 10 + (*z - '0');
                --d;
                ++digits;
            }
            ++z;
        }
    }
    int e = 0;
    int esign = 1;
    if (z < end && (*z == 'e' || *z == 'E')) {
        ++z;
        if (z < end && (*z == '-' || *z == '+')) {
            esign = *z == '-' ? -1 : 1;
            ++z;
        }
        while (z < end && *z >= '0' && *z <= '9') {
            e = e < 10000 ? e * 10 + (*z - '0') : 10000;
            ++z;
        }
    }
    if (z != end || digits == 0)
        return false;
    e = e * esign + d;
    esign = e < 0 ? -1 : 1;
    e = std::abs(e);
    double result;
    if (s == 0) {
        result = sign < 0 ? -0.0 : 0.0;
    } else {
        while (e > 0) {
            if (esign > 0) {
                if (s >= largest / 10)
                    break;
                s *= 10;
            } else {
                if (s % 10 != 0)
                    break;
                s /= 10;
            }
            --e;
        }
        s = sign < 0 ? -s : s;
        // Beyond one exact power of ten SQLite's rounding is not followed
        // here step for step: such values get the expression.
        if (e > 22)
            return false;
        if (e == 0) {
            result = double(s);
        } else {
            long double scale = 1.0;
            if (e > 307) {
                if (e >= 342)
                    return false;
                while (e % 308) {
                    scale *= 1.0e+1;
                    e -= 1;
                }
                if (esign < 0) {
                    result = double(s / scale);
                    result /= 1.0e+308;
                } else {
                    result = double(s * scale);
                    result *= 1.0e+308;
                }
            } else {
                while (e % 22) {
                    scale *= 1.0e+1;
                    e -= 1;
                }
                while (e > 0) {
                    scale *= 1.0e+22;
                    e -= 22;
                }
                result = esign < 0 ? double(s / scale) : double(s * scale);
            }
        }
    }
    return std::memcmp(&result, &value, sizeof result) == 0;
}
