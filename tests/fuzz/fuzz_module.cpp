// Task module files (".pvi"): the header and the groups read from any bytes.
// A refused module leaves the group table as it was; an accepted one holds
// 0 to 50 groups of at most 50 tasks each.
#include <vector>

#include "FuzzSupport.h"
#include "document/TaskModule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const pv::TaskModuleHeader header = pv::readTaskModuleHeader(bytes, env.programFolder());
    pvfuzz::check(header.countedLines >= 0, "the header counts its lines");

    std::vector<CTaskGroup> groups(pv::MaxTaskGroups);
    groups[0].GroupTitle = "kept";
    int count = 7;
    const std::string refused = pv::readTaskModuleGroups(bytes, "fuzz.pvi", env.programFolder(), groups, count);
    if (!refused.empty()) {
        pvfuzz::check(count == 7 && groups[0].GroupTitle == "kept", "a refused module leaves the table as it was");
        pvfuzz::check(refused.find("\"fuzz.pvi\"") != std::string::npos, "a refused module is named");
        return 0;
    }
    pvfuzz::check(groups.size() == static_cast<std::size_t>(pv::MaxTaskGroups), "the table keeps its 50 records");
    pvfuzz::check(count >= 0 && count <= pv::MaxTaskGroups, "an accepted module holds 0 to 50 groups");
    for (int g = 0; g < count; ++g) {
        const CTaskGroup& group = groups[static_cast<std::size_t>(g)];
        pvfuzz::check(group.TaskCount >= 0 && group.TaskCount <= pv::MaxTasksPerGroup, "at most 50 tasks a group");
        pvfuzz::check(group.GroupRows >= 0 && group.GroupRows <= pv::MaxTasksPerGroup &&
                          group.GroupColumns >= 0 && group.GroupColumns <= pv::MaxTasksPerGroup,
                      "the grid of a group is checked");
    }
    return 0;
}
