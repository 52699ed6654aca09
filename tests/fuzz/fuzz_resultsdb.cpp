// The results store: the input holds the confusion matrices of a session's
// tests (texts separated by NUL bytes), stored as records of one task; the
// accumulated matrix and the record list are fetched back.
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "results/ResultsStore.h"
#include "results/ResultsStoreXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    std::vector<std::string> matrices = pvfuzz::split(data, size, std::string(1, '\0'));
    if (matrices.size() > 16) matrices.resize(16);
    CResultsStore store(env.workFile("velk.mdb"));
    for (const std::string& m : matrices)
        if (!store.StoreTestResult(1, 10, 0, 50.0f, 45000.0, m, 0, 0.0f, 0.0f, "", 7, 3, "A1")) return 0;

    std::int32_t count = 0;
    if (store.FetchMatrix(3, 7, count, nullptr)) {
        pvfuzz::check(count > 0, "a fetched matrix has values");
        std::vector<std::int32_t> buffer(static_cast<std::size_t>(count));
        (void)store.FetchMatrix(3, 7, count, buffer.data());
    }
    std::string xml;
    if (store.FetchTestRecords(3, 7, xml)) {
        std::unique_ptr<pv::XmlRecordset> rs = pv::OpenRecordsetFromXml(xml);
        pvfuzz::check(rs != nullptr, "the store's record list opens");
        pvfuzz::check(rs->RecordCount() == matrices.size(), "every stored record is listed");
        for (std::size_t i = 0; !rs->IsEOF(); rs->MoveNext(), ++i) {
            ResultRecord record;
            pvfuzz::check(pv::ReadTestRecord(*rs, record), "a stored record reads back");
        }
    }
    return 0;
}
