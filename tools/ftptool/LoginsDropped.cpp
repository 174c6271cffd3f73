/*
 * Holds one flag for the whole process and a nonblocking pipe made once on first use; dropAll sets
 * the flag and writes a byte never read, so the read end stays readable.
 */
#include "LoginsDropped.h"

#include <atomic>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace ftptool {

namespace {

std::atomic<bool> droppedAll = false;
std::once_flag made;
int wake[2] = { -1, -1 };

void makeWake()
{
    std::call_once(made, [] {
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
            wake[0] = wake[1] = -1;
    });
}

} // namespace

void LoginsDropped::dropAll()
{
    makeWake();
    droppedAll = true;
    if (wake[1] >= 0)
        (void)!::write(wake[1], "x", 1);
}

bool LoginsDropped::dropped()
{
    return droppedAll;
}

int LoginsDropped::wakeDescriptor()
{
    makeWake();
    return wake[0];
}

} // namespace ftptool
