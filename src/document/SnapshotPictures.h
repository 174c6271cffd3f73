#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace lq {
class ConfinedFolder;
}

// The pictures that the snapshots in a site's "revert" use (a revert brings
// back a site whose photos use them). Each snapshot's site and theme text is
// read from its archive by the program itself, within the bound on document
// files (lq::readZipMember: a member that would unpack past it is refused,
// named, before memory grows), and read by the element reader as a revert
// reads it; a picture counts as used by the number its photo holds. The
// snapshots are read on threads of their own, a snapshot a core, each with
// a registry of its own and no services, so the work holds no element of
// the open site and may run beside the window; what they log is handed
// back.
class SnapshotPictures {
public:
    struct Outcome {
        // The names ("image<N>.jpg"); nothing when a snapshot cannot be
        // read, since a picture only it names could not be told.
        std::optional<QSet<QString>> names;
        // Which snapshot could not be read, and why.
        QString why;
        // What reading them logged, for the caller to log on its thread.
        QStringList logged;
    };

    // Every snapshot of the folder's "revert", the calling thread waiting
    // for the threads that read them.
    static Outcome of(const lq::ConfinedFolder& folder);
    // The one snapshot of "revert", read on the calling thread.
    static Outcome ofSnapshot(const lq::ConfinedFolder& folder, const QString& entry);
};
