// A task group of two tasks, "First" and "Second", side by side in one row.
#pragma once

#include <string>

#include "document/TaskGroup.h"

namespace pvtest {

inline CTaskGroup& twoTaskGroup(CTaskGroup& group, const std::string& title)
{
    group.GroupTitle = title;
    group.TaskCount = 2;
    group.GroupRows = 1;
    group.GroupColumns = 2;
    group.TaskCaptions[0] = "First";
    group.TaskCaptions[1] = "Second";
    return group;
}

}  // namespace pvtest
