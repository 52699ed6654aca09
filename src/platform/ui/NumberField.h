// Reading a number typed into a field, with the message that refuses it.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace pvui {

// The whole number in `text` (blanks around it ignored), within [low, high] where given;
// nothing when it is not one, and then `refusal` holds the message to show.
std::optional<int> boundedInt(const QString& text, std::optional<int> low, std::optional<int> high,
                              std::string& refusal);
// The same for a finite decimal number ("inf" and "nan" are refused).
std::optional<double> boundedDouble(const QString& text, std::optional<double> low, std::optional<double> high,
                                    std::string& refusal);

}  // namespace pvui
