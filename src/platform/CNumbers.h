#pragma once
// Number conversions that behave like the C library's atoi/atof and printf
// but never depend on the locale.
#include <cstdarg>
#include <string>

namespace pv {

// Leading blanks skipped, trailing garbage ignored, 0 when nothing parses
// (toDouble: also for "nan", "inf" and values past the double range),
// saturated at the int range.
int toInt(const std::string& s);
int toInt(const char* s);
double toDouble(const std::string& s);
double toDouble(const char* s);

// printf-style formatting in the "C" locale, whatever the process locale is.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// One real in a printf format such as "%5.2f" as results are shown: a value
// that prints as zero has no minus sign (sums of rounded terms can come out as
// -1e-15), and a value that is not a finite number prints as zero.
std::string formatReal(const char* fmt, double v);

std::string vformat(const char* fmt, std::va_list args);

// The shortest decimal text that reads back as exactly `v` (as a field shows
// a stored number, so that an OK on an untouched field keeps it): "0.5",
// "12345.67", "1e+09".
std::string shortestDecimal(double v);

}  // namespace pv
