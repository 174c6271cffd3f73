#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's log file in the support folder: "activity.log" holds the
// standard error of the programs running now, "activity.log.1" to
// "activity.log.4" the logs before (the newest first); older logs are
// dropped. Only a run that starts the windows writes there. No log grows
// past a bound (largestLog): one that does moves up as at a start, while
// the programs run, and a fresh "activity.log" takes their next lines.
//
// Several copies of the program may run at once (on different sites, or one
// refused a site another holds): they share "activity.log", each line
// stamped with its program's process number, and each appends to it. The log
// moves up (rotates) only when a program starts while no other writes there:
// each writing program holds a shared lock on "activity.lock" beside the log
// for as long as it runs, and the one that rotates holds it alone while it
// does. So no program moves away the log another is writing.
namespace StartupLog {

// How many logs are kept, the current one included.
constexpr int keptRuns = 5;
// The most one log holds (and a line past it): a long session's log moves
// up whenever it grows past it, so the logs kept hold at most keptRuns times
// this much.
constexpr qint64 largestLog = 1024 * 1024;

// How this run's log began.
enum class Start {
    Rotated,   // no other program wrote there: the older logs moved up, a fresh log began
    Shared,    // another program is writing there: this run appends to its log
    Unlocked,  // the lock could not be made: appended, nothing moved
    Failed,    // the log could not be opened: standard error stays where it was
};

// Begins this run's log: takes the lock, rotates when this program is the
// only one that will write there, and makes "activity.log" (opened for
// appending, mode 0644) the process's standard error. The lock is held
// until the process ends. From then on, a line about to be written to a log
// larger than `largest` first moves the logs up (one program at a time,
// under a lock of its own), and it and the next go to a fresh
// "activity.log"; a program whose log another moved up follows it there
// with its next line.
Start begin(const QString& supportFolder, qint64 largest = largestLog);

// Moves each older log one place up ("activity.log.3" to "activity.log.4"
// ... "activity.log" to "activity.log.1"); a missing file is no error. Only
// for a caller that knows no other program writes there (begin).
void rotateLogs(const QString& supportFolder);
// The kept logs, oldest first.
QStringList logPaths(const QString& supportFolder);

// The most of one log a bug report takes: the last bytes of a longer one.
constexpr qint64 reportedLogBytes = 1024 * 1024;

// The kept logs' text for a bug report, oldest first. Each is opened from
// the support folder without waiting and without following a link, and
// taken only when it is a plain file with no other name (a pipe there
// cannot hold the window, a link or a second name cannot bring another
// file's text into the report); of a longer log, its last
// `maximumBytes`, from the start of a line. A log left out or cut is
// told by a line of its own in its place ("[activity.log.1 was left out:
// it was a pipe]").
QByteArray reportedLogs(const QString& supportFolder, qint64 maximumBytes = reportedLogBytes);

} // namespace StartupLog
