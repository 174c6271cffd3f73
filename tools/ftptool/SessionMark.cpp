// The publication mark: one small file of ours at the top of the
// destination, read before a publication changes anything and written,
// directly over its name, before its first change.

#include "Session.h"

#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolSettings.h"

#include <algorithm>

namespace ftptool {

namespace protocol = lq::ftptool;
using protocol::Failure;

namespace {

// One byte more than a mark may hold: that many bytes read say the file
// is no mark of ours.
constexpr size_t MarkReadBytes = protocol::MarkLongest + 1;

} // namespace

// "+OK MARK NONE", "+OK MARK <id>", "+OK MARK OTHER", or why it could not
// be read.
std::string Session::mark(const std::string& argument)
{
    std::vector<std::string> parts;
    if (!readMarkPath(argument, &parts) || !std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return reachable(part); }))
        return failure(Failure::Refused, "Refused path: " + argument);
    if (!_connected)
        return failure(Failure::NotConnected, "Not connected");
    if (const Outcome serving = ready(); !serving)
        return answerOf(serving);
    std::string bytes;
    bool exists = false;
    if (const Outcome read = readSmall(absolutePath(parts), MarkReadBytes, &bytes, &exists); !read)
        return answerOf(read);
    const std::string_view id = protocol::markIdIn(bytes);
    const std::string_view held = !exists ? protocol::MarkNone : id.empty() ? protocol::MarkOther : id;
    return answered(std::string(protocol::Mark) + " " + std::string(held));
}

// Writes "<id>\n" over the mark, its folders made where missing, and reads
// it back: "+OK SETMARK" only when it holds exactly that id.
std::string Session::setMark(const std::string& argument)
{
    std::vector<std::string> parts;
    std::string id;
    if (!readSetMark(argument, &parts, &id) || !std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return reachable(part); }))
        return failure(Failure::Refused, "Refused mark: " + argument);
    if (!_connected)
        return failure(Failure::NotConnected, "Not connected");
    if (const Outcome serving = ready(); !serving)
        return answerOf(serving);
    std::vector<std::string> folder = baseParts;
    folder.insert(folder.end(), parts.begin(), parts.end() - 1);
    if (const Outcome written = writeSmall(absolutePath(parts), folder, id + "\n"); !written)
        return answerOf(written);
    std::string bytes;
    bool exists = false;
    if (const Outcome read = readSmall(absolutePath(parts), MarkReadBytes, &bytes, &exists); !read)
        return answerOf(read);
    if (!exists || protocol::markIdIn(bytes) != id)
        return failure(Failure::Other, "The mark read back does not hold the id written");
    return answered(protocol::SetMark);
}

} // namespace ftptool
