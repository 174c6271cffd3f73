#pragma once

#include "publish/FolderCopy.h"
#include "publish/UploadRoad.h"

#include <memory>
#include <thread>

namespace lq {
class FolderSteps;
}

// The folder road: the change set copied into a folder on this computer (a
// folder destination), through the publication's one run of steps (the
// folder's own: lq::FolderSteps). The folder's mark is read and written and
// the copy made ready on the window's thread; the files are copied and removed off
// it, a part at a time on a thread of their own, each part's outcome handed
// back on the event loop, where the bar and the files left follow it; the
// record is stored on the window's thread at the end. The run ends with what
// it did: every file that could be copied was, and the others are named
// with why. Once every file is there, and the export changed something
// there, the exported index.html opens in the browser where the user asked
// for that ("Open the published site in the browser"); when it cannot, the
// Activity log and the run's result say why. Cancel stops the copy part
// way: the file under way stops between two blocks, its temporary copy
// taken away, and the run ends as soon as the copy's thread hands back what
// it did: the record holds what arrived, and the line says so. A second
// Cancel ends the run at once: the window never waits for the copy's
// thread, whose end (the temporary names still there kept on record) is
// taken in when it comes. A folder has no connection to test.
class FolderRoad final : public UploadRoad {
public:
    explicit FolderRoad(UploadPanel& panel);
    // A copy under way stops part way (within a block of the file it
    // copies); nothing more is recorded (the next export takes away what
    // it left).
    ~FolderRoad() override;

    // Copies the change set of the request's generated folder into its folder.
    void send(const PublishRequest& request, const ChangeSet& changes) override;
    bool canTest() const override { return false; }
    void test(const PublishRequest& request) override;

    // How much one part of the copy does at most, so that Cancel and the
    // progress never wait long for it; the first parts do less (one step,
    // then twice as many each part: partSize), so that the bar moves and
    // Cancel stops the copy from its first files on.
    static constexpr int filesPerPart = 64;
    static constexpr int millisecondsPerPart = 100;
    static int partSize(int part);

private:
    class Steps;
    struct Copying;
    // The copy begins, once the folder shows the run's new id.
    void startCopy();
    // Hands the next part of the copy to a thread of its own.
    void copyNextPart();
    // A part's outcome, back on the event loop.
    void partCopied(quint64 run, FolderCopy::Outcome part);
    void joinPart();
    // The files told to the run as about to go that the copy never reached
    // (a Cancel stopped it first): their names hold what they held.
    void leaveUnreached();
    // The copy of the current and of the ended run stop part way.
    void stopCopies();
    // The ended run's copy, stopped, ends: its thread (within a block of a
    // file) and the temporary names it left on record.
    void finishEnded();

    // --- The run's end and Cancel (UploadRoad) -------------------------------------
    void runStopped() override;
    void published() override;
    QString resultAddress() const override;
    // Cancel stops the part under way part way; a part not begun does not begin.
    void stopStarting() override;
    int answersAwaited() const override { return _part.joinable() ? 1 : 0; }
    int cancelWaitMilliseconds() const override { return 0; }

    std::unique_ptr<Copying> _copying;
    // The copy of the run that ended last, and whether its end waits for
    // its part's thread.
    std::unique_ptr<Copying> _ended;
    bool _endPending = false;
    std::thread _part;
    // Counts the runs, so that a part of an ended run is told from the current one.
    quint64 _runs = 0;
    // The parts of the copy handed out so far.
    int _parts = 0;
    // The end of the steps told to the run as about to go.
    qsizetype _toldUpTo = 0;
    // The folder the last run went to, for its result.
    QString _folder;
};
