#pragma once

#include "publish/PublishDestination.h"

#include <QString>

#include <functional>

class DocumentBase;
struct ChangeSet;

namespace lq {

// Publishes to a local folder: copies the change set's additions from the
// source folder into the destination folder and deletes its removals there,
// then stores the current tree as the published one (the folder road opens
// the exported site afterwards).
// The record of the last publication stands only when the folder's mark
// shows its id (PublicationMark): otherwise every file is copied, none is
// removed, and *unconfirmed tells why. With nothing to copy or remove the
// folder is left as it is, mark and all. Before the first change the
// folder's mark takes a fresh id, read back before anything else is done;
// `settled` is called then, with the change set that goes. A folder error
// stores nothing; files that could not be copied are left out of the
// stored tree, so the next export copies them again. Answers "" on
// success, else the error text (also written to the log).
// The records (the stored tree and the copies' temporary names) are those of
// the destination named by identity (the temporary names': the folder
// itself when it is empty).
QString exportChangesToFolder(DocumentBase* document, ChangeSet& changes, const QString& source, const QString& destination,
    const PublishDestination& identity, QString* unconfirmed = nullptr, const std::function<void()>& settled = {});

} // namespace lq
