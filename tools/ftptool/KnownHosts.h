#pragma once

// The transfer tool's known-hosts file: one line "<host>:<port> <key type>
// <key in hexadecimal>" per server. The port is part of the name, so that
// two servers on one host keep their own keys.
//
// The file lies in the user's support folder, where another program may
// have put something else under its name. It is opened from a descriptor
// of its folder without waiting (a pipe there cannot hold a connection)
// and without following a link, and used only when it is a plain file with
// no other name; anything else is left alone and named in the answer. It
// is read line by line, a line of any length: a line longer than
// `longestLine` is no entry and is passed over whole. A key is added by
// writing the whole file anew beside it (mode 0600) and renaming it over
// the old one, so nothing is ever written through a link, and a kill
// leaves the old file or the new one.

#include <string>

class KnownHosts {
public:
    // The longest line that is read as an entry (without its line end).
    static constexpr size_t longestLine = 8191;

    enum class Match {
        Known,    // the host is there with this key
        Changed,  // the host is there with another key
        Unknown,  // the host is not there (or there is no file yet)
        Unusable, // the file cannot be used: `why` says what it is
    };

    explicit KnownHosts(std::string path);

    // Looks the host ("<host>:<port>") up: its first line decides.
    // `entry` is "<key type> <key in hexadecimal>".
    Match check(const std::string& host, const std::string& entry, std::string& why) const;
    // Adds the line of the host and its key, the file replaced whole; false
    // with why when it cannot.
    bool add(const std::string& host, const std::string& entry, std::string& why) const;

private:
    // Opens the folder and the file; -1 for the file when there is none
    // yet (and no error). False, with why, when either cannot be used.
    bool open(int& folder, int& file, std::string& why) const;

    std::string _path;
    std::string _folder;
    std::string _name;
};
