#include "FolderNames.h"

#include <map>
#include <mutex>
#include <set>

namespace ftptool {

namespace {

struct Known {
    // The names listed and the temporary names the sessions took.
    std::set<std::string> names;
    std::string refusal;
    // The names the first listing held, when it was read whole.
    std::set<std::string> listed;
    bool read = false;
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
        if (listing.read && !known->second.read) {
            known->second.read = true;
            known->second.listed.insert(listing.names.begin(), listing.names.end());
        }
        if (known->second.refusal.empty())
            known->second.refusal = listing.refusal;
    }
    if (!known->second.refusal.empty()) {
        *why = known->second.refusal;
        return true;
    }
    return !known->second.names.insert(name).second;
}

FolderNames::Before FolderNames::before(const std::vector<std::string>& folder, const std::string& name)
{
    const std::lock_guard<std::mutex> lock(folderNamesLock);
    const auto known = folderNames.find(folder);
    if (known == folderNames.end() || !known->second.read || !known->second.refusal.empty())
        return Before::Unknown;
    return known->second.listed.count(name) ? Before::Held : Before::Absent;
}

} // namespace ftptool
