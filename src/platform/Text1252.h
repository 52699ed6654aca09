#pragma once
// The program's text is 8-bit Windows-1252 in the core; it is decoded only
// where it is shown.
#include <QString>
#include <string>

namespace pv {
QString fromLatin(const std::string& s);  // Windows-1252 -> QString
std::string toLatin(const QString& s);    // QString -> Windows-1252 ('?' for the rest)
}  // namespace pv
