#pragma once

#include <string>
#include <string_view>

namespace curltool {

// A listing's reply (PROPFIND) read no further than its bounds: its bytes,
// and its entries, each a "response" element, whose name its opening and
// its closing tag both end with (two to an entry). The reply's bytes come
// in pieces of any size; once a bound is passed the reply is not read
// further, and the refusal says why.
class ListingBounds {
public:
    ListingBounds(size_t mostNames, size_t mostBytes);

    // Takes the next piece; false once a bound is passed.
    bool take(std::string_view piece);
    bool passed() const { return _passed; }
    size_t entries() const { return _tags / 2; }
    std::string refusal(const std::string& address) const;

    // The bounds as the program gives them in the environment
    // (LUMENQUILL_LISTING_NAMES and LUMENQUILL_LISTING_BYTES).
    static ListingBounds fromEnvironment();
    // A bound's text from the environment as a number; the fallback for none.
    static size_t boundOf(const char* text, size_t fallback);

private:
    static constexpr std::string_view EntryEnd = "response>";

    size_t _mostNames;
    size_t _mostBytes;
    size_t _bytes = 0;
    size_t _tags = 0;
    // The last bytes of the piece before, where a name cut in two begins.
    std::string _tail;
    bool _passed = false;
};

} // namespace curltool
