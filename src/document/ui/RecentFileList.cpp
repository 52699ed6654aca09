/*
 * Holds the recent files in a vector, newest first, which load fills from numbered keys of the
 * user store and save writes back. add and remove change the vector alone, so a change lasts only
 * once save has run.
 */
#include "document/ui/RecentFileList.h"

#include <algorithm>

#include "platform/IniStore.h"

namespace {
std::string keyOf(int i)
{
    return "File" + std::to_string(i + 1);
}
}  // namespace

void RecentFileList::load()
{
    files_.clear();
    const pv::IniStore& store = pv::userStore();
    for (int i = 0; i < MaxFiles; ++i) {
        const std::string p = store.getString(Section, keyOf(i));
        // Gaps and repeats close up: File1 = A, File2 empty, File3 = A, File4 = B loads as A, B.
        if (!p.empty() && std::find(files_.begin(), files_.end(), p) == files_.end())
            files_.push_back(p);
    }
}

bool RecentFileList::save() const
{
    pv::IniStore& store = pv::userStore();
    for (int i = 0; i < MaxFiles; ++i) {
        if (i < size())
            store.setString(Section, keyOf(i), files_[static_cast<std::size_t>(i)]);
        else
            store.remove(Section, keyOf(i));
    }
    return store.save();
}

void RecentFileList::add(const std::string& path)
{
    if (path.empty())
        return;
    // Taking the path out first keeps entries unique, and re-adding one to a full list pushes none
    // off.
    remove(path);
    files_.insert(files_.begin(), path);
    if (files_.size() > static_cast<std::size_t>(MaxFiles))
        files_.resize(MaxFiles);
}

void RecentFileList::remove(const std::string& path)
{
    files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
}

std::string RecentFileList::at(int index) const
{
    if (index < 0 || index >= size())
        return {};
    return files_[static_cast<std::size_t>(index)];
}
