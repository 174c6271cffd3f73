/*
 * Holds what sessions do alike whatever the protocol: the stop flag shared by all of them,
 * connecting through the protocol's logIn, building absolute remote paths from components, failure
 * answers and progress lines.
 */
#include "Session.h"

#include "ToolOutput.h"
#include "ToolSettings.h"

#include <atomic>

namespace ftptool {

namespace protocol = lq::ftptool;

namespace {
// There is one flag for the whole process, set and read from any session's thread; stopUploads
// sets it and nothing clears it.
std::atomic<bool> uploadsStoppedFlag { false };
}

void Session::stopUploads()
{
    uploadsStoppedFlag.store(true);
}

bool Session::uploadsStopped()
{
    return uploadsStoppedFlag.load();
}

std::string Session::connect()
{
    if (host.empty())
        return answerOf(Outcome::failed(protocol::Failure::Refused, "No host given"));
    // Cleared first, so a failed login leaves the session unconnected even after an earlier
    // success.
    _connected = false;
    const Outcome loggedIn = logIn();
    if (!loggedIn)
        return answerOf(loggedIn);
    // A login that learned no folder counts as the root.
    if (_entryPath.empty())
        _entryPath = "/";
    _connected = true;
    return answered(protocol::Connect);
}

std::string Session::absoluteOf(const std::vector<std::string>& all) const
{
    std::string path;
    // Example: an entry path "/home/u/" with components {"a","b"} gives "/home/u/a/b". An entry
    // path of "/" trims to "", giving "/a/b", as baseIsRoot would.
    if (!baseIsRoot) {
        path = _entryPath;
        while (!path.empty() && path.back() == '/')
            path.pop_back();
    }
    for (const std::string& part : all)
        path += "/" + part;
    return path;
}

std::string Session::absolutePath(const std::vector<std::string>& parts) const
{
    std::vector<std::string> all = baseParts;
    all.insert(all.end(), parts.begin(), parts.end());
    return absoluteOf(all);
}

std::string Session::answerOf(const Outcome& outcome)
{
    return failure(outcome.failure, outcome.words, outcome.reply);
}

void Session::showProgress(long long total, long long now, std::string_view how)
{
    if (total <= 0 || _progressItem.empty())
        return;
    // A line is sent only when the whole percent changes, so at most 101 per file. Example: a
    // total of 200 with 3 bytes done gives 1.
    const int percent = static_cast<int>(now * 100 / total);
    if (percent != _lastPercent) {
        _lastPercent = percent;
        reply(std::string(protocol::Stat) + " " + std::to_string(now) + " " + std::string(how) + " " + _progressItem);
    }
}

} // namespace ftptool
