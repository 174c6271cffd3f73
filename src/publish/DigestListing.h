#pragma once

#include "model/core/DocumentBase.h"
#include "platform/ConfinedFolder.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class XmlD;

namespace lq {

// The digest tree of the folder at the name below the root ("homepage"; ""
// for the root itself) and all its subfolders, listed with the "xmldir"
// tool, one run per folder, depth first, each folder opened through the
// gateway and the tool working in it by its descriptor: a link on the way
// or in the folder is never followed, and nothing it leads to is listed.
// Nothing when a folder cannot be opened, the tool cannot be started or its
// output is no folder; the reason then goes to the log file and, when
// asked, to *error. Files the tool could not take (unreadable, a name that
// is no text) are the root's listing failures, with their paths below the
// folder.
std::shared_ptr<XmlD> createXmlD(const ConfinedFolder& root, const QString& name, QString* error = nullptr);
// The same for the folder at the path (ending with "/"), a folder of the
// program's own choosing: only the path up to it is looked up by name.
std::shared_ptr<XmlD> createXmlD(const QString& folderPath, QString* error = nullptr);

// What a listing that remembers its digests did: the files it listed and
// how many of them it read.
struct ListingReport {
    int files = 0;
    int digested = 0;
};

// The same tree as createXmlD gives for a folder of plain files and
// folders (the folder at the name below the root, "" for the root itself),
// listed in this process: a file whose state on disk (size, times, inode,
// device) is the one the cache (the file at cacheName below cacheFolder)
// remembers for it is not read again; the others are read, on every core,
// and the cache file is written anew. A file is remembered only when its
// times are older than the start of the listing by more than the file
// system's time steps, so that a change made in the same time step as the
// listing's own reading can never hide; a link is no plain file or folder
// and is left out, never followed. Everything is reached through the
// gateways. A folder or file that cannot be read gives nothing at all, as
// does a missing folder; the reason goes to the log file and, when asked,
// to *error.
std::shared_ptr<XmlD> createXmlDWithCache(const ConfinedFolder& root, const QString& name, ConfinedFolder& cacheFolder,
    const QString& cacheName, QString* error = nullptr, ListingReport* report = nullptr);
// createXmlDWithCache in two parts: the reading (the walk, and the digests
// of the files whose state moved, which holds no element and may run on any
// thread, its log lines going to that thread's log), then, on the thread
// that asks for the tree, the tree made of it and the digests kept in the
// cache file. The folders must live until the tree is made.
// `rewritten`: files (paths below the listed folder) the caller wrote anew
// since the cache's listing, such as a build's outputs: their states are
// not the cache's, so each is read without a look at its state first, and
// its reading looks at it once, on the descriptor it reads (a file changed
// or removed by then is read or left out as it is then).
// `built`: the states a build holds the files of the listed folder to be
// in (paths below it), not having looked at them since it last wrote or
// listed them, and when the build began (`lookedAt`, on the file system's
// clock). A file found in another state whose change time is older than
// that beginning by more than the file system's time steps was changed
// before the build began, by someone else: the build took it for its own
// and would have written another one. It is named among the reading's
// changed files (changedBeforeBuild), and the reading is for the caller to
// drop. A file changed since the build began is listed as it is then.
struct BuiltStates {
    QHash<QString, ConfinedFolder::Status> files;
    qint64 lookedAt = 0;
};
// `written`: of the files written anew, those whose bytes the build wrote
// itself, each with the MD5 digest of the bytes written and the state the
// file had once the build was in place (paths below the listed folder): a
// file the reading's look finds in that very state holds those bytes and
// is not read; in any other state it is read as any file written anew.
struct WrittenDigest {
    QString md5;
    QString sha256;
    ConfinedFolder::Status state;
};
struct DigestReading {
    virtual ~DigestReading() = default;
};
std::shared_ptr<DigestReading> readWithCache(const ConfinedFolder& root, const QString& name, ConfinedFolder& cacheFolder,
    const QString& cacheName, const QSet<QString>& rewritten = {}, const std::optional<BuiltStates>& built = std::nullopt,
    const QHash<QString, WrittenDigest>& written = {});
// The files the reading found changed before the build began (see BuiltStates), by their paths below the listed folder.
QStringList changedBeforeBuild(const DigestReading& reading);
std::shared_ptr<XmlD> treeOfReading(DigestReading& reading, QString* error = nullptr, ListingReport* report = nullptr);
// The same for a folder and a cache file at paths of the program's own
// choosing, each opened as a root of its own.
std::shared_ptr<XmlD> createXmlDWithCache(const QString& folderPath, const QString& cacheFile, QString* error = nullptr,
    ListingReport* report = nullptr);

// The files right inside the tree's folder with their digests, in listing
// order; nothing without a tree.
QList<FileDigest> fileDigests(const XmlD* tree);

} // namespace lq
