#include "curl/RequestSlot.h"

#include <string>

namespace curltool {

bool RequestSlot::replyBegan() const
{
    curl_off_t firstByte = 0;
    return replyHeaders.code() != 0 || (curl_easy_getinfo(easy, CURLINFO_STARTTRANSFER_TIME_T, &firstByte) == CURLE_OK && firstByte > 0);
}

size_t RequestSlot::readSource(char* data, size_t size, size_t count, void* target)
{
    auto& slot = *static_cast<RequestSlot*>(target);
    if (!slot.source)
        return 0;
    const size_t got = std::fread(data, 1, size * count, slot.source);
    if (got == 0 && std::ferror(slot.source))
        return CURL_READFUNC_ABORT;
    slot.sourceRead += static_cast<long long>(got);
    return got;
}

int RequestSlot::seekSource(void* target, curl_off_t offset, int origin)
{
    auto& slot = *static_cast<RequestSlot*>(target);
    return slot.source && std::fseek(slot.source, static_cast<long>(offset), origin) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_CANTSEEK;
}

size_t RequestSlot::takeHeader(char* data, size_t size, size_t count, void* target)
{
    static_cast<RequestSlot*>(target)->replyHeaders.take(std::string_view(data, size * count));
    return size * count;
}

size_t RequestSlot::takeListing(char* data, size_t size, size_t count, void* target)
{
    auto& slot = *static_cast<RequestSlot*>(target);
    // Answering less than was given ends the transfer.
    if (!slot.listing.take(std::string_view(data, size * count)))
        return 0;
    return slot.shows ? showBounded(data, size, count, &slot.shown) : size * count;
}

size_t RequestSlot::takeFolderListing(char* data, size_t size, size_t count, void* target)
{
    auto& slot = *static_cast<RequestSlot*>(target);
    // Kept whole within the listing's bounds, to be read once it ended.
    if (!slot.listing.take(std::string_view(data, size * count)))
        return 0;
    slot.listed.append(data, size * count);
    return slot.shows ? showBounded(data, size, count, &slot.shown) : size * count;
}

size_t RequestSlot::takeMarkReply(char* data, size_t size, size_t count, void* target)
{
    auto& slot = *static_cast<RequestSlot*>(target);
    return slot.mark.take(slot.replyHeaders.code(), std::string_view(data, size * count)) ? size * count : 0;
}

size_t RequestSlot::takeFolderAnswer(char* data, size_t size, size_t count, void* target)
{
    auto& slot = *static_cast<RequestSlot*>(target);
    // An answer too long to be about one path is read no further: it
    // describes nothing, and no DELETE goes.
    slot.folderAnswer.take(std::string_view(data, size * count));
    return slot.shows ? showBounded(data, size, count, &slot.shown) : size * count;
}

size_t RequestSlot::takeReadBack(char* data, size_t size, size_t count, void* target)
{
    auto& slot = *static_cast<RequestSlot*>(target);
    const size_t got = size * count;
    // Past what may prove anything, the read ends. The digest takes the
    // bytes on a thread of its own while the next come.
    if (!slot.digesting || !slot.digesting->take(data, got)) {
        slot.readBackEnded = true;
        return 0;
    }
    return got;
}

int RequestSlot::watchMarkReply(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& slot = *static_cast<RequestSlot*>(target);
    if (Clock::now() - slot.asked < std::chrono::seconds(slot.stallSeconds) || !slot.replyBegan())
        return 0;
    slot.mark.cutFor("the reply did not end within " + std::to_string(slot.stallSeconds) + " seconds");
    // Non-zero ends the transfer.
    return 1;
}

} // namespace curltool
