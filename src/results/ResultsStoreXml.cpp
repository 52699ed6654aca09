/*
 * Writes record lists as XML text, reads such text back into an XmlRecordset, and copies the
 * recordset's current row into a ResultRecord. writeRecordsetXml puts the schema before the rows,
 * and OpenRecordsetFromXml depends on that order, since the schema fixes the width and the date
 * fields of the rows it collects in one pass. On both sides of the XML a cell is optional text,
 * with dates as decimal day numbers; dateToXml and dateFromXml convert them at the border.
 * ReadTestRecord and ReadTrainingRecord look fields up by name and leave moving the cursor to the
 * caller.
 */
#include "results/ResultsStoreXml.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "platform/CNumbers.h"
#include "platform/Text1252.h"
#include "platform/TextLines.h"

namespace pv {
namespace {

constexpr long long UnixEpochDay = 25569;  // 1970-01-01 counted from 1899-12-30

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(long long z, int& y, int& m, int& d) {
    // The shift makes 1 March of year 0 day 0. With years that start in March the leap day comes
    // last, so one formula covers the month lengths. Day 0 of 1970 becomes 719468: era 4, day
    // 135080 of the era, year 369 of the era, day 306 of that year, hence month index 10 and 1
    // January 1970.
    z += 719468;
    // An era is 400 years or 146097 days. Division truncates toward zero, so negative values are
    // moved down first to get the floor, which keeps doe within 0 to 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

long long daysFromCivil(int year, int m, int d) {
    // In 64 bits: a year read from a file may be any int.
    long long y = year;
    // The inverse of civilFromDays: January and February count with the year before.
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Days since 1 March: January has month index 10, and (153 * 10 + 2) / 5 gives the 306 days
    // before it.
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// OpenRecordsetFromXml acts on the date type alone; fields of the other types come back as plain
// text.
const char* xmlType(XmlFieldType t) {
    switch (t) {
    case XmlFieldType::Int32: return "int";
    case XmlFieldType::Int16: return "i2";
    case XmlFieldType::Float: return "r4";
    case XmlFieldType::Text: return "string";
    case XmlFieldType::Date: return "dateTime";
    }
    return "string";
}

// Accepts a plain ASCII subset of XML names. "CORRECT(%)" fails at the bracket, and a leading
// digit, '-' or '.' fails too; writeRecordsetXml then makes up an attribute name.
bool isXmlName(const std::string& s) {
    if (s.empty()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(letter || (i > 0 && other))) return false;
    }
    return true;
}

// The result goes between single quotes as an attribute value. Line breaks and tabs become
// references because an XML parser turns raw ones in attributes into spaces.
std::string escape(const std::string& s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#xA;"; break;
        case '\r': out += "&#xD;"; break;
        case '\t': out += "&#x9;"; break;
        default:
            // Bytes of multi-byte UTF-8 characters are 0x80 and above; without the cast a signed
            // char would make them negative and they would pass for control characters.
            if (static_cast<unsigned char>(ch) >= 0x20) {
                out += ch;
            } else {
                // Other control characters cannot appear in XML 1.0 at all,
                // not even as references: they travel as the private-use
                // characters U+E000 + c, which no 8-bit text of the program
                // holds, and come back in OpenRecordsetFromXml.
                out += pv::carriedControl(static_cast<unsigned char>(ch));
            }
        }
    }
    return out;
}

// Changes ASCII letters only, so field names compare the same under any locale.
std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

std::string dateToXml(double days) {
    // Rounding to whole seconds comes before the split into day and time, so 23:59:59.7 carries
    // into the next day instead of showing 60 seconds.
    const long long seconds = std::llround(days * 86400.0);
    long long day = seconds / 86400;
    long long rest = seconds % 86400;
    // The remainder of a negative count is negative. For -0.25 days, -21600 seconds become day -1
    // with 64800 seconds left, which is 1899-12-29T18:00:00.
    if (rest < 0) {
        rest += 86400;
        --day;
    }
    int y = 0, m = 0, d = 0;
    civilFromDays(day - UnixEpochDay, y, m, d);
    return pv::format("%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, static_cast<int>(rest / 3600),
                      static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
}

bool dateFromXml(const std::string& text, double& days) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    int used = 0;
    double fraction = 0.0;
    // The count of 6 leaves out %n, which stores how far the scan got, so that a fraction can be
    // looked for there.
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d%n", &y, &mo, &d, &h, &mi, &sec, &used) == 6) {
        // Fractions of a second, read without the locale.
        if (static_cast<std::size_t>(used) < text.size() && text[static_cast<std::size_t>(used)] == '.')
            fraction = pv::toDouble("0" + text.substr(static_cast<std::size_t>(used)));
    } else if (std::sscanf(text.c_str(), "%d-%d-%d%n", &y, &mo, &d, &used) == 3) {
        // The first scan may have stored hours and minutes before it failed, so they are cleared
        // and the result is midnight.
        h = mi = sec = 0;  // a date without a time
    } else {
        return false;
    }
    // Second 60, a leap second, is accepted and counts as the first second of the next minute. On
    // failure `days` is left as it was.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 60)
        return false;
    // For "1970-01-02T06:00:00" this is 1 + 25569 + 21600 / 86400 = 25570.25.
    days = static_cast<double>(daysFromCivil(y, mo, d) + UnixEpochDay) + (h * 3600 + mi * 60 + sec + fraction) / 86400.0;
    return true;
}

// writeRecordsetXml pairs cells with columns by position, so rows must be built in this order. The
// names must match those ReadTestRecord asks for, apart from case.
const std::vector<XmlColumn>& TestRecordColumns() {
    static const std::vector<XmlColumn> columns = {
        {"ID", XmlFieldType::Int32},     {"SESSIONID", XmlFieldType::Int32},  {"TASKID", XmlFieldType::Int32},
        {"MATRIX", XmlFieldType::Text},  {"TYPE", XmlFieldType::Int16},       {"CORRECT(%)", XmlFieldType::Float},
        {"TIME", XmlFieldType::Int16},   {"MODULE", XmlFieldType::Int16},     {"PROGRAM", XmlFieldType::Int16},
        {"SNR", XmlFieldType::Float},    {"STDEV", XmlFieldType::Float},      {"DATE", XmlFieldType::Date},
        {"NOTES", XmlFieldType::Text}};
    return columns;
}

// Has LEVEL where the test list has TYPE. CORRECT(%) is fifth here and sixth there, so its
// attribute is "c5" in one and "c6" in the other; only the real name finds it in both.
const std::vector<XmlColumn>& TrainingRecordColumns() {
    static const std::vector<XmlColumn> columns = {
        {"ID", XmlFieldType::Int32},    {"SESSIONID", XmlFieldType::Int32},  {"TASKID", XmlFieldType::Int32},
        {"LEVEL", XmlFieldType::Int16}, {"CORRECT(%)", XmlFieldType::Float}, {"TIME", XmlFieldType::Int16},
        {"MODULE", XmlFieldType::Int16}, {"DATE", XmlFieldType::Date}};
    return columns;
}

std::string writeRecordsetXml(const std::vector<XmlColumn>& columns,
                              const std::vector<std::vector<std::optional<std::string>>>& rows) {
    // Attribute names are settled once and used for schema and rows alike, because the reader
    // finds a cell's field by this name.
    std::vector<std::string> attr(columns.size());
    std::string out =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
        "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
        "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
        "\txmlns:z='#RowsetSchema'>\n"
        "<s:Schema id='RowsetSchema'>\n"
        "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const XmlColumn& c = columns[i];
        attr[i] = isXmlName(c.name) ? c.name : pv::format("c%zu", i + 1);
        out += "\t\t<s:AttributeType name='" + escape(attr[i]) + "'";
        // Written when the two names differ; without rs:name the reader takes the attribute name
        // as the real one.
        if (attr[i] != c.name) out += " rs:name='" + escape(c.name) + "'";
        out += pv::format(" rs:number='%zu' rs:nullable='true' rs:writeunknown='true'>\n", i + 1);
        out += std::string("\t\t\t<s:datatype dt:type='") + xmlType(c.type) + "'";
        switch (c.type) {
        case XmlFieldType::Int32: out += " dt:maxLength='4' rs:precision='10' rs:fixedlength='true'"; break;
        case XmlFieldType::Int16: out += " dt:maxLength='2' rs:precision='5' rs:fixedlength='true'"; break;
        case XmlFieldType::Float: out += " dt:maxLength='4' rs:precision='7' rs:fixedlength='true'"; break;
        case XmlFieldType::Text: out += " rs:dbtype='str' dt:maxLength='536870910' rs:long='true'"; break;
        case XmlFieldType::Date: out += " rs:dbtype='variantdate' dt:maxLength='16' rs:fixedlength='true'"; break;
        }
        out += "/>\n\t\t</s:AttributeType>\n";
    }
    out += "\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n";
    for (const auto& row : rows) {
        out += "\t<z:row";
        // A row shorter than the column list leaves its last fields null, and surplus cells are
        // ignored.
        for (std::size_t i = 0; i < columns.size() && i < row.size(); ++i) {
            // Null leaves the attribute out, while an empty string is written as an empty
            // attribute, so the two stay distinct when read back.
            if (!row[i]) continue;
            std::string v = *row[i];
            // The cell "25569" becomes "1970-01-01T00:00:00".
            if (columns[i].type == XmlFieldType::Date) v = dateToXml(pv::toDouble(v));
            out += " " + attr[i] + "='" + escape(v) + "'";
        }
        out += "/>\n";
    }
    out += "</rs:data>\n</xml>\n";
    return out;
}

// Compares without regard to ASCII case; if two fields share a name, the first one wins.
int XmlRecordset::fieldIndex(const std::string& name) const {
    const std::string key = upperAscii(name);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (upperAscii(fields_[i]) == key) return static_cast<int>(i);
    return -1;
}

bool XmlRecordset::HasField(const std::string& name) const { return fieldIndex(name) >= 0; }

bool XmlRecordset::Value(const std::string& name, std::optional<std::string>& value) const {
    const int i = fieldIndex(name);
    if (i < 0 || IsEOF()) return false;
    // The index needs no check against the row: OpenRecordsetFromXml gives each row as many cells
    // as there are fields.
    value = rows_[current_][static_cast<std::size_t>(i)];
    return true;
}

// Takes the text as a stream of parser events. Elements are recognised by namespace and local
// name, so their prefixes may differ from those writeRecordsetXml uses.
std::unique_ptr<XmlRecordset> OpenRecordsetFromXml(const std::string& xml) {
    const QString nsS = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
    const QString nsRs = "urn:schemas-microsoft-com:rowset";
    const QString nsZ = "#RowsetSchema";
    auto rs = std::unique_ptr<XmlRecordset>(new XmlRecordset);
    std::map<QString, std::size_t> byAttribute;
    std::vector<XmlFieldType> types;
    bool sawSchema = false, sawData = false, inData = false;
    QXmlStreamReader r(QByteArray::fromStdString(xml));
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.namespaceUri() == nsS && r.name() == u"Schema") sawSchema = true;
            if (r.namespaceUri() == nsS && r.name() == u"AttributeType") {
                // Every row is as wide as the schema: no field may follow the data.
                if (sawData) return nullptr;
                const auto a = r.attributes();
                const QString attrName = a.value("name").toString();
                QString real = a.value(nsRs, "name").toString();
                if (real.isEmpty()) real = attrName;
                // A repeated attribute name would leave two fields claiming the same cell.
                if (attrName.isEmpty() || byAttribute.count(attrName)) return nullptr;
                // The size before push_back is the new field's index. fields_ and types grow
                // together, so one index serves both and the row cells.
                byAttribute[attrName] = rs->fields_.size();
                rs->fields_.push_back(pv::toLatin(real));
                types.push_back(XmlFieldType::Text);
            }
            // A datatype belongs to the AttributeType seen last, hence types.back(); one that
            // comes before the first field is ignored.
            if (r.namespaceUri() == nsS && r.name() == u"datatype" && !types.empty()) {
                const QString t = r.attributes().value("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882", "type").toString();
                if (t == u"dateTime" || t == u"date") types.back() = XmlFieldType::Date;
            }
            if (r.namespaceUri() == nsRs && r.name() == u"data") {
                if (!sawSchema) return nullptr;
                sawData = inData = true;
            }
            if (r.namespaceUri() == nsZ && r.name() == u"row") {
                if (!inData) return nullptr;
                // Cells start out null, so a field whose attribute is absent stays null.
                std::vector<std::optional<std::string>> row(rs->fields_.size());
                for (const auto& a : r.attributes()) {
                    auto it = byAttribute.find(a.qualifiedName().toString());
                    if (it == byAttribute.end()) continue;
                    // controlsBack undoes what escape did to control characters. It has to run
                    // before toLatin, as the private-use characters have no 8-bit form.
                    std::string v = pv::toLatin(pv::controlsBack(a.value().toString()));
                    // Dates are stored as decimal days again, the form writeRecordsetXml takes; 17
                    // significant digits bring back the same double. One unreadable date refuses
                    // the whole text.
                    if (types[it->second] == XmlFieldType::Date) {
                        double days = 0.0;
                        if (!dateFromXml(v, days)) return nullptr;
                        v = pv::format("%.17g", days);
                    }
                    row[it->second] = v;
                }
                rs->rows_.push_back(std::move(row));
            }
        } else if (r.isEndElement() && r.namespaceUri() == nsRs && r.name() == u"data") {
            // Rows after this point are refused, while sawData stays set so that late schema
            // fields are refused too.
            inData = false;
        }
    }
    // The loop also ends at a parse error, so text that is cut short or malformed is caught here
    // and the rows read so far are dropped.
    if (r.hasError() || !sawSchema || !sawData) return nullptr;
    return rs;
}

namespace {

bool wholeNumber(const std::string& s, long long& v) {
    std::size_t i = s.find_first_not_of(" \t");
    if (i == std::string::npos) return false;
    const char c = s[i];
    // Keeps out words such as "nan" and "inf", which a floating-point parser may accept.
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.')) return false;
    // An exponent counts as a real too: "1e3" gives 1000. In the default rounding mode halves go
    // to the even neighbour, so "12.5" gives 12 and "13.5" gives 14.
    if (s.find_first_of(".eE", i) != std::string::npos) {
        // Integers may come as reals ("12.0"): rounded to the nearest, as the
        // data-access layer converts them; one out of range is no number.
        const double d = std::nearbyint(pv::toDouble(s));
        if (std::isnan(d)) return false;
        // Beyond every field's range: kept beyond it, for the range test.
        v = d < -9.0e18 ? std::numeric_limits<long long>::min()
            : d > 9.0e18 ? std::numeric_limits<long long>::max()
                         : static_cast<long long>(d);
        return true;
    }
    // Out of range saturates, and the range test refuses it.
    char* end = nullptr;
    v = std::strtoll(s.c_str() + i, &end, 10);
    // Without a digit strtoll leaves `end` at the start, so a lone "-" is no number.
    return end != s.c_str() + i;
}

// Reads one field; a null value leaves `out` as it is. False when the field is
// missing, or when its value does not fit the field's type (the conversion
// fails then, as it does in the data-access layer, rather than wrapping round).
template <typename T>
bool number(const XmlRecordset& rs, const char* name, T& out, bool required = false) {
    std::optional<std::string> v;
    if (!rs.Value(name, v)) return false;
    // Null is acceptable for an optional field, which then keeps the value resetRow gave it.
    if (!v) return !required;
    if constexpr (std::is_floating_point_v<T>) {
        const double d = pv::toDouble(*v);
        // The range is tested in double, before the cast, because converting a double beyond T's
        // range is undefined.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(d);
    } else {
        long long n = 0;
        // Text that is no number turns an optional field into 0 but makes a required one fail.
        if (!wholeNumber(*v, n)) return !required ? (out = 0, true) : false;
        // With a 16-bit T, "40000" is refused here instead of turning negative.
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) return false;
        out = static_cast<T>(n);
    }
    return true;
}

// The run score, a real field; one that is no number ("nan", "inf": what
// another tool may have stored) reads as NaN, so that the record stays
// readable and the readers of scores pass it over.
bool score(const XmlRecordset& rs, float& out) {
    std::optional<std::string> v;
    if (!rs.Value("CORRECT(%)", v)) return false;
    // A null score becomes an empty string here and so goes on to number(), which leaves `out`
    // alone.
    const std::string lower = v ? pv::toLowerAscii(*v) : std::string();
    if (lower.find("nan") == std::string::npos && lower.find("inf") == std::string::npos)
        return number(rs, "CORRECT(%)", out);
    out = std::numeric_limits<float>::quiet_NaN();
    return true;
}

// A null leaves `out` unchanged and still succeeds; only a missing field or row fails.
bool text(const XmlRecordset& rs, const char* name, std::string& out) {
    std::optional<std::string> v;
    if (!rs.Value(name, v)) return false;
    if (v) out = *v;
    return true;
}

bool date(const XmlRecordset& rs, ResultDate& out) {
    std::optional<std::string> v;
    if (!rs.Value("DATE", v)) return false;
    // The value is already a decimal day number, converted when the recordset was opened. On null
    // both days and valid stay as they were.
    if (v) {
        out.days = pv::toDouble(*v);
        out.valid = true;
    }
    return true;
}

void resetRow(ResultRecord& r) {
    // DATE is kept: a null date shows the date of the row before.
    const ResultDate keep = r.Date;
    r = ResultRecord();
    // Training lists have no PROGRAM or SNR, so these zeros are what a training record ends up
    // with; in a test record they stand for null.
    r.Program = 0;
    r.Snr = 0.0f;
    r.Date = keep;
}

}  // namespace

// Pass the same record for successive rows, or a null DATE has no earlier date to show. The chain
// stops at the first field that fails and leaves the record partly filled, so use it only after
// true. Past the last row the first lookup fails.
bool ReadTestRecord(const XmlRecordset& rs, ResultRecord& r) {
    resetRow(r);
    return number(rs, "ID", r.Id, true) && text(rs, "MATRIX", r.Matrix) && number(rs, "SESSIONID", r.SessionId, true) &&
           number(rs, "TASKID", r.TaskId, true) && number(rs, "TYPE", r.TypeOrLevel) &&
           score(rs, r.Correct) && number(rs, "TIME", r.Time) && number(rs, "MODULE", r.Module) &&
           number(rs, "PROGRAM", r.Program) && number(rs, "SNR", r.Snr) && number(rs, "STDEV", r.Stdev) &&
           date(rs, r.Date) && text(rs, "NOTES", r.Notes);
}

// LEVEL goes into the member that holds TYPE for a test record. Matrix, Stdev and Notes are not
// read and keep what resetRow set.
bool ReadTrainingRecord(const XmlRecordset& rs, ResultRecord& r) {
    resetRow(r);
    return number(rs, "ID", r.Id, true) && number(rs, "SESSIONID", r.SessionId, true) &&
           number(rs, "TASKID", r.TaskId, true) && number(rs, "LEVEL", r.TypeOrLevel) &&
           score(rs, r.Correct) && number(rs, "TIME", r.Time) && number(rs, "MODULE", r.Module) &&
           date(rs, r.Date);
}

}  // namespace pv
