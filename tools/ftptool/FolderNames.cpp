#include "FolderNames.h"

#include <map>
#include <mutex>
#include <set>

namespace ftptool {

namespace {

struct Known {
    std::set<std::string> names;
    std::string refusal;
};

std::map<std::vector<std::string>, Known> folderNames;
std::mutex folderNamesLock;

} // namespace

bool FolderNames::taken(const std::vector<std::string>& folder, const std::string& name, const std::function<Listing()>& list, std::string* why)
{
    std::unique_lock<std::mutex> lock(folderNamesLock);
    auto known = folderNames.find(folder);
    if (known == folderNames.end()) {
        lock.unlock();
        const Listing listing = list();
        lock.lock();
        // Another session may have listed it meanwhile: the names are one set.
        known = folderNames.try_emplace(folder).first;
        known->second.names.insert(listing.names.begin(), listing.names.end());
        if (known->second.refusal.empty())
            known->second.refusal = listing.refusal;
    }
    if (!known->second.refusal.empty()) {
        *why = known->second.refusal;
        return true;
    }
    return !known->second.names.insert(name).second;
}

} // namespace ftptool
