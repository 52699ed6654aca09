// Record lists as XML (the results store's record lists read back): any
// text opens or is refused, and every row of an opened list is read as a
// test and as a training record.
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "results/ResultsStoreXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment::get().beginInput();
    const std::string xml(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<pv::XmlRecordset> rs = pv::OpenRecordsetFromXml(xml);
    if (!rs) return 0;
    std::size_t rows = 0;
    for (; !rs->IsEOF(); rs->MoveNext(), ++rows) {
        ResultRecord test, training;
        (void)pv::ReadTestRecord(*rs, test);
        (void)pv::ReadTrainingRecord(*rs, training);
        std::optional<std::string> value;
        (void)rs->Value("DATE", value);
    }
    pvfuzz::check(rows == rs->RecordCount(), "the cursor visits every row once");
    double days = 0;
    (void)pv::dateFromXml(xml.substr(0, 64), days);
    return 0;
}
