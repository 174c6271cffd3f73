#pragma once

#include <string>
#include <string_view>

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

private:
    std::string _bytes;
    bool _passed = false;
};

// Whether the multistatus text's first "resourcetype" property holds a
// "collection" element (of any namespace prefix).
bool resourceTypeIsCollection(std::string_view answer);

} // namespace curltool
