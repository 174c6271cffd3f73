#pragma once

// The run's word to the logins still in progress that no file needs any
// more (at QUIT, once every file is answered): each stops where it waits,
// and its session closes without having served. Only further sessions'
// logins heed it; the first session's login is the program's own.

namespace ftptool {

class LoginsDropped {
public:
    // From now on, every login that heeds it stops.
    static void dropAll();
    static bool dropped();
    // A descriptor that becomes readable, and stays so, once the logins
    // are dropped: a login waiting on its connection waits on it too.
    static int wakeDescriptor();
};

} // namespace ftptool
