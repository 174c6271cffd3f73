#pragma once

// What a reader of bytes as they come (SftpFrames, FtpReplyReader) makes
// of bytes given in pieces of one size: every whole item, in order, and
// whether it failed. The tests and fuzz targets hold readers to giving the
// same whatever the pieces.

#include <algorithm>
#include <string>
#include <vector>

namespace ftptool {

template <class Reader, class Item>
std::vector<Item> readInPieces(const std::string& bytes, size_t piece, bool* failed)
{
    Reader reader;
    std::vector<Item> items;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        reader.feed(bytes.data() + at, std::min(piece, bytes.size() - at));
        Item item;
        while (reader.next(&item))
            items.push_back(item);
    }
    *failed = reader.failed();
    return items;
}

} // namespace ftptool
