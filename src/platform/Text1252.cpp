/*
 * Converts between Windows-1252 bytes, QString and UTF-8. Bytes 0x80 to 0x9F go through one table,
 * which decoding indexes and encoding searches, so the two directions agree; the other bytes equal
 * their code points. A separate pair carries control characters as private-use ones and turns them
 * back.
 */
#include "platform/Text1252.h"

#include <QByteArrayView>
#include <QList>
#include <QStringDecoder>

namespace pv {

namespace {

// Code points of 0x80..0x9F. The five codes Windows leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) map to the control character of the same number,
// as Windows does, so a round trip keeps every byte.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QString fromLatin(const std::string& s) {
    QString out;
    out.reserve(static_cast<qsizetype>(s.size()));
    for (char ch : s) {
        auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F)
            out.append(QChar(High[b - 0x80]));
        else
            out.append(QChar(static_cast<char16_t>(b)));
    }
    return out;
}

std::string toLatin(const QString& s) {
    std::string out;
    // Whole code points, so that a character stored as a surrogate pair gives one '?' and not two.
    const QList<uint> codes = s.toUcs4();
    out.reserve(static_cast<std::size_t>(codes.size()));
    for (uint c : codes) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            if (High[i] == c) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.push_back(mapped);
    }
    return out;
}

std::string utf8From1252(const std::string& s) { return fromLatin(s).toUtf8().toStdString(); }

std::string latinFromUtf8(const char* text, std::size_t bytes) {
    return toLatin(QString::fromUtf8(text ? text : "", text ? static_cast<qsizetype>(bytes) : 0));
}

QString fromEightBit(const std::string& s) {
    // UTF-8 must be tried first, as fromLatin accepts every byte: C3 A9 reads as é, while a lone
    // E9 is not well-formed and becomes é through fromLatin.
    if (isUtf8(s)) return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return fromLatin(s);
}

bool isUtf8(const std::string& s) {
    // Stateless makes a sequence cut off at the end an error. The decoding runs when its result
    // becomes the QString, so that line must come before hasError.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    return !decode.hasError();
}

namespace {
constexpr char16_t ControlCarrier = 0xE000;
}  // namespace

std::string carriedControl(unsigned char c) {
    // U+E000 + c in UTF-8: 0x1B gives EE 80 9B, which is U+E01B.
    return {static_cast<char>(0xEE), static_cast<char>(0x80), static_cast<char>(0x80 | (c & 0x1F))};
}

QString controlsBack(QString s) {
    for (QChar& c : s)
        if (c.unicode() >= ControlCarrier && c.unicode() < ControlCarrier + 0x20)
            c = QChar(static_cast<char16_t>(c.unicode() - ControlCarrier));
    return s;
}

}  // namespace pv
