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
// with why. Once every file is there, the exported index.html opens in the
// browser (an alert says why when it cannot). Cancel stops the copy after
// the part under way: the record holds what arrived, and the line says so.
// A folder has no connection to test.
class FolderRoad final : public UploadRoad {
public:
    explicit FolderRoad(UploadPanel& panel);
    // A copy under way ends with the part it is doing; nothing more is
    // recorded (the next export takes away what it left).
    ~FolderRoad() override;

    // Copies the change set of the request's generated folder into its folder.
    void send(const PublishRequest& request, const ChangeSet& changes) override;
    bool canTest() const override { return false; }
    void test(const PublishRequest& request) override;
    // While the copy runs: it stops after the part under way, and the run
    // ends cancelled. After a copy that failed (Close): the panel goes.
    void cancel() override;

    // How much one part of the copy does at most, so that Cancel and the
    // progress never wait long for it.
    static constexpr int filesPerPart = 64;
    static constexpr int millisecondsPerPart = 100;

private:
    class Steps;
    struct Copying;
    // The copy begins, once the folder shows the run's new id.
    void startCopy();
    // Hands the next part of the copy to a thread of its own.
    void copyNextPart();
    // A part's outcome, back on the event loop.
    void partCopied(quint64 run, FolderCopy::Outcome part);
    // Stores the record and tells how the run ended.
    void finish(bool stopped);
    void finishCancelled();
    void finishWithFailures(const QString& error);
    void joinPart();

    std::unique_ptr<Copying> _copying;
    std::thread _part;
    // Counts the runs, so that a part of an ended run is told from the current one.
    quint64 _runs = 0;
};
