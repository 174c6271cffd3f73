// The one way to the files below a site or a destination: no name, link,
// pipe or swap made while it works leads any of its operations outside its
// folder, a refusal names the entry and why, and trees are removed and
// copied without following the links in them.
#include "platform/ConfinedFolder.h"
#include "platform/Process.h"
#include "support/LoopFilesystem.h"
#include "support/OutsideTree.h"
#include "support/Printers.h"
#include "support/SmallFilesystem.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <tuple>

using lq::ConfinedFolder;

namespace {

// Fixture for the gateway tests: each test gets a fresh temporary folder `work`, with an outside
// tree in `work/outside` and roots made beside it, so links in a root can point out of it and
// every test can check that nothing outside changed.
class ConfinedFolderTest : public ::testing::Test {
protected:
    // Every path below is taken inside `work`, so nothing can run without a temporary folder.
    void SetUp() override { ASSERT_TRUE(work.isValid()); }

    // A new root holding "real/a.txt", a link "outlink" to the folder
    // outside, a link "lastlink" to its secret, a dangling link "dangling"
    // and a pipe "fifo".
    std::shared_ptr<ConfinedFolder> makeRoot(const QString& name)
    {
        // The root lies beside `outside` in the same temporary folder. This lets the link rows
        // test escape by a relative "../outside" and lets a hard link reach the outside secret on
        // the same file system.
        const QString root = work.filePath(name);
        writeAll(root + QStringLiteral("/real/a.txt"), "inside");
        link(outside.path(), root + QStringLiteral("/outlink"));
        link(outside.filePath(QStringLiteral("secret.txt")), root + QStringLiteral("/lastlink"));
        link(work.filePath(QStringLiteral("nowhere")), root + QStringLiteral("/dangling"));
        // EXPECT, not ASSERT, because a fatal assertion only compiles in a function returning
        // void. A failed pipe shows as a failure, and the root is still opened.
        EXPECT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/fifo")).constData(), 0644), 0);
        QString why;
        // open may return null, with `why` telling the cause. Callers check the returned pointer
        // before using it.
        auto folder = ConfinedFolder::open(root, &why);
        EXPECT_NE(folder, nullptr) << why.toStdString();
        return folder;
    }

    // On Unix, QFile::link makes a symbolic link, and its target need not exist, which "dangling"
    // relies on.
    static void link(const QString& target, const QString& at)
    {
        ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
    }

    static bool isLink(const QString& path)
    {
        // lstat does not follow a final link, so a dangling link still counts as a link here,
        // where QFileInfo::exists would report it missing.
        struct stat status {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
    }

    QTemporaryDir work;
    OutsideTree outside { work.filePath(QStringLiteral("outside")) };
};

// Each row runs one operation on a root of its own and checks the outcome, the refusal text, the
// time taken, the outside tree and the root's own file.
TEST_F(ConfinedFolderTest, NoNameOrLinkLeadsAnOperationOutside)
{
    using Operation = std::function<bool(ConfinedFolder&, QString*)>;
    struct Case {
        const char* what;
        Operation operation;
        bool succeeds;
        // Only a substring is checked, so the refusal may say more than this.
        const char* reason; // a part of the refusal
    };
    // An absolute name is refused whatever it points at, here at a file that really exists
    // outside.
    const QString absoluteSecret = outside.filePath(QStringLiteral("secret.txt"));
    const QString privateCopy = work.filePath(QStringLiteral("private-copy"));
    // A bound of -1 reads without a limit, as the read test below shows.
    const auto read = [](const QString& name) {
        return [name](ConfinedFolder& folder, QString* why) { return folder.readFile(name, -1, why).has_value(); };
    };
    const auto write = [](const QString& name) {
        return [name](ConfinedFolder& folder, QString* why) { return folder.writeFileAtomically(name, "written", why); };
    };
    // Rows that succeed act on the name inside the root: a link or a second hard link is replaced
    // or removed, and what it pointed at stays as it was, which the check on the outside tree
    // confirms.
    const Case cases[] = {
        { "reading through \"..\"", read(QStringLiteral("../outside/secret.txt")), false, "\"..\", which is never followed" },
        { "reading a \"..\" deeper down", read(QStringLiteral("real/../../outside/secret.txt")), false, "\"..\"" },
        { "reading an absolute name", read(absoluteSecret), false, "absolute" },
        { "reading with an empty part", read(QStringLiteral("real//a.txt")), false, "empty part" },
        { "reading through a linked folder", read(QStringLiteral("outlink/secret.txt")), false, "outlink is a link, which is never followed" },
        { "reading a link", read(QStringLiteral("lastlink")), false, "lastlink is a link" },
        { "reading a dangling link", read(QStringLiteral("dangling")), false, "dangling is a link" },
        { "reading a pipe", read(QStringLiteral("fifo")), false, "no plain file" },
        { "writing through a linked folder", write(QStringLiteral("outlink/image1.jpg")), false, "outlink is a link" },
        { "writing through \"..\"", write(QStringLiteral("../outside/image1.jpg")), false, "\"..\"" },
        { "writing over a link replaces the link", write(QStringLiteral("lastlink")), true, "" },
        { "writing a new file at a dangling link",
            [](ConfinedFolder& folder, QString* why) { return folder.writeNewFile(QStringLiteral("dangling"), "new", why); }, false, "exists" },
        { "writing a new file through a linked folder",
            [](ConfinedFolder& folder, QString* why) { return folder.writeNewFile(QStringLiteral("outlink/new.txt"), "new", why); }, false, "outlink is a link" },
        { "making a folder through a linked folder",
            [](ConfinedFolder& folder, QString* why) { return folder.makeFolder(QStringLiteral("outlink/made"), why); }, false, "outlink is a link" },
        { "making a folder where a link is",
            [](ConfinedFolder& folder, QString* why) { return folder.makeFolder(QStringLiteral("lastlink"), why); }, false, "lastlink is a link" },
        { "making a folder below a dangling link",
            [](ConfinedFolder& folder, QString* why) { return folder.makeFolder(QStringLiteral("dangling/x"), why); }, false, "dangling is a link" },
        { "renaming out of a linked folder",
            [](ConfinedFolder& folder, QString* why) {
                // The source lies outside through the link, so a rename that followed it would
                // pull an outside file in.
                return folder.rename(QStringLiteral("outlink/image1.jpg"), QStringLiteral("real/taken.jpg"), ConfinedFolder::Replace::Never, why);
            },
            false, "outlink is a link" },
        { "renaming into a linked folder",
            [](ConfinedFolder& folder, QString* why) {
                // Replace::Always would overwrite whatever the link leads to, so the refusal must
                // come from the path, not from a clash.
                return folder.rename(QStringLiteral("real/a.txt"), QStringLiteral("outlink/image3.jpg"), ConfinedFolder::Replace::Always, why);
            },
            false, "outlink is a link" },
        { "renaming to \"..\"",
            [](ConfinedFolder& folder, QString* why) {
                return folder.rename(QStringLiteral("real/a.txt"), QStringLiteral("../outside/a.txt"), ConfinedFolder::Replace::Never, why);
            },
            false, "\"..\"" },
        { "removing through a linked folder",
            [](ConfinedFolder& folder, QString* why) { return folder.remove(QStringLiteral("outlink/image2.jpg"), why); }, false, "outlink is a link" },
        { "removing a linked folder removes the link",
            [](ConfinedFolder& folder, QString* why) { return folder.remove(QStringLiteral("outlink"), why); }, true, "" },
        { "removing \"..\"", [](ConfinedFolder& folder, QString* why) { return folder.remove(QStringLiteral(".."), why); }, false, "\"..\"" },
        { "removing the folder itself", [](ConfinedFolder& folder, QString* why) { return folder.remove(QString(), why); }, false, "the folder itself" },
        { "a mode through a link",
            [](ConfinedFolder& folder, QString* why) { return folder.setMode(QStringLiteral("lastlink"), 0666, why); }, false, "lastlink is a link" },
        { "a mode on a linked folder",
            [](ConfinedFolder& folder, QString* why) { return folder.setMode(QStringLiteral("outlink"), 0777, why); }, false, "outlink is a link" },
        { "a mode below a linked folder",
            [](ConfinedFolder& folder, QString* why) { return folder.setMode(QStringLiteral("outlink/inner"), 0777, why); }, false, "outlink is a link" },
        { "listing a linked folder",
            [](ConfinedFolder& folder, QString* why) { return folder.list(QStringLiteral("outlink"), why).has_value(); }, false, "outlink is a link" },
        { "copying from a linked folder",
            [](ConfinedFolder& folder, QString* why) { return folder.copyTo(QStringLiteral("outlink/secret.txt"), folder, QStringLiteral("real/copy"), why); },
            false, "outlink is a link" },
        { "copying into a linked folder",
            [](ConfinedFolder& folder, QString* why) { return folder.copyTo(QStringLiteral("real/a.txt"), folder, QStringLiteral("outlink/copy.txt"), why); },
            false, "outlink is a link" },
        { "copying a link out",
            [&](ConfinedFolder& folder, QString* why) { return folder.copyOut(QStringLiteral("lastlink/x"), privateCopy, why); }, false, "lastlink is a link" },
        { "opening a linked folder as a root",
            [](ConfinedFolder& folder, QString* why) { return folder.folder(QStringLiteral("outlink"), why) != nullptr; }, false, "outlink is a link" },
        { "syncing a linked folder",
            [](ConfinedFolder& folder, QString* why) { return folder.sync(QStringLiteral("outlink"), why); }, false, "outlink is a link" },
        // "hardlink" is a second name of the outside secret.
        { "a mode on a file with another link",
            [](ConfinedFolder& folder, QString* why) { return folder.setMode(QStringLiteral("hardlink"), 0666, why); }, false,
            "hardlink: it has another link, which is never written through" },
        { "a mode on a pipe",
            [](ConfinedFolder& folder, QString* why) { return folder.setMode(QStringLiteral("fifo"), 0666, why); }, false, "neither a file nor a folder" },
        { "writing over a file with another link replaces the name",
            [](ConfinedFolder& folder, QString* why) { return folder.writeFileAtomically(QStringLiteral("hardlink"), "written", why, { .ownerOnly = true }); },
            true, "" },
        { "writing a new file where a file with another link is",
            [](ConfinedFolder& folder, QString* why) { return folder.writeNewFile(QStringLiteral("hardlink"), "new", why); }, false, "exists" },
        { "copying over a file with another link",
            [](ConfinedFolder& folder, QString* why) { return folder.copyTo(QStringLiteral("real/a.txt"), folder, QStringLiteral("hardlink"), why); },
            false, "exists" },
        { "removing a file with another link removes the name",
            [](ConfinedFolder& folder, QString* why) { return folder.remove(QStringLiteral("hardlink"), why); }, true, "" },
    };
    // Each row gets a fresh "siteN". A row that succeeds, such as removing "outlink", would
    // otherwise change the root the later rows see.
    int number = 0;
    for (const Case& row : cases) {
        const std::shared_ptr<ConfinedFolder> folder = makeRoot(QStringLiteral("site%1").arg(++number));
        ASSERT_NE(folder, nullptr);
        // makeRoot makes no hard link, so one is added to each root here, as a second name of the
        // outside secret. Every "hardlink" row relies on it, and it works because both live under
        // the one temporary folder.
        ASSERT_EQ(::link(QFile::encodeName(outside.filePath(QStringLiteral("secret.txt"))).constData(),
                      QFile::encodeName(folder->pathOf(QStringLiteral("hardlink"))).constData()),
            0);
        QString why;
        // Opening a pipe for reading blocks until a writer comes. An operation that opened "fifo"
        // would hang, and the one-second limit catches that.
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(row.operation(*folder, &why), row.succeeds) << row.what << ": " << why.toStdString();
        EXPECT_LT(clock.elapsed(), 1000) << row.what << ": nothing waits";
        if (!row.succeeds) {
            EXPECT_TRUE(why.contains(QString::fromUtf8(row.reason))) << row.what << ": " << why.toStdString();
            // Every refusal begins with "cannot ", whichever operation made it.
            EXPECT_TRUE(why.startsWith(QStringLiteral("cannot "))) << row.what << ": " << why.toStdString();
        }
        // Refused or not, no row may touch the outside tree or the root's own "real/a.txt".
        EXPECT_TRUE(outside.isUnchanged()) << row.what;
        EXPECT_EQ(readAll(folder->pathOf(QStringLiteral("real/a.txt"))), "inside") << row.what;
    }
}

// A tree holds files, a folder, links to outside, a dangling link and a pipe. Listing, copying out
// and in, and removing it must treat the links as entries, never as ways in.
TEST_F(ConfinedFolderTest, TreesAreRemovedAndCopiedWithoutFollowingTheirLinks)
{
    const std::shared_ptr<ConfinedFolder> folder = makeRoot(QStringLiteral("site"));
    const QString tree = folder->pathOf(QStringLiteral("tree"));
    writeAll(tree + QStringLiteral("/one.txt"), "one");
    writeAll(tree + QStringLiteral("/sub/two.txt"), "two");
    ::chmod(QFile::encodeName(tree + QStringLiteral("/sub/two.txt")).constData(), 0600);
    link(outside.path(), tree + QStringLiteral("/sub/out"));
    link(outside.filePath(QStringLiteral("secret.txt")), tree + QStringLiteral("/secret"));
    link(work.filePath(QStringLiteral("nowhere")), tree + QStringLiteral("/dangling"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree + QStringLiteral("/sub/fifo")).constData(), 0644), 0);

    // A listing shows the links as links and never enters them.
    QString why;
    // The third argument lists recursively, with names relative to "tree" such as "sub/fifo".
    const auto listed = folder->list(QStringLiteral("tree"), &why, true);
    ASSERT_TRUE(listed) << why.toStdString();
    QStringList names;
    for (const ConfinedFolder::Entry& entry : *listed) {
        names << entry.name + (entry.kind == ConfinedFolder::Kind::Link ? QStringLiteral(" (link)") : QString());
        // Each with the status the entry has on its own.
        const ConfinedFolder::Status status = folder->status(QStringLiteral("tree/") + entry.name);
        EXPECT_EQ(entry.status.kind, entry.kind) << entry.name.toStdString();
        EXPECT_EQ(std::tuple(entry.status.inode, entry.status.size, entry.status.mode, entry.status.changedNanoseconds),
            std::tuple(status.inode, status.size, status.mode, status.changedNanoseconds)) << entry.name.toStdString();
    }
    // The names come sorted, so "dangling (link)" precedes "one.txt". The pipe is listed as
    // itself, and "sub/out" as a link, never entered.
    EXPECT_EQ(names, QStringList({ QStringLiteral("dangling (link)"), QStringLiteral("one.txt"), QStringLiteral("secret (link)"),
                         QStringLiteral("sub"), QStringLiteral("sub/fifo"), QStringLiteral("sub/out (link)"), QStringLiteral("sub/two.txt") }));

    // A copy takes the files and folders with their modes, and leaves the links and the pipe out.
    ASSERT_TRUE(folder->copyTo(QStringLiteral("tree"), *folder, QStringLiteral("copy"), &why)) << why.toStdString();
    // Only the two files and the folder are copied. The three links and the pipe are left out.
    EXPECT_EQ(folder->names(QStringLiteral("copy"), true), QStringList({ QStringLiteral("one.txt"), QStringLiteral("sub"), QStringLiteral("sub/two.txt") }));
    EXPECT_EQ(readAll(folder->pathOf(QStringLiteral("copy/sub/two.txt"))), "two");
    EXPECT_EQ(unixMode(folder->pathOf(QStringLiteral("copy/sub/two.txt"))), 0600);
    // Nothing is copied over what is there.
    EXPECT_FALSE(folder->copyTo(QStringLiteral("tree"), *folder, QStringLiteral("copy"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("File exists"))) << why.toStdString();
    // Out to a private folder, and in again from one.
    const QString spare = work.filePath(QStringLiteral("spare"));
    // The target is a plain path outside the root. Through lstat, "secret" is no link there, and
    // "sub/out" is missing.
    ASSERT_TRUE(folder->copyOut(QStringLiteral("tree"), spare, &why)) << why.toStdString();
    EXPECT_FALSE(isLink(spare + QStringLiteral("/secret")));
    EXPECT_FALSE(QFileInfo::exists(spare + QStringLiteral("/sub/out")));
    // Copied back in from that plain folder, the tree has the same names as the copy made inside.
    ASSERT_TRUE(folder->copyIn(spare, QStringLiteral("back"), &why)) << why.toStdString();
    EXPECT_EQ(folder->names(QStringLiteral("back"), true), folder->names(QStringLiteral("copy"), true));

    // A removal removes the links and never what they point at.
    ASSERT_TRUE(folder->remove(QStringLiteral("tree"), &why)) << why.toStdString();
    EXPECT_FALSE(folder->exists(QStringLiteral("tree")));
    // Removing a name that is already gone reports success.
    EXPECT_TRUE(folder->remove(QStringLiteral("tree"), &why)) << "nothing there counts as removed";
    EXPECT_TRUE(outside.isUnchanged());
}

// Folders and files are made, replaced, renamed and synced, and each write leaves either the old
// file or the new one, with no stray entry.
TEST_F(ConfinedFolderTest, AWriteReplacesItsFileWholeOrLeavesItAsItWas)
{
    const std::shared_ptr<ConfinedFolder> folder = makeRoot(QStringLiteral("site"));
    QString why;
    ASSERT_TRUE(folder->makeFolder(QStringLiteral("a/b/c"), &why)) << why.toStdString();
    // makeFolder accepts an existing folder. makeNewFolder refuses one and sets `taken`, so a
    // caller can tell a clash from another failure.
    ASSERT_TRUE(folder->makeFolder(QStringLiteral("a/b/c"), &why)) << "a folder there counts as made";
    bool taken = false;
    EXPECT_FALSE(folder->makeNewFolder(QStringLiteral("a/b"), &why, &taken)) << "a new folder is new";
    EXPECT_TRUE(taken);
    ASSERT_TRUE(folder->writeNewFile(QStringLiteral("a/b/c/page.html"), "first", &why)) << why.toStdString();
    bool existed = false;
    // writeNewFile never overwrites. `existed` tells that the refusal came from the file already
    // there.
    EXPECT_FALSE(folder->writeNewFile(QStringLiteral("a/b/c/page.html"), "second", &why, &existed));
    EXPECT_TRUE(existed);
    ASSERT_TRUE(folder->setMode(QStringLiteral("a/b/c/page.html"), 0640, &why)) << why.toStdString();
    ASSERT_TRUE(folder->writeFileAtomically(QStringLiteral("a/b/c/page.html"), "replaced", &why)) << why.toStdString();
    EXPECT_EQ(readAll(folder->pathOf(QStringLiteral("a/b/c/page.html"))), "replaced");
    // The 0640 set just before survives an atomic replace, so the new file takes over the old
    // file's mode.
    EXPECT_EQ(unixMode(folder->pathOf(QStringLiteral("a/b/c/page.html"))), 0640) << "a replaced file keeps its mode";
    // ownerOnly forces 0600 in place of the kept 0640.
    ASSERT_TRUE(folder->writeFileAtomically(QStringLiteral("a/b/c/page.html"), "private", &why, { .ownerOnly = true, .durable = true }));
    EXPECT_EQ(unixMode(folder->pathOf(QStringLiteral("a/b/c/page.html"))), 0600);
    // A folder is never replaced by a file.
    EXPECT_FALSE(folder->writeFileAtomically(QStringLiteral("a/b"), "file", &why));
    EXPECT_TRUE(why.contains(QStringLiteral("Is a directory"))) << why.toStdString();
    EXPECT_TRUE(folder->isFolder(QStringLiteral("a/b")));
    // Renames: never over what is there unless asked; an exchange trades places.
    ASSERT_TRUE(folder->writeNewFile(QStringLiteral("a/other.html"), "other", &why));
    // Replace::Never fails because "page.html" exists. Exchange then swaps the two, so "page.html"
    // holds "other" and "other.html" holds "private", the last text written.
    EXPECT_FALSE(folder->rename(QStringLiteral("a/other.html"), QStringLiteral("a/b/c/page.html"), ConfinedFolder::Replace::Never, &why));
    ASSERT_TRUE(folder->rename(QStringLiteral("a/other.html"), QStringLiteral("a/b/c/page.html"), ConfinedFolder::Replace::Exchange, &why));
    EXPECT_EQ(readAll(folder->pathOf(QStringLiteral("a/b/c/page.html"))), "other");
    EXPECT_EQ(readAll(folder->pathOf(QStringLiteral("a/other.html"))), "private");
    // An empty name syncs the root itself.
    EXPECT_TRUE(folder->sync(QStringLiteral("a/other.html"), &why)) << why.toStdString();
    EXPECT_TRUE(folder->sync(QString(), &why)) << why.toStdString();
    // A tree's files are each offered to the caller, who picks those to force.
    QMap<QString, qint64> offered;
    // The callback is offered each file below "a", with a name relative to "a" and its status. It
    // returns true only for the files to force.
    EXPECT_TRUE(folder->sync(QStringLiteral("a"), [&](const QString& name, const ConfinedFolder::Status& status) {
        offered.insert(name, status.size);
        return name == QStringLiteral("other.html");
    }, &why)) << why.toStdString();
    // Sizes follow the exchange: "other" is 5 bytes in page.html, and "private" is 7 in
    // other.html. The folders "b" and "b/c" are not offered.
    EXPECT_EQ(offered, (QMap<QString, qint64> { { QStringLiteral("b/c/page.html"), 5 }, { QStringLiteral("other.html"), 7 } }));
    // Only the written entries are there: no temporary file is left.
    EXPECT_EQ(folder->names(QStringLiteral("a"), true),
        QStringList({ QStringLiteral("b"), QStringLiteral("b/c"), QStringLiteral("b/c/page.html"), QStringLiteral("other.html") }));
}

// On a 512 KiB file system filled to leave 16 KiB, a 64 KiB write cannot fit. Each kind of write
// must fail and leave the folder as it was.
TEST_F(ConfinedFolderTest, AFullDiskFailsTheWriteAndKeepsTheOldFile)
{
    SmallFilesystem disk(512 * 1024);
    LQ_REQUIRE_MOUNTED(disk);
    QString why;
    const auto folder = ConfinedFolder::open(disk.path(), &why);
    ASSERT_NE(folder, nullptr) << why.toStdString();
    ASSERT_TRUE(folder->makeFolder(QStringLiteral("pictures"), &why));
    ASSERT_TRUE(folder->writeFileAtomically(QStringLiteral("pictures/image1.jpg"), "the old picture", &why));
    disk.fillLeaving(16 * 1024);
    EXPECT_FALSE(folder->writeFileAtomically(QStringLiteral("pictures/image1.jpg"), QByteArray(64 * 1024, 'x'), &why));
    // The reason names the file, relative to the root, followed by the system's text for a full
    // device.
    EXPECT_TRUE(why.contains(QStringLiteral("pictures/image1.jpg: No space left on device"))) << why.toStdString();
    EXPECT_EQ(readAll(disk.filePath(QStringLiteral("pictures/image1.jpg"))), "the old picture");
    EXPECT_FALSE(folder->writeNewFile(QStringLiteral("pictures/image2.jpg"), QByteArray(64 * 1024, 'x'), &why));
    EXPECT_FALSE(folder->copyIn(disk.filePath(QStringLiteral(".filler")), QStringLiteral("pictures/filler"), &why));
    // Neither the failed new file nor the failed copy left an entry: "pictures" still holds only
    // image1.jpg.
    EXPECT_EQ(folder->names(QStringLiteral("pictures")), QStringList { QStringLiteral("image1.jpg") });
}

TEST_F(ConfinedFolderTest, FilesThatFailOnTheirWayToTheDiskFailTheirSync)
{
    // The files are written after the watch is set, on a file system whose
    // disk is full below it: each write succeeds, its writing to the disk
    // fails. A few files are forced one by one, and the failure names the
    // first that failed; many are forced with their whole file system in
    // one call, and the failure is told for the tree. With room on the
    // disk, both go through.
    struct Case {
        // The rows differ only in file count and in room on the disk, which selects the one-by-one
        // path or the whole-file-system path.
        const char* what;
        int files;
        bool room;
        // A null `told` means the sync must succeed. "page" means the reason starts with the
        // failing file's name. An empty string means it must not, since the failure is told for
        // the tree.
        const char* told; // in the failure, after "cannot write <root>/pages to the disk: "
    };
    const Case cases[] = {
        { "a few files", 4, false, "page" },
        { "many files", ConfinedFolder::filesForcedOneByOne + 8, false, "" },
        { "a few files with room", 4, true, nullptr },
        { "many files with room", ConfinedFolder::filesForcedOneByOne + 8, true, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new 64 MiB file system for each row, so no row's full disk reaches the next.
        LoopFilesystem disk(64 * 1024 * 1024);
        LQ_REQUIRE_MOUNTED(disk);
        QString why;
        const auto folder = ConfinedFolder::open(disk.path(), &why);
        ASSERT_NE(folder, nullptr) << why.toStdString();
        ASSERT_TRUE(folder->makeFolder(QStringLiteral("pages"), &why)) << why.toStdString();
        // Synced while there is still room, so "pages" itself is on the disk before it fills.
        ASSERT_TRUE(folder->sync(QString(), &why)) << why.toStdString();
        // Only the rows without room fill the disk below, leaving 64 KiB.
        if (!c.room)
            disk.diskFullLeaving(64 * 1024);
        // The watch is set before any write, so the sync below can tell of failures in writes made
        // since.
        const ConfinedFolder::WriteWatch watch = folder->watchWrites(QString(), &why);
        ASSERT_TRUE(watch.isSet()) << why.toStdString();
        // Each write of 64 KiB succeeds at once. The failure shows only when the data go to the
        // disk.
        for (int i = 0; i < c.files; ++i)
            ASSERT_TRUE(folder->writeNewFile(QStringLiteral("pages/page%1.html").arg(i), QByteArray(64 * 1024, char('a' + i % 26)), &why))
                << why.toStdString();
        QList<ConfinedFolder::Entry> listed;
        // No selector is given, so the whole tree is forced. `listed` receives the entries of the
        // walk.
        const bool synced = folder->sync(QStringLiteral("pages"), {}, watch, &why, &listed);
        if (!c.told) {
            EXPECT_TRUE(synced) << why.toStdString();
            // The walk that forced the tree listed it as a listing does.
            QMap<QString, ino_t> walked;
            for (const ConfinedFolder::Entry& entry : listed)
                walked.insert(entry.name, entry.status.inode);
            QMap<QString, ino_t> expected;
            for (const ConfinedFolder::Entry& entry : folder->list(QStringLiteral("pages"), nullptr, true).value_or(QList<ConfinedFolder::Entry>()))
                expected.insert(entry.name, entry.status.inode);
            EXPECT_EQ(listed.size(), c.files);
            EXPECT_EQ(walked, expected);
            continue;
        }
        EXPECT_FALSE(synced);
        // Every failure begins with this heading, which names the synced folder in full.
        const QString heading = QStringLiteral("cannot write ") + folder->pathOf(QStringLiteral("pages")) + QStringLiteral(" to the disk: ");
        ASSERT_TRUE(why.startsWith(heading)) << why.toStdString();
        const QString reason = why.mid(heading.size());
        // With told "page", `*c.told != 0` is true, so the reason must begin with a file name.
        // With told "", it is false, so the reason must not.
        EXPECT_EQ(reason.startsWith(QStringLiteral("page")), *c.told != 0) << why.toStdString();
        // Either of two system texts is accepted: an input/output error or a full device.
        EXPECT_TRUE(reason.contains(QStringLiteral("Input/output error")) || reason.contains(QStringLiteral("No space left on device")))
            << why.toStdString();
    }
}

// renameat2 with RENAME_EXCHANGE trades the names "work" and "swap" in one step, so at any moment
// "work" is either the real folder or the link outside.
TEST_F(ConfinedFolderTest, AFolderSwappedForALinkMeanwhileLeadsNothingOutside)
{
    // A thread trades the folder "work" for a link to the folder outside
    // and back, as fast as it can, while writes, renames, new folders,
    // copies, modes and removals run into it: each either lands in the
    // real folder or is refused, and the folder outside never changes.
    const std::shared_ptr<ConfinedFolder> folder = makeRoot(QStringLiteral("site"));
    const QString root = folder->path();
    ASSERT_TRUE(QDir().mkdir(root + QStringLiteral("/work")));
    link(outside.path(), root + QStringLiteral("/swap"));
    // Shared with the thread, so both are atomic.
    std::atomic<bool> running { true };
    std::atomic<int> swaps { 0 };
    std::thread swapper([&] {
        const QByteArray work = QFile::encodeName(root + QStringLiteral("/work"));
        const QByteArray swap = QFile::encodeName(root + QStringLiteral("/swap"));
        // The loop tries again until told to stop. Only successful exchanges are counted.
        while (running) {
            if (::renameat2(AT_FDCWD, work.constData(), AT_FDCWD, swap.constData(), RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });
    // Counts rounds whose removal of the moved name reported success. The check after the loop
    // needs at least one.
    int landed = 0;
    // The results of the operations are ignored, since any may be refused while "work" is a link.
    // What is checked is the outside tree.
    for (int round = 0; round < 2000; ++round) {
        // Five names cycled by round. The removal below cycles four of them, so files pile up and
        // are taken again round after round.
        const QString name = QStringLiteral("work/image%1.jpg").arg(round % 5 + 1);
        const QString moved = QStringLiteral("work/moved%1").arg(round);
        folder->writeFileAtomically(name, "written by round " + QByteArray::number(round));
        folder->writeNewFile(QStringLiteral("work/new%1").arg(round), "new");
        folder->rename(name, moved, ConfinedFolder::Replace::Always);
        folder->makeFolder(QStringLiteral("work/folder%1/inner").arg(round));
        // The source is the root's own "real/a.txt", given as a plain path.
        folder->copyIn(work.filePath(QStringLiteral("site/real/a.txt")), QStringLiteral("work/inner/copy%1").arg(round));
        folder->setMode(QStringLiteral("work/inner"), 0777);
        folder->setMode(QStringLiteral("work/secret.txt"), 0666);
        folder->remove(QStringLiteral("work/image%1.jpg").arg(round % 4 + 1));
        folder->remove(QStringLiteral("work/inner"));
        if (folder->remove(moved))
            ++landed;
    }
    // The thread stops and is joined before the checks, so it no longer swaps while they run.
    running = false;
    swapper.join();
    // Fewer than a hundred exchanges would mean the race was hardly tried.
    EXPECT_GT(swaps.load(), 100) << "the folder was swapped while the work ran";
    EXPECT_GT(landed, 0) << "some of the work reached the real folder";
    EXPECT_TRUE(outside.isUnchanged());
}

// A file and a folder opened through the gateway are handed to child processes by descriptor. What
// they read is what was opened, even after the names are changed.
TEST_F(ConfinedFolderTest, ToolsAreHandedWhatTheGatewayOpened)
{
    const std::shared_ptr<ConfinedFolder> folder = makeRoot(QStringLiteral("site"));
    QString why;
    lq::FileDescriptor file = folder->openForReading(QStringLiteral("real/a.txt"), &why);
    ASSERT_TRUE(file.isValid()) << why.toStdString();
    // "real" opened as a root of its own, held by its descriptor from here on.
    const std::shared_ptr<ConfinedFolder> real = folder->folder(QStringLiteral("real"), &why);
    ASSERT_NE(real, nullptr) << why.toStdString();
    // Once opened, the names are swapped: "real" now leads outside.
    const QString root = folder->path();
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("/real"), root + QStringLiteral("/moved")));
    link(outside.path(), root + QStringLiteral("/real"));
    // outside/a.txt gets the secret's bytes. A lookup of "real/a.txt" by name now finds the
    // outside file, whose text is not "inside".
    ASSERT_TRUE(QFile::copy(outside.filePath(QStringLiteral("secret.txt")), outside.filePath(QStringLiteral("a.txt"))));

    lq::ProcessOptions byDescriptor;
    // The child inherits the open descriptor, and procPath names it. cat reads the file opened
    // before the swap.
    byDescriptor.inheritedDescriptors = { file.get() };
    const lq::ProcessResult read = lq::runProcess(QStringLiteral("/bin/cat"), { file.procPath() }, byDescriptor);
    EXPECT_TRUE(read.succeeded()) << read.failureDetail(QStringLiteral("cat")).toStdString();
    EXPECT_EQ(read.output, "inside");
    lq::ProcessOptions inFolder;
    // The child starts in the folder held by `real`, so the relative "a.txt" is the moved folder's
    // file.
    inFolder.workingDescriptor = real->descriptor();
    const lq::ProcessResult there = lq::runProcess(QStringLiteral("/bin/cat"), { QStringLiteral("a.txt") }, inFolder);
    EXPECT_TRUE(there.succeeded()) << there.failureDetail(QStringLiteral("cat")).toStdString();
    EXPECT_EQ(there.output, "inside");

    // A folder opened as a root of its own is a boundary of its own.
    EXPECT_FALSE(real->readFile(QStringLiteral("../lastlink"), -1, &why));
    EXPECT_EQ(real->readFile(QStringLiteral("a.txt"), -1).value_or(QByteArray()), "inside");
    // The outer root looks the name up again, finds "real" is now a link, and refuses.
    EXPECT_FALSE(folder->readFile(QStringLiteral("real/a.txt"), -1, &why)) << "the name is looked up anew, and now it is a link";
    // Names given in full are taken below the root only.
    EXPECT_EQ(folder->nameOf(root + QStringLiteral("/moved/a.txt")), std::optional<QString>(QStringLiteral("moved/a.txt")));
    EXPECT_EQ(folder->nameOf(root), std::optional<QString>(QString()));
    // root + "x/a.txt" is ".../sitex/a.txt": it shares the root's text as a prefix but is not
    // below the root, so it gives no name.
    EXPECT_EQ(folder->nameOf(root + QStringLiteral("x/a.txt")), std::nullopt);
    // "inside" is 6 bytes, over the bound of 3. The read gives nothing and says why.
    EXPECT_EQ(folder->readFile(QStringLiteral("moved/a.txt"), 3, &why), std::nullopt);
    EXPECT_TRUE(why.contains(QStringLiteral("more than"))) << why.toStdString();
}

} // namespace

// A file is read whole, whatever its size against the pieces a read takes
// (empty, around one piece, a photo's megabytes), and a bound refuses a
// file one byte over it while it takes one of exactly its size.
TEST_F(ConfinedFolderTest, AFileIsReadWholeUpToItsBound)
{
    // The root is new for this test. Each case writes a file of its size under "real" and reads it
    // back with its bound.
    const auto root = makeRoot(QStringLiteral("reads"));
    ASSERT_TRUE(root);
    struct Case {
        qsizetype size;
        // -1 means no bound. A bound equal to the size is taken, and one byte over it is refused:
        // 4097 over 4096.
        qint64 bound;
        // Whether the read must succeed.
        bool read;
    };
    const Case cases[] {
        { 0, -1, true },
        { 1, -1, true },
        { 64 * 1024 - 1, -1, true },
        { 64 * 1024, -1, true },
        { 64 * 1024 + 1, -1, true },
        { 3'500'001, -1, true },
        { 4096, 4096, true },
        { 4097, 4096, false },
        { 3'500'001, 3'500'000, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, bound " << c.bound);
        // Every byte is set in the loop below, so the uninitialized start is never read.
        QByteArray bytes(c.size, Qt::Uninitialized);
        for (qsizetype i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
        // Named by size. The two cases of 3'500'001 bytes share a name, and the second overwrites
        // the first with identical bytes.
        const QString name = QStringLiteral("real/sized-%1.bin").arg(c.size);
        writeAll(root->path() + QLatin1Char('/') + name, bytes);
        QString why;
        const std::optional<QByteArray> read = root->readFile(name, c.bound, &why);
        EXPECT_EQ(read.has_value(), c.read) << why.toStdString();
        if (read)
            EXPECT_TRUE(*read == bytes);
        else
            EXPECT_TRUE(why.contains(QStringLiteral("more than the"))) << why.toStdString();
    }
}

// The walk that forces a tree to the disk lists every entry as a listing of
// the whole tree does, but takes the state the caller knows of a plain file
// as it is, without asking again; a state is never taken for a folder or a
// link. Few files go to the disk one by one, many with their file system.
TEST_F(ConfinedFolderTest, AForcedTreeIsListedWithTheStatesTheCallerKnows)
{
    // The fields compared: name, kind, size, both times in nanoseconds and inode. Mode is not
    // among them.
    const auto fields = [](const ConfinedFolder::Entry& entry) {
        return std::make_tuple(entry.name, static_cast<int>(entry.kind), entry.status.size, entry.status.modifiedNanoseconds,
            entry.status.changedNanoseconds, static_cast<quint64>(entry.status.inode));
    };
    // Three files take the one-by-one path. Twice the limit takes the whole-file-system path.
    for (const int files : { 3, 2 * ConfinedFolder::filesForcedOneByOne }) {
        SCOPED_TRACE(files);
        const auto root = makeRoot(QStringLiteral("forced%1").arg(files));
        ASSERT_TRUE(root);
        for (int i = 0; i < files; ++i)
            writeAll(root->path() + QStringLiteral("/tree/a/f%1.txt").arg(i), "some bytes");
        ASSERT_TRUE(QDir().mkpath(root->path() + QStringLiteral("/tree/b")));
        link(outside.path(), root->path() + QStringLiteral("/tree/l"));

        // The real status of a/f0.txt, with its size set to 99999. The file holds "some bytes", 10
        // bytes, so a walk that asked again would report 10, not 99999.
        ConfinedFolder::Status vouched = root->status(QStringLiteral("tree/a/f0.txt"));
        vouched.size = 99999;
        // The callback answers for the folder "b" and the link "l" as well. Their entries must
        // still come from the walk, since a state is taken only for a plain file.
        const QStringList answered { QStringLiteral("a/f0.txt"), QStringLiteral("b"), QStringLiteral("l") };
        const ConfinedFolder::KnownState known = [&](const QString& path) -> std::optional<ConfinedFolder::Status> {
            if (!answered.contains(path))
                return std::nullopt;
            return vouched;
        };
        QList<ConfinedFolder::Entry> expected = root->list(QStringLiteral("tree"), nullptr, true).value_or(QList<ConfinedFolder::Entry>());
        // The files plus "a", "b" and "l".
        ASSERT_EQ(expected.size(), files + 3);
        for (ConfinedFolder::Entry& entry : expected)
            if (entry.name == QStringLiteral("a/f0.txt"))
                entry.status = vouched;

        QString why;
        QList<ConfinedFolder::Entry> listed;
        // The watch is on "tree" alone.
        const ConfinedFolder::WriteWatch watch = root->watchWrites(QStringLiteral("tree"));
        // No selector, so every file is forced. `listed` gets the walk's entries, and `known` is
        // asked for each.
        ASSERT_TRUE(root->sync(QStringLiteral("tree"), {}, watch, &why, &listed, known)) << why.toStdString();
        // Sorted by name to line up index by index with the listing.
        std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        ASSERT_EQ(listed.size(), expected.size());
        for (qsizetype i = 0; i < listed.size(); ++i)
            EXPECT_EQ(fields(listed[i]), fields(expected[i])) << expected[i].name.toStdString();
    }
}

// The status of an entry, listed or asked for, tells the file's own time of
// its last change, whatever the time zone: later files compare later.
TEST_F(ConfinedFolderTest, AnEntrysStatusTellsTheTimeOfItsLastChange)
{
    // A root whose two files get fixed times, 1'600'000'000 s and 1'700'000'000 s, each plus 250
    // ms.
    const auto root = makeRoot(QStringLiteral("times"));
    ASSERT_TRUE(root);
    writeAll(root->path() + QStringLiteral("/real/older.txt"), "older");
    writeAll(root->path() + QStringLiteral("/real/newer.txt"), "newer");
    const auto setTime = [&](const char* name, qint64 seconds) {
        // The first element is the access time and the second the modification time.
        // AT_SYMLINK_NOFOLLOW sets the entry itself, not a link's target.
        const struct timespec times[2] = { { seconds, 0 }, { seconds, 250000000 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(root->path() + QStringLiteral("/real/") + QLatin1String(name)).constData(),
                      times, AT_SYMLINK_NOFOLLOW),
            0);
    };
    setTime("older.txt", 1'600'000'000);
    setTime("newer.txt", 1'700'000'000);

    const ConfinedFolder::Status older = root->status(QStringLiteral("real/older.txt"));
    const ConfinedFolder::Status newer = root->status(QStringLiteral("real/newer.txt"));
    // 1'600'000'000 s plus 250 ms gives 1'600'000'000'250 ms since the epoch, or
    // 1'600'000'000'250'000'000 ns.
    EXPECT_EQ(older.modified.toMSecsSinceEpoch(), 1'600'000'000'250LL);
    // Equal to the time Qt reports for the same file, so the two can be compared.
    EXPECT_EQ(older.modified, QFileInfo(root->path() + QStringLiteral("/real/older.txt")).lastModified());
    EXPECT_EQ(older.modifiedNanoseconds, 1'600'000'000'250'000'000LL);
    EXPECT_LT(older.modified, newer.modified);
    // modificationTime orders the files the same way the statuses do.
    EXPECT_TRUE(root->modificationTime(QStringLiteral("real/newer.txt")) > root->modificationTime(QStringLiteral("real/older.txt")));
    const std::optional<QList<ConfinedFolder::Entry>> listed = root->list(QStringLiteral("real"));
    ASSERT_TRUE(listed);
    for (const ConfinedFolder::Entry& entry : *listed)
        if (entry.name == QStringLiteral("newer.txt"))
            EXPECT_EQ(entry.status.modified, newer.modified);
}

// While a scope keeps the folders asked about open, every move and removal,
// through this gateway or any other of the program, drops them: the next
// question about a name is answered for what holds that name now, never
// for the folder that had it when it was opened.
TEST_F(ConfinedFolderTest, FoldersKeptOpenAreDroppedAtEveryMoveOrRemoval)
{
    // Each row moves or removes "pack" while its folders are kept open, then checks that the next
    // answers come from the new folder under the same name.
    struct Case {
        const char* what;
        // Moves "site/pack" (holding "inner/f.txt") away, through the gateway given.
        std::function<bool(ConfinedFolder&)> moveAway;
        // If true, the move goes through a second gateway opened on the same path. The kept
        // folders of the first must still be dropped.
        bool throughAnotherGateway;
    };
    const std::vector<Case> cases {
        { "renamed through the gateway", [](ConfinedFolder& gateway) {
             return gateway.rename(QStringLiteral("pack"), QStringLiteral("moved"), ConfinedFolder::Replace::Never);
         }, false },
        { "its folder renamed through the gateway", [](ConfinedFolder& gateway) {
             return gateway.rename(QStringLiteral("pack/inner"), QStringLiteral("moved"), ConfinedFolder::Replace::Never);
         }, false },
        { "traded with another folder", [](ConfinedFolder& gateway) {
             // "other/inner" is made first, so the exchange trades two folders that both hold an
             // "inner".
             return gateway.makeFolder(QStringLiteral("other/inner"))
                 && gateway.rename(QStringLiteral("pack"), QStringLiteral("other"), ConfinedFolder::Replace::Exchange);
         }, false },
        { "renamed through another gateway", [](ConfinedFolder& gateway) {
             return gateway.rename(QStringLiteral("pack"), QStringLiteral("moved"), ConfinedFolder::Replace::Never);
         }, true },
        { "removed through the gateway", [](ConfinedFolder& gateway) { return gateway.remove(QStringLiteral("pack")); }, false },
        { "removed through another gateway", [](ConfinedFolder& gateway) { return gateway.remove(QStringLiteral("pack")); }, true },
    };
    int round = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const auto root = makeRoot(QStringLiteral("kept%1").arg(round++));
        ASSERT_TRUE(root);
        writeAll(root->path() + QStringLiteral("/pack/inner/f.txt"), "old");
        // While `lookups` lives, folders opened for questions are kept open.
        const ConfinedFolder::FolderLookups lookups(root);
        // "old" is 3 bytes. g.txt does not exist yet.
        EXPECT_EQ(root->status(QStringLiteral("pack/inner/f.txt")).size, 3);
        EXPECT_EQ(root->status(QStringLiteral("pack/inner/g.txt")).kind, ConfinedFolder::Kind::Missing);
        // Both questions share the folder "pack/inner", so a single folder is kept.
        EXPECT_EQ(root->foldersKept(), 1) << "the folder asked about twice is opened once";

        const std::shared_ptr<ConfinedFolder> other = row.throughAnotherGateway ? ConfinedFolder::open(root->path()) : root;
        ASSERT_TRUE(other);
        ASSERT_TRUE(row.moveAway(*other));
        // Another program puts a new folder under the old name, with other files.
        writeAll(root->path() + QStringLiteral("/pack/inner/f.txt"), "newer");
        writeAll(root->path() + QStringLiteral("/pack/inner/g.txt"), "g");

        // 5, not 3, and g.txt now a file, not missing: the kept old folder was dropped, and the
        // name was looked up anew.
        EXPECT_EQ(root->status(QStringLiteral("pack/inner/f.txt")).size, 5);
        EXPECT_EQ(root->status(QStringLiteral("pack/inner/g.txt")).kind, ConfinedFolder::Kind::File);
    }
}

// The folders are kept only while a scope lives, and a link on the way is
// refused as it always is.
TEST_F(ConfinedFolderTest, FoldersAreKeptOnlyWhileAScopeLivesAndNeverThroughALink)
{
    // Below "real", "deeper/b.txt" is added so a second folder can be kept.
    const auto root = makeRoot(QStringLiteral("scoped"));
    ASSERT_TRUE(root);
    writeAll(root->path() + QStringLiteral("/real/deeper/b.txt"), "b");
    // Without a scope, a question keeps nothing open.
    EXPECT_EQ(root->status(QStringLiteral("real/a.txt")).kind, ConfinedFolder::Kind::File);
    EXPECT_EQ(root->foldersKept(), 0) << "no scope, nothing kept";
    {
        // Two nested scopes on the same root. The folders stay kept until the outer one ends.
        const ConfinedFolder::FolderLookups outer(root);
        {
            const ConfinedFolder::FolderLookups inner(root);
            EXPECT_EQ(root->status(QStringLiteral("real/a.txt")).kind, ConfinedFolder::Kind::File);
            EXPECT_EQ(root->status(QStringLiteral("real/deeper/b.txt")).size, 1);
            // The folders holding the two files asked about, "real" and "real/deeper", make 2.
            EXPECT_EQ(root->foldersKept(), 2);
        }
        // The inner scope has ended, but the outer one lives, so both stay kept.
        EXPECT_EQ(root->foldersKept(), 2) << "kept while a scope lives";
        QString why;
        // The link on the way is refused, and `why` names it as a link.
        EXPECT_EQ(root->status(QStringLiteral("outlink/secret.txt"), &why).kind, ConfinedFolder::Kind::Refused);
        EXPECT_TRUE(why.contains(QStringLiteral("is a link, which is never followed"))) << why.toStdString();
        // ".." is refused as a name even when it would lead back into the root.
        EXPECT_EQ(root->status(QStringLiteral("real/../real/a.txt")).kind, ConfinedFolder::Kind::Refused);
        // The refused lookups added no folder.
        EXPECT_EQ(root->foldersKept(), 2) << "no link and no unsafe name is kept";
    }
    // The outer scope's end drops every kept folder.
    EXPECT_EQ(root->foldersKept(), 0) << "the end of the last scope drops them";
    EXPECT_TRUE(outside.isUnchanged());
}
