/*
 * Counts the bytes of a PROPFIND reply fed in pieces, and the "response>" endings in it, stopping
 * once either passes its bound. A split ending is caught by keeping a short tail of each piece.
 * The bounds come from the environment, with defaults.
 */
#include "curl/ListingBounds.h"

#include <algorithm>
#include <cstdlib>

namespace curltool {

ListingBounds::ListingBounds(size_t mostNames, size_t mostBytes)
    : _mostNames(mostNames)
    , _mostBytes(mostBytes)
{
}

bool ListingBounds::take(std::string_view piece)
{
    // Once passed, further pieces are refused and not counted.
    if (_passed)
        return false;
    // Joining the tail of the piece before finds an ending cut between two pieces.
    const std::string seen = _tail + std::string(piece);
    for (size_t at = seen.find(EntryEnd); at != std::string::npos; at = seen.find(EntryEnd, at + 1))
        ++_tags;
    // The last 8 bytes are kept, one fewer than "response>", so a whole match can never be counted
    // twice.
    _tail = seen.substr(seen.size() - std::min(seen.size(), EntryEnd.size() - 1));
    _bytes += piece.size();
    // Two tags make one entry, so with a bound of 100,000 names it is passed at the 200,002nd tag.
    if (_bytes > _mostBytes || _tags / 2 > _mostNames)
        _passed = true;
    return !_passed;
}

std::string ListingBounds::refusal(const std::string& address) const
{
    return "The server's listing of " + address + " is longer than " + std::to_string(_mostNames) + " entries or " + std::to_string(_mostBytes)
        + " bytes, so it was not read further";
}

size_t ListingBounds::boundOf(const char* text, size_t fallback)
{
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // The whole text must be a positive decimal number; "12x", "0" or "-5" give the fallback.
    return *end == 0 && value > 0 ? static_cast<size_t>(value) : fallback;
}

ListingBounds ListingBounds::fromEnvironment()
{
    // By default, 100,000 entries and 8 MiB.
    return ListingBounds(boundOf(std::getenv("LUMENQUILL_LISTING_NAMES"), 100000), boundOf(std::getenv("LUMENQUILL_LISTING_BYTES"), 8 * 1024 * 1024));
}

} // namespace curltool
