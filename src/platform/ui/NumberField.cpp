/*
 * Turns typed text into a number within optional limits. Parsing comes first and the range check
 * second, so each failure writes its own message to the caller's string, which stays untouched on
 * success.
 */
#include "platform/ui/NumberField.h"

#include <cmath>
#include <cstdint>

#include "platform/CNumbers.h"

namespace pvui {

std::optional<int> boundedInt(const QString& text, std::optional<int> low, std::optional<int> high,
                              std::string& refusal)
{
    bool ok = false;
    // The whole trimmed text must parse, so "12.5", an empty field and a value too large for int
    // all get the first message.
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        refusal = "Please enter an integer.";
        return std::nullopt;
    }
    if ((low && v < *low) || (high && v > *high)) {
        refusal = pv::format("Please enter an integer between %d and %d.", low.value_or(INT32_MIN),
                             high.value_or(INT32_MAX));
        return std::nullopt;
    }
    return v;
}

std::optional<double> boundedDouble(const QString& text, std::optional<double> low, std::optional<double> high,
                                    std::string& refusal)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // "inf" and "nan" parse, but are no value a setting can have.
    if (!ok || !std::isfinite(v)) {
        refusal = "Please enter a number.";
        return std::nullopt;
    }
    // Limits are inclusive, and a missing one is not tested.
    if ((low && v < *low) || (high && v > *high)) {
        refusal = pv::format("Please enter a number between %g and %g.", low.value_or(v), high.value_or(v));
        return std::nullopt;
    }
    return v;
}

}  // namespace pvui
