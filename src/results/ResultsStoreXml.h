#pragma once
// Record lists as XML text in the ADO XML persistence format:
//
//   <xml xmlns:s=... xmlns:dt=... xmlns:rs=... xmlns:z=...>
//     <s:Schema id='RowsetSchema'> one s:AttributeType per field </s:Schema>
//     <rs:data> one z:row per record, a field per attribute (absent: null) </rs:data>
//   </xml>
//
// A field whose name is not a valid XML name (such as "CORRECT(%)") gets an
// attribute name "c<n>" and keeps its real name in rs:name, as ADO does. The
// text is UTF-8; the program's 8-bit text is converted on the way in and out.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "results/ResultsDatabase.h"

namespace pv {

enum class XmlFieldType { Int32, Int16, Float, Text, Date };

struct XmlColumn {
    std::string name;  // the field's name
    XmlFieldType type;
};

// The fields of the test and of the training record lists, in list order.
const std::vector<XmlColumn>& TestRecordColumns();
const std::vector<XmlColumn>& TrainingRecordColumns();

// Builds the text. Each row holds one value per column (UTF-8 text for Text,
// decimal for numbers, days since 30 December 1899 for Date); nullopt is null.
std::string writeRecordsetXml(const std::vector<XmlColumn>& columns,
                              const std::vector<std::vector<std::optional<std::string>>>& rows);

// A days-since-1899-12-30 value as "yyyy-mm-ddThh:mm:ss" and back.
std::string dateToXml(double days);
bool dateFromXml(const std::string& text, double& days);

// A recordset opened from the text: a cursor over its rows.
class XmlRecordset {
public:
    bool IsEOF() const { return current_ >= rows_.size(); }
    void MoveNext() {
        if (current_ < rows_.size()) ++current_;
    }
    std::size_t RecordCount() const { return rows_.size(); }
    bool HasField(const std::string& name) const;
    // The current row's value of the field (program text, 8-bit); nullopt when
    // null. False when there is no current row or no such field.
    bool Value(const std::string& name, std::optional<std::string>& value) const;

private:
    friend std::unique_ptr<XmlRecordset> OpenRecordsetFromXml(const std::string& xml);
    std::vector<std::string> fields_;  // real names, in schema order
    std::vector<std::vector<std::optional<std::string>>> rows_;
    std::size_t current_ = 0;
    int fieldIndex(const std::string& name) const;
};

// Opens the text as a recordset; nullptr when it is not a well-formed record
// list in the persistence format.
std::unique_ptr<XmlRecordset> OpenRecordsetFromXml(const std::string& xml);

// Copy the current row into the record (fields by name). False when a
// required field (ID, SESSIONID, TASKID) is missing or not a number, or a
// field is missing from the recordset.
bool ReadTestRecord(const XmlRecordset& rs, ResultRecord& record);
bool ReadTrainingRecord(const XmlRecordset& rs, ResultRecord& record);

}  // namespace pv
