#pragma once

// The names each folder on the server (components below the base folder)
// held when a session first put a file into it, with the temporary names
// the sessions took there. Shared by the sessions.

#include <functional>
#include <string>
#include <vector>

namespace ftptool {

class FolderNames {
public:
    // A folder's listing: its names, or why it passed a bound ("" when it
    // did not); `read` when the server gave it whole.
    struct Listing {
        std::vector<std::string> names;
        std::string refusal;
        bool read = false;
    };

    // Whether the folder holds the name already, as its listing told (read
    // by `list` the first time the folder is asked about), or as a
    // temporary name a session took; a name not held is taken. A folder
    // whose listing passed a bound holds every name, and `why` is its
    // listing's refusal, at once for every later name.
    static bool taken(const std::vector<std::string>& folder, const std::string& name, const std::function<Listing()>& list, std::string* why);

    // What the folder's listing, read before the first file went into it,
    // says of the name: it was there, it was not, or no listing of the
    // folder was read whole (the folder not asked about yet, or its
    // listing refused), so nobody can tell.
    enum class Before { Held, Absent, Unknown };
    static Before before(const std::vector<std::string>& folder, const std::string& name);
};

} // namespace ftptool
