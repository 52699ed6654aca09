#pragma once
// The program's text is 8-bit Windows-1252 in the core; it is decoded only
// where it is shown.
#include <QString>
#include <cstddef>
#include <string>

namespace pv {
QString fromLatin(const std::string& s);  // Windows-1252 -> QString
std::string toLatin(const QString& s);    // QString -> Windows-1252 ('?' for the rest)
std::string utf8From1252(const std::string& s);  // Windows-1252 bytes -> the same text in UTF-8
std::string latinFromUtf8(const char* text, std::size_t bytes);  // UTF-8 -> Windows-1252 ('?' for the rest)
bool isUtf8(const std::string& s);               // the bytes are well-formed UTF-8 (ASCII is)
// 8-bit text that may hold a name picked here (UTF-8) or one from a file
// written on Windows: UTF-8 when well-formed, else Windows-1252.
QString fromEightBit(const std::string& s);
// Control characters where a text may hold none (XML 1.0, PostgreSQL's text)
// travel as the private-use characters U+E000 + code, which no 8-bit text of
// the program holds: the UTF-8 bytes that carry `c` (below 0x20), and a text
// with such characters turned back.
std::string carriedControl(unsigned char c);
QString controlsBack(QString s);
}  // namespace pv
