#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace curltool {

// The answer to a PROPFIND of one path (Depth 0), read no further than
// MostBytes: whether the server holds a folder (a collection) there. Its
// bytes come in pieces of any size.
class PropfindAnswer {
public:
    static constexpr size_t MostBytes = 64 * 1024;

    // Takes the next piece; false once the answer is longer than MostBytes.
    bool take(std::string_view piece);
    // Whether the answer's resource type names a collection.
    bool namesFolder() const;

    // What the answer tells of the path at `address` (a whole URL), the
    // reply's code, status line less its version ("403 Forbidden") and
    // where a redirect sends the request given: a file, which a DELETE
    // may take; a folder (a 207 naming a collection, or a redirect to the
    // name with its "/"); nothing there (404); or nothing a DELETE may go
    // on, with why. A 207 describes the path only when it is one response
    // about that very path (its href, escapes read) whose resource type
    // the server gave with a 2xx status.
    enum class Kind { File, Folder, Missing, Undescribed };
    struct Reading {
        Kind kind = Kind::Undescribed;
        std::string why;
        // Of a file: the size and entity tag the description gives (its
        // "getcontentlength" and "getetag"; -1 and "" for none).
        long long size = -1;
        std::string etag;
    };
    Reading about(long code, const std::string& reply, const std::string& address, const std::string& location) const;

private:
    std::string _bytes;
    bool _passed = false;
};

// Whether the multistatus text's first "resourcetype" property holds a
// "collection" element (of any namespace prefix).
bool resourceTypeIsCollection(std::string_view answer);

// The names of the members of the folder at `address` (a whole URL) that a
// listing of it (a PROPFIND of Depth 1) describes, their escapes read: the
// last name of each response's path right below the folder's, on the same
// server; the folder's own response and any other are left out.
std::vector<std::string> namesInListing(std::string_view answer, const std::string& address);

} // namespace curltool
