#pragma once
// The definition of the current project as read from the configuration file:
// token, choice, label, category, feature, subset and level tables. Kept as
// one plain record so a reader can fill a fresh copy and the document takes it
// only when the whole read succeeded.
#include <array>
#include <string>
#include <vector>

#include "document/DocLimits.h"

struct ProjectData {
    // Filled by the configuration reader's owner.
};
