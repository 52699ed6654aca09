#include "platform/CNumbers.h"

#include <locale.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pv {

namespace {

locale_t cLocale() {
    // Made on first use and kept for the life of the process. newlocale can return null; callers
    // then work in the current locale.
    static locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

int toInt(const char* s) {
    if (!s) return 0;
    while (isCSpace(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = (*s++ == '-');
    long long v = 0;
    bool saturated = false;
    for (; *s >= '0' && *s <= '9'; ++s) {
        // Further digits are passed over without being added, so v cannot overflow however long
        // the number is.
        if (saturated) continue;
        v = v * 10 + (*s - '0');
        // One past INT_MAX is let through because it is the magnitude of INT_MIN: "-2147483648" is
        // exact, while the same digits without the sign are clamped to 2147483647.
        if (v > static_cast<long long>(INT_MAX) + 1) saturated = true;
    }
    if (negative) {
        v = -v;
        if (saturated || v < INT_MIN) return INT_MIN;
        return static_cast<int>(v);
    }
    if (saturated || v > INT_MAX) return INT_MAX;
    return static_cast<int>(v);
}

int toInt(const std::string& s) { return toInt(s.c_str()); }

double toDouble(const char* s) {
    if (!s) return 0.0;
    locale_t loc = cLocale();
    const double v = loc ? ::strtod_l(s, nullptr, loc) : std::strtod(s, nullptr);
    // "nan", "inf" and values past the double range are no numbers a file of
    // the program means: they read as 0, like text that does not parse, so no
    // level, gain or time can become infinite or NaN.
    return std::isfinite(v) ? v : 0.0;
}

double toDouble(const std::string& s) { return toDouble(s.c_str()); }

std::string vformat(const char* fmt, std::va_list args) {
    locale_t loc = cLocale();
    // uselocale switches the calling thread only; the previous locale must be put back before
    // returning.
    locale_t previous = loc ? ::uselocale(loc) : static_cast<locale_t>(nullptr);
    std::va_list copy;
    // The first vsnprintf uses up its argument list, so it gets the copy and args stays fresh for
    // a second pass.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    std::string out;
    if (n < 0) {
        out.clear();
    } else if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, args);
        out.assign(big.data(), static_cast<std::size_t>(n));
    }
    if (loc) ::uselocale(previous);
    return out;
}

std::string format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

std::string shortestDecimal(double v) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : format("%.17g", v);
}

std::string formatReal(const char* fmt, double v) {
    if (!std::isfinite(v)) v = 0.0;
    std::string s = format(fmt, v);
    // A minus sign without any nonzero digit is a negative zero: -0.001 in "%5.2f" gives "-0.00".
    // Formatting 0.0 afresh, instead of erasing the sign, keeps the field width.
    if (s.find('-') != std::string::npos && s.find_first_of("123456789") == std::string::npos)
        s = format(fmt, 0.0);
    return s;
}

}  // namespace pv
