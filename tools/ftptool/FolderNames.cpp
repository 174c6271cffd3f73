#include "FolderNames.h"

#include <map>
#include <mutex>
#include <set>

namespace ftptool {

namespace {

std::map<std::vector<std::string>, std::set<std::string>> folderNames;
std::mutex folderNamesLock;

} // namespace

bool FolderNames::taken(const std::vector<std::string>& folder, const std::string& name, const std::function<std::vector<std::string>()>& list)
{
    std::unique_lock<std::mutex> lock(folderNamesLock);
    auto known = folderNames.find(folder);
    if (known == folderNames.end()) {
        lock.unlock();
        const std::vector<std::string> names = list();
        lock.lock();
        // Another session may have listed it meanwhile: the names are one set.
        known = folderNames.try_emplace(folder).first;
        known->second.insert(names.begin(), names.end());
    }
    return !known->second.insert(name).second;
}

} // namespace ftptool
