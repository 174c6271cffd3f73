#pragma once

#include <string>
#include <string_view>

namespace curltool {

// A GET's reply, read no further than the publication's mark can be: a 2xx
// reply up to MostBodyBytes, another reply's body up to MostOtherBodyBytes
// (publish/WebDAVToolProtocol.h). Its bytes come in pieces of any size,
// each with the reply's HTTP code as far as it came; past a bound the reply
// is cut, and why says so.
class MarkReply {
public:
    // Takes the next piece of the body; false once the reply was cut.
    bool take(long code, std::string_view piece);
    // The reply did not end in time: it is cut with why.
    void cutFor(std::string why) { _cut = std::move(why); }

    const std::string& bytes() const { return _bytes; }
    // Why the reply was cut; "" while it was not.
    const std::string& cut() const { return _cut; }

private:
    std::string _bytes;
    size_t _otherBytes = 0;
    std::string _cut;
};

} // namespace curltool
