/*
 * Tests the digest tree (XmlD), the change set built from two trees (XmlBom), the folder listing
 * (lq::createXmlD) and the stored record of the last publication. Trees are built path by path
 * with addFileMd5 or holdOnProof. They are checked through describeTree, createXml and filePaths.
 * They are then passed to XmlBom::createWithSourceDest with the new tree as source and the stored
 * one as destination, and its addFiles and removeFiles trees say what is sent and what is removed.
 * The ChangeSetFolders fixture gives each test a fresh temporary folder for source, destination
 * and record files. Listing tests call useBuiltHelperTools before they list.
 */
#include "platform/ConfinedFolder.h"
#include "platform/FileHelpers.h"
#include "publish/DestinationRecords.h"
#include "publish/DigestListing.h"
#include "publish/RecordSeal.h"
#include "publish/XmlBom.h"
#include "publish/PublicationMark.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include "support/HelperTools.h"
#include "support/PublishSite.h"
#include "support/HostileNames.h"
#include "support/Printers.h"
#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Adds each path and digest pair with addFileMd5 in the order given, so a later pair follows the
// same replacement rules the tests below show for one-by-one adding; the root stays unnamed unless
// the caller sets a name.
std::shared_ptr<XmlD> treeOf(std::initializer_list<std::pair<const char*, const char*>> files)
{
    auto tree = XmlD::create();
    for (const auto& [path, md5] : files)
        tree->addFileMd5(QString::fromUtf8(path), QString::fromUtf8(md5));
    return tree;
}

// "path=md5" for every file node, and "path/" for every folder node, in tree order.
QStringList describeTree(const XmlD* tree, const QString& prefix = QString())
{
    QStringList lines;
    // Children are visited in the tree's own order, so the resulting list also checks where each
    // node sits, not only which nodes exist.
    for (const XmlBasePtr& child : tree->children()) {
        const QString path = prefix + child->name();
        // A file node gives "name=md5". Any other node is treated as a folder, so for the single
        // file a/b/c.html with digest 1 the lines are "a/", "a/b/" and "a/b/c.html=1".
        if (XmlD::isFileNode(child.get())) {
            lines.append(path + QLatin1Char('=') + XmlF::cast(child.get())->md5());
        } else {
            lines.append(path + QLatin1Char('/'));
            // The folder's own line comes before the lines of its contents, and the prefix grows
            // by one name and a slash at each level.
            lines += describeTree(XmlD::cast(child.get()), path + QLatin1Char('/'));
        }
    }
    return lines;
}

// Converts as UTF-8 so expected lists can hold names such as "é ü.txt" written directly in the
// source.
QStringList list(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

// The paths of every file below the folder, hidden ones too, sorted.
QStringList filesIn(const QString& folder)
{
    QStringList files;
    // QDir::Hidden adds dot-files and QDir::System adds entries such as FIFOs, sockets and broken
    // links, so the list shows everything the listing could have skipped; Subdirectories makes the
    // walk recursive.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // Sorted because QDirIterator gives no fixed order.
    files.sort();
    return files;
}

// Takes the list by value, so the caller's list keeps its tree order; filePaths follows tree
// order, not alphabetical order.
QStringList sorted(QStringList items)
{
    items.sort();
    return items;
}

} // namespace

// Many files entered at once make the tree that entering them one by one
// makes, from an empty tree or one that holds files and folders already:
// digests replaced, folders made on the way, a file or a folder of the
// other kind at a name on the way taken out, empty paths and missing
// digests left out.
TEST(DigestTree, FilesAddedAtOnceMakeTheTreeAddedOneByOneMakes)
{
    // The starting tree for cases with fromHeld set: "page" is a file and "pictures" is a folder,
    // so later cases can put the other kind at each of those names.
    const QList<std::pair<QString, QString>> held {
        { QStringLiteral("index.html"), QStringLiteral("1") },
        { QStringLiteral("pictures/a.jpg"), QStringLiteral("2") },
        { QStringLiteral("pictures/deep/b.jpg"), QStringLiteral("3") },
        { QStringLiteral("page"), QStringLiteral("4") },
    };
    struct Case {
        const char* what;
        bool fromHeld;
        QList<std::pair<QString, QString>> files;
    };
    // Each case is entered both ways from the same start. The test asserts only that the two
    // results agree, not what a name with an empty part such as "a//b.html" or "c/" becomes.
    const Case cases[] = {
        { "an empty tree, folders made on the way", false,
            { { QStringLiteral("a/b/c.html"), QStringLiteral("1") }, { QStringLiteral("a/d.html"), QStringLiteral("2") },
                { QStringLiteral("e.html"), QStringLiteral("3") }, { QStringLiteral("a/b/f.html"), QStringLiteral("4") } } },
        { "digests replaced, the same path twice", true,
            { { QStringLiteral("index.html"), QStringLiteral("9") }, { QStringLiteral("pictures/deep/b.jpg"), QStringLiteral("8") },
                { QStringLiteral("index.html"), QStringLiteral("7") } } },
        { "a file where a folder would go, a folder where a file would", true,
            { { QStringLiteral("page/inner.html"), QStringLiteral("5") }, { QStringLiteral("pictures"), QStringLiteral("6") },
                { QStringLiteral("pictures/new.jpg"), QStringLiteral("7") } } },
        { "empty paths, missing digests and empty names", true,
            { { QString(), QStringLiteral("1") }, { QStringLiteral("x.html"), QString() }, { QStringLiteral("a//b.html"), QStringLiteral("2") },
                { QStringLiteral("c/"), QStringLiteral("3") }, { QStringLiteral("y.html"), QStringLiteral("") } } },
    };
    for (const Case& c : cases) {
        // Captures the current case by reference, so one lambda builds the start that fits each
        // case, and it is called twice so the two trees begin identical and do not share nodes.
        const auto start = [&] {
            auto tree = XmlD::create();
            tree->setName(QStringLiteral("homepage"));
            if (c.fromHeld)
                for (const auto& [path, md5] : held)
                    tree->addFileMd5(path, md5);
            return tree;
        };
        const std::shared_ptr<XmlD> oneByOne = start();
        for (const auto& [path, md5] : c.files)
            oneByOne->addFileMd5(path, md5);
        const std::shared_ptr<XmlD> atOnce = start();
        // addFilesMd5 takes the whole list in one call, duplicates and empty entries included, in
        // the same order oneByOne used.
        atOnce->addFilesMd5(c.files);
        // Both the XML text and the path list must match. Comparing the XML also compares node
        // order and the root name "homepage".
        EXPECT_EQ(atOnce->createXml(), oneByOne->createXml()) << c.what;
        EXPECT_EQ(atOnce->filePaths(), oneByOne->filePaths()) << c.what;
    }
}

// Many files held on proof at once make the record that holding them one
// by one makes: a file held with its digest is held with its content
// unknown, one held on proof takes the new proof too, a new one is entered
// on its proof alone with the folders on the way, and a name taken by a
// file or a folder is treated as one by one treats it (the other kind
// stays beside it).
TEST(DigestTree, FilesHeldOnProofAtOnceMakeTheRecordHeldOneByOneMakes)
{
    // Builds a FileProof from a digest and a size. The first case uses a size of -1 to show that a
    // negative size is passed through like any other.
    const auto proof = [](const char* md5, qint64 size) { return FileProof { QString::fromLatin1(md5), size }; };
    struct Case {
        const char* what;
        QList<std::pair<QString, FileProof>> proofs;
    };
    // In the second case fresh.html is held twice, first with b3 and then with b4. Per the test
    // header, a file held on proof takes the new proof as well.
    const Case cases[] = {
        { "new files in folders held and in new ones",
            { { QStringLiteral("new.html"), proof("a1", 10) }, { QStringLiteral("pictures/new.jpg"), proof("a2", 20) },
                { QStringLiteral("fresh/deeper/c.html"), proof("a3", -1) }, { QStringLiteral("fresh/d.html"), proof("a4", 4) } } },
        { "files held with digests, on proof, and the same path twice",
            { { QStringLiteral("index.html"), proof("b1", 1) }, { QStringLiteral("pictures/proved.jpg"), proof("b2", 2) },
                { QStringLiteral("fresh.html"), proof("b3", 3) }, { QStringLiteral("fresh.html"), proof("b4", 4) } } },
        { "a file where a folder would go, a folder where a file would, an empty path",
            { { QStringLiteral("page/inner.html"), proof("c1", 1) }, { QStringLiteral("pictures"), proof("c2", 2) },
                { QString(), proof("c3", 3) }, { QStringLiteral("pictures/deep/after.jpg"), proof("c4", 4) } } },
    };
    for (const Case& c : cases) {
        // The start mixes both ways a file can be known: three files held by digest and
        // pictures/proved.jpg held on proof with size 44. Later cases can then hit each kind.
        const auto start = [] {
            auto record = XmlD::create();
            record->setName(QStringLiteral("homepage"));
            record->addFileMd5(QStringLiteral("index.html"), QStringLiteral("1"));
            record->addFileMd5(QStringLiteral("page"), QStringLiteral("2"));
            record->addFileMd5(QStringLiteral("pictures/deep/b.jpg"), QStringLiteral("3"));
            record->holdOnProof(QStringLiteral("pictures/proved.jpg"), QStringLiteral("4"), 44);
            return record;
        };
        const std::shared_ptr<XmlD> oneByOne = start();
        for (const auto& [path, held] : c.proofs)
            oneByOne->holdOnProof(path, held.md5, held.size);
        const std::shared_ptr<XmlD> atOnce = start();
        // holdOnProofs gets the (path, FileProof) pairs exactly as the loop above fed them to
        // holdOnProof one at a time.
        atOnce->holdOnProofs(c.proofs);
        EXPECT_EQ(atOnce->createXml(), oneByOne->createXml()) << c.what;
        EXPECT_EQ(atOnce->filePaths(), oneByOne->filePaths()) << c.what;
    }
}

TEST(DigestTree, AddFileMakesFoldersAndOnlyUpdatesDigestsAfterwards)
{
    auto tree = XmlD::create();
    tree->addFileMd5(QStringLiteral("a/b/c.html"), QStringLiteral("1"));
    EXPECT_EQ(describeTree(tree.get()), list({ "a/", "a/b/", "a/b/c.html=1" }));
    // Adding the same path again only replaces the digest. An empty path or an empty digest is
    // ignored, so the tree keeps its three lines with the digest now 2.
    tree->addFileMd5(QStringLiteral("a/b/c.html"), QStringLiteral("2"));
    tree->addFileMd5(QString(), QStringLiteral("3"));
    tree->addFileMd5(QStringLiteral("x.html"), QString());
    EXPECT_EQ(describeTree(tree.get()), list({ "a/", "a/b/", "a/b/c.html=2" }));
    // A file entered below a file's name makes that name a folder: the
    // file cannot be there beside it, and leaves; and the other way round.
    tree->addFileMd5(QStringLiteral("a/b/c.html/deeper"), QStringLiteral("4"));
    EXPECT_EQ(describeTree(tree.get()), list({ "a/", "a/b/", "a/b/c.html/", "a/b/c.html/deeper=4" }));
    // Entering a file at a/b, where a folder now stands, removes that folder and everything below
    // it, including c.html/deeper. Only "a/" and "a/b=5" remain.
    tree->addFileMd5(QStringLiteral("a/b"), QStringLiteral("5"));
    EXPECT_EQ(describeTree(tree.get()), list({ "a/", "a/b=5" }));
}

TEST(DigestTree, RemoveFileTakesOnlyTheFileAtThePath)
{
    auto tree = treeOf({ { "a/b/c.html", "1" }, { "a/d.html", "2" }, { "e.html", "3" } });
    // The digest argument does not have to match: c.html is removed even though its digest is 1,
    // not "other".
    tree->removeFileMd5(QStringLiteral("a/b/c.html"), QStringLiteral("other"));
    // A path that goes below a file (e.html/more), a path that does not exist, and a path naming a
    // folder ("a") each leave the tree unchanged.
    tree->removeFileMd5(QStringLiteral("e.html/more"), QString());
    tree->removeFileMd5(QStringLiteral("missing/x"), QString());
    tree->removeFileMd5(QStringLiteral("a"), QString());
    // Folder a/b stays after its only file is removed; removal never takes out the folders on the
    // way.
    EXPECT_EQ(describeTree(tree.get()), list({ "a/", "a/b/", "a/d.html=2", "e.html=3" }));
}

// A file the record holds on proof where a run now puts a folder (or a
// folder where it puts a file) stays on record beside it with every proof,
// and its removal carries them, until the destination shows which of the
// two it holds: a file confirmed below the name, or at it, takes the
// other's place; a removal confirmed takes only its own node.
TEST(DigestTree, AFileOnProofWhereARunPutsAFolderKeepsItsProofsUntilTheDestinationShowsWhichIsThere)
{
    // Three fixed digests, used only as distinct values to tell the nodes apart.
    const QString ours = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString page = QStringLiteral("fedcba9876543210fedcba9876543210");
    const QString other = QStringLiteral("00112233445566778899aabbccddeeff");
    // The same scenario runs with holdOnProof per path and with one holdOnProofs call, and both
    // must end in the same state.
    for (const bool atOnce : { false, true }) {
        SCOPED_TRACE(atOnce ? "held at once" : "held one by one");
        auto record = XmlD::create();
        record->addFileMd5(QStringLiteral("index.html"), other);
        // Before the run, "notes" is a file and "site" is a folder holding a.html, both on proof.
        // The run then holds a folder at "notes" and a file at "site".
        record->holdOnProof(QStringLiteral("notes"), ours, 9);
        record->holdOnProof(QStringLiteral("site/a.html"), ours, 9);
        const QList<std::pair<QString, FileProof>> run { { QStringLiteral("notes/a.html"), { page, 15 } }, { QStringLiteral("site"), { page, 15 } } };
        if (atOnce) {
            record->holdOnProofs(run);
        } else {
            for (const auto& [path, proof] : run)
                record->holdOnProof(path, proof.md5, proof.size);
        }
        // Both kinds of each name, each as the runs may have left it, read
        // back as written.
        const std::shared_ptr<XmlD> read = std::dynamic_pointer_cast<XmlD>(XmlBase::createWithXmlRootDir(record->createXml(), QString()));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->createXml(), record->createXml());
        // Each name is held in both kinds with its own proof: the older node keeps ours/9 and the
        // run's node has page/15. Each of the four file nodes has content unknown.
        const std::pair<const char*, FileProof> held[] = { { "notes", { ours, 9 } }, { "notes/a.html", { page, 15 } }, { "site", { page, 15 } },
            { "site/a.html", { ours, 9 } } };
        for (const auto& [path, proof] : held) {
            const XmlF* file = read->fileAt(QString::fromLatin1(path));
            ASSERT_TRUE(file) << path;
            EXPECT_TRUE(file->contentUnknown()) << path;
            EXPECT_EQ(file->proofs(), FileProofs({ proof })) << path;
        }

        // The site as it is now: a file whose name a folder takes is
        // removed on its proofs; the folder's file is sent.
        auto site = XmlD::create();
        site->addFileMd5(QStringLiteral("index.html"), other);
        site->addFileMd5(QStringLiteral("notes/a.html"), page);
        site->addFileMd5(QStringLiteral("site"), page);
        // The site itself is the source and the record read back is the destination. The node the
        // site no longer holds (the file "notes", the folder site with a.html) is removed along
        // with its proofs, and the node the site does hold is sent.
        const std::shared_ptr<XmlBom> bom = XmlBom::createWithSourceDest(site.get(), read.get());
        EXPECT_EQ(bom->removeFiles()->filePaths(), QStringList({ QStringLiteral("notes"), QStringLiteral("site/a.html") }));
        EXPECT_EQ(bom->removeFiles()->fileAt(QStringLiteral("notes"))->proofs(), FileProofs({ { ours, 9 } }));
        EXPECT_EQ(bom->removeFiles()->fileAt(QStringLiteral("site/a.html"))->proofs(), FileProofs({ { ours, 9 } }));
        EXPECT_EQ(bom->addFiles()->filePaths(), QStringList({ QStringLiteral("notes/a.html"), QStringLiteral("site") }));

        // A removal confirmed takes its own node only.
        read->removeFileMd5(QStringLiteral("notes"), QString());
        EXPECT_FALSE(read->fileAt(QStringLiteral("notes")));
        ASSERT_TRUE(read->fileAt(QStringLiteral("notes/a.html")));
        EXPECT_TRUE(read->fileAt(QStringLiteral("notes/a.html"))->heldOnProof());
        // An arrival shows which kind the name holds.
        read->holdOnProof(QStringLiteral("notes"), ours, 9);
        read->addFileMd5(QStringLiteral("notes/a.html"), page);
        read->addFileMd5(QStringLiteral("site"), page);
        EXPECT_EQ(describeTree(read.get()), list({ "index.html=00112233445566778899aabbccddeeff", "notes/",
                                                  "notes/a.html=fedcba9876543210fedcba9876543210", "site=fedcba9876543210fedcba9876543210" }));
    }
}

TEST(DigestTree, WalkGivesPlainPathsAndAddressesFolderFirst)
{
    // Names hold a space, '#', '?' and ';' so the address encoding is visible in each line.
    auto tree = treeOf({ { "index.html", "1" }, { "my photos/a#1?.jpg", "2" }, { "my photos/deeper/x;y.html", "3" }, { "z.css", "4" } });
    QStringList seen;
    // Each entry says whether it is a folder and gives the plain path and the encoded address.
    // Folder "my photos" is reported before its files, and "my photos/deeper" before x;y.html.
    tree->forEachEntry([&](const DigestEntry& entry) {
        seen.append((entry.folder ? QStringLiteral("D ") : QStringLiteral("F ")) + entry.path + QStringLiteral(" | ") + entry.address);
    });
    // Only characters inside a name are encoded: a space becomes %20, '#' becomes %23, '?' becomes
    // %3F, ';' becomes %3B. The slashes between names stay.
    EXPECT_EQ(seen, QStringList({ QStringLiteral("F index.html | index.html"), QStringLiteral("D my photos | my%20photos"),
                        QStringLiteral("F my photos/a#1?.jpg | my%20photos/a%231%3F.jpg"), QStringLiteral("D my photos/deeper | my%20photos/deeper"),
                        QStringLiteral("F my photos/deeper/x;y.html | my%20photos/deeper/x%3By.html"), QStringLiteral("F z.css | z.css") }));
}

TEST(DigestTree, ReadsAndWritesItsXml)
{
    // "&" and spaces in the file name must survive being written to XML and read back.
    auto tree = treeOf({ { "pictures/my photo & co.jpg", "abc" }, { "index.html", "def" } });
    tree->setName(QStringLiteral("homepage"));
    // createWithXmlRootDir returns a base pointer, so the test checks that the root read back is a
    // folder before casting it.
    const XmlBasePtr copy = XmlBase::createWithXmlRootDir(tree->createXml(), QString());
    ASSERT_TRUE(XmlD::isFolderNode(copy.get()));
    EXPECT_EQ(copy->name(), QStringLiteral("homepage"));
    EXPECT_EQ(describeTree(XmlD::cast(copy.get())), describeTree(tree.get()));
}

TEST(ChangeSet, ComparesTreesFileByFile)
{
    auto older = treeOf({ { "index.html", "1" }, { "old.html", "2" }, { "gone/a.jpg", "3" }, { "pics/p.jpg", "4" }, { "pics/q.jpg", "5" } });
    auto newer = treeOf({ { "index.html", "9" }, { "new.html", "2" }, { "pics/p.jpg", "4" }, { "pics/q.jpg", "6" } });
    // Newer is the source and older the destination. Files are matched by path: new.html counts as
    // added even though its digest equals that of old.html.
    auto bom = XmlBom::createWithSourceDest(newer.get(), older.get());
    // Unchanged pics/p.jpg is left out, but its folder pics stays in addFiles so that changed
    // q.jpg has a parent.
    EXPECT_EQ(describeTree(bom->addFiles()), list({ "index.html=9", "new.html=2", "pics/", "pics/q.jpg=6" }));
    // Folder gone is removed with its contents. pics appears as an empty folder because none of
    // its files are removed.
    EXPECT_EQ(describeTree(bom->removeFiles()), list({ "old.html=2", "gone/", "gone/a.jpg=3", "pics/" }));

    // Comparing a tree with itself leaves only its folders, with no files, on both sides.
    auto same = XmlBom::createWithSourceDest(newer.get(), newer.get());
    EXPECT_EQ(describeTree(same->addFiles()), list({ "pics/" }));
    EXPECT_EQ(describeTree(same->removeFiles()), list({ "pics/" }));

    // With no destination, every file of the source (four here) is added.
    auto first = XmlBom::createWithSourceDest(newer.get(), nullptr);
    EXPECT_EQ(first->addFiles()->fileCount(), 4);
    // With no source, nothing is added and all five files of the destination are removed.
    auto everything = XmlBom::createWithSourceDest(nullptr, older.get());
    EXPECT_EQ(everything->addFiles()->numberChildren(), 0);
    EXPECT_EQ(everything->removeFiles()->fileCount(), 5);
}


// Folders of thousands of files, a file and a folder of one name, and a
// stored tree that names one file twice: each file is still matched with its
// own counterpart.
TEST(ChangeSet, MatchesFilesByNameInLargeFolders)
{
    auto older = XmlD::create();
    auto newer = XmlD::create();
    // 3000 pictures in one folder. In the newer tree image1500 gets a new digest, image2999 is
    // left out, and image3000 is added after the loop.
    for (int i = 0; i < 3000; ++i) {
        const QString name = QStringLiteral("pictures/image") + QString::number(i) + QStringLiteral(".jpg");
        older->addFileMd5(name, QString::number(i));
        if (i != 2999)
            newer->addFileMd5(name, i == 1500 ? QStringLiteral("changed") : QString::number(i));
    }
    newer->addFileMd5(QStringLiteral("pictures/image3000.jpg"), QStringLiteral("3000"));
    // "notes" is a file in the old tree and a folder in the new one.
    older->addFileMd5(QStringLiteral("notes"), QStringLiteral("n"));
    newer->addFileMd5(QStringLiteral("notes/a.html"), QStringLiteral("a"));
    // A stored tree may name a file twice; the copy with the same digest counts.
    for (const char* md5 : { "old", "same" }) {
        auto twice = XmlF::create();
        twice->setName(QStringLiteral("twice.html"));
        twice->setMd5(QString::fromUtf8(md5));
        older->addChild(twice);
    }
    newer->addFileMd5(QStringLiteral("twice.html"), QStringLiteral("same"));

    // The expected lists hold no twice.html at all: the copy whose digest matches the newer file
    // counts, and the other copy is not removed either.
    auto bom = XmlBom::createWithSourceDest(newer.get(), older.get());
    EXPECT_EQ(describeTree(bom->addFiles()),
        list({ "pictures/", "pictures/image1500.jpg=changed", "pictures/image3000.jpg=3000", "notes/", "notes/a.html=a" }));
    EXPECT_EQ(describeTree(bom->removeFiles()), list({ "pictures/", "pictures/image2999.jpg=2999", "notes=n" }));
}
class ChangeSetFolders : public ::testing::Test {
protected:
    // A new temporary folder for each test; QTemporaryDir deletes it and its contents when the
    // fixture is destroyed.
    QTemporaryDir dir;
    QString source() const { return dir.path() + QStringLiteral("/source"); }
    QString dest() const { return dir.path() + QStringLiteral("/dest"); }
    // The record of the last publication kept in the folder.
    QString recordPath() const { return dir.path() + QLatin1Char('/') + DestinationRecords::recordName(PublishDestination()); }
    // The record's text with a part replaced, sealed again as this user's
    // copy of the program would: what only a damaged program could write.
    void resealWith(const QByteArray& from, const QByteArray& to)
    {
        QByteArray text;
        // The user's seal must exist and must open the stored text as Sealed. Otherwise the ASSERT
        // ends this helper only, and the calling test goes on.
        const std::optional<RecordSeal> seal = RecordSeal::ofUser();
        ASSERT_TRUE(seal);
        ASSERT_EQ(seal->open(QStringLiteral("publication"), QString(), readAll(recordPath()), &text), RecordSeal::Verdict::Sealed);
        // Seals the edited text under the same label "publication" and empty second argument used
        // to open it, so the result opens as Sealed again. Only its content changes.
        writeAll(recordPath(), seal->seal(QStringLiteral("publication"), QString(), text.replace(from, to)));
    }
};

TEST_F(ChangeSetFolders, CopiesAdditionsDeletesRemovalsAndKeepsFolders)
{
    writeAll(source() + QStringLiteral("/index.html"), "new index");
    writeAll(source() + QStringLiteral("/pics/é ü.jpg"), "picture");
    writeAll(dest() + QStringLiteral("/index.html"), "old index");
    writeAll(dest() + QStringLiteral("/old/gone.html"), "gone");
    // The digests "1", "2" and "3" are not the files' real digests. The copy goes ahead anyway, so
    // createFiles does not check them against the content.
    auto bom = XmlBom::create();
    bom->setAddFiles(treeOf({ { "index.html", "1" }, { "pics/é ü.jpg", "2" } }));
    bom->setRemoveFiles(treeOf({ { "old/gone.html", "3" } }));
    bom->setRootSource(source());
    bom->setRootDest(dest());
    // An empty answer means success.
    EXPECT_EQ(bom->createFiles(), QString());
    EXPECT_EQ(readAll(dest() + QStringLiteral("/index.html")), QByteArray("new index"));
    EXPECT_EQ(readAll(dest() + QStringLiteral("/pics/é ü.jpg")), QByteArray("picture"));
    EXPECT_FALSE(QFileInfo::exists(dest() + QStringLiteral("/old/gone.html")));
    // Folder old stays after its only file is removed.
    EXPECT_TRUE(QFileInfo(dest() + QStringLiteral("/old")).isDir());
    // No file matching "*.lqpart" may be left in the destination root after a successful run.
    EXPECT_TRUE(QDir(dest()).entryList({ QStringLiteral("*.lqpart") }, QDir::Files).isEmpty());
}

TEST_F(ChangeSetFolders, ReportsFolderErrorsAndFilesThatDidNotArrive)
{
    auto bom = XmlBom::create();
    bom->setAddFiles(treeOf({ { "index.html", "1" }, { "missing.html", "2" } }));
    bom->setRemoveFiles(treeOf({ { "keep.html", "3" } }));
    bom->setRootSource(source());
    bom->setRootDest(dest());
    // The source folder does not exist yet. The answer is exactly this message, with the path
    // joined directly after the colon.
    EXPECT_EQ(bom->createFiles(), QStringLiteral("Source folder:") + source() + QStringLiteral(" does not exist"));

    writeAll(source() + QStringLiteral("/index.html"), "index");
    writeAll(dest() + QStringLiteral("/keep.html"), "kept");
    writeAll(dest() + QStringLiteral("/missing.html"), "the old one stays");
    // missing.html is in the change set but not in the source. It is named in the answer and
    // listed by failedFiles, and the destination's copy stays as it was.
    const QString answer = bom->createFiles();
    EXPECT_TRUE(answer.contains(QStringLiteral("missing.html"))) << answer.toStdString();
    EXPECT_EQ(bom->failedFiles(), list({ "missing.html" }));
    EXPECT_EQ(readAll(dest() + QStringLiteral("/missing.html")), QByteArray("the old one stays"));
    EXPECT_EQ(readAll(dest() + QStringLiteral("/index.html")), QByteArray("index"));
    // The removal is still made even though one addition failed.
    EXPECT_FALSE(QFileInfo::exists(dest() + QStringLiteral("/keep.html")));

    // Same source and destination: nothing is copied, the removals are made.
    writeAll(dest() + QStringLiteral("/keep.html"), "kept");
    // With source and destination the same folder, copying is skipped and the answer is empty, but
    // keep.html is still removed.
    bom->setRootSource(dest());
    EXPECT_EQ(bom->createFiles(), QString());
    EXPECT_FALSE(QFileInfo::exists(dest() + QStringLiteral("/keep.html")));

    writeAll(dir.path() + QStringLiteral("/afile"), "x");
    bom->setRootSource(source());
    // A destination path that is a file gives its own message.
    bom->setRootDest(dir.path() + QStringLiteral("/afile"));
    EXPECT_EQ(bom->createFiles(), QStringLiteral("Destination folder:") + dir.path() + QStringLiteral("/afile is a file"));
}

TEST_F(ChangeSetFolders, ListingMatchesMd5sumAndComparesWithItself)
{
    useBuiltHelperTools();
    const QString site = dir.path() + QStringLiteral("/homepage");
    // Names with accents, '&', '<', '>' and a colon, an empty file, and a 300000-byte file, so the
    // digests are checked on more than a few bytes.
    writeAll(site + QStringLiteral("/é ü.txt"), "accented\n");
    writeAll(site + QStringLiteral("/a&b <c>.html"), "markup");
    writeAll(site + QStringLiteral("/pictures/photo.jpg"), QByteArray(300000, 'p'));
    writeAll(site + QStringLiteral("/pictures/deep/x.css"), "");
    writeAll(site + QStringLiteral("/files/x: y.txt"), "colon");

    QString error;
    // The trailing slash is part of the path given, and the tree takes its name from the folder's
    // last component.
    std::shared_ptr<XmlD> tree = lq::createXmlD(site + QLatin1Char('/'), &error);
    ASSERT_TRUE(tree) << error.toStdString();
    EXPECT_EQ(tree->name(), QStringLiteral("homepage"));
    // Expected digests are computed here with QCryptographicHash from the same bytes written
    // above.
    const QString colon = QString::fromLatin1(QCryptographicHash::hash("colon", QCryptographicHash::Md5).toHex());
    const QString photo = QString::fromLatin1(QCryptographicHash::hash(QByteArray(300000, 'p'), QCryptographicHash::Md5).toHex());
    // The filter keeps only lines that contain a slash, that is, folder lines and files inside
    // folders. The root files are checked by the md5sum loop below.
    EXPECT_EQ(describeTree(tree.get()).filter(QStringLiteral("/")),
        QStringList({ QStringLiteral("files/"), QStringLiteral("files/x: y.txt=") + colon, QStringLiteral("pictures/"),
            QStringLiteral("pictures/photo.jpg=") + photo, QStringLiteral("pictures/deep/"),
            QStringLiteral("pictures/deep/x.css=d41d8cd98f00b204e9800998ecf8427e") }));

    // Every digest is md5sum's.
    for (const QString& path : tree->filePaths()) {
        QProcess md5sum;
        md5sum.setWorkingDirectory(site);
        // Runs in the site folder with "--" so that a path cannot be read as an option. The digest
        // is the first space-separated field of the output.
        md5sum.start(QStringLiteral("md5sum"), { QStringLiteral("--"), path });
        ASSERT_TRUE(md5sum.waitForFinished());
        const QString expected = QString::fromUtf8(md5sum.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
        // Each path is followed folder by folder with folderNamed, so the digest checked is the
        // one on the node found by name, not one from the flat path list.
        XmlD* node = tree.get();
        const QStringList parts = path.split(QLatin1Char('/'));
        for (int i = 0; i + 1 < parts.size(); ++i)
            node = node->folderNamed(parts[i]);
        ASSERT_TRUE(node);
        ASSERT_TRUE(node->fileNamed(parts.last())) << path.toStdString();
        EXPECT_EQ(node->fileNamed(parts.last())->md5(), expected) << path.toStdString();
    }
    EXPECT_EQ(tree->fileCount(), 5);

    // Listing compared with itself: no files on either side, only the folder skeleton in addFiles.
    auto bom = XmlBom::createWithSourceDest(tree.get(), tree.get());
    EXPECT_EQ(bom->addFiles()->fileCount(), 0);
    EXPECT_EQ(describeTree(bom->addFiles()), list({ "files/", "pictures/", "pictures/deep/" }));
    EXPECT_EQ(bom->removeFiles()->fileCount(), 0);
}

// A link in the listed folder, to a file or a folder outside it, is left
// out: nothing outside the folder is listed, and so nothing is published.
TEST_F(ChangeSetFolders, ALinkInTheListedFolderIsLeftOutNeverFollowed)
{
    useBuiltHelperTools();
    const QString site = dir.path() + QStringLiteral("/site");
    const QString outside = dir.path() + QStringLiteral("/outside");
    writeAll(site + QStringLiteral("/homepage/index.html"), "home");
    writeAll(site + QStringLiteral("/homepage/pictures/a.jpg"), "a");
    writeAll(outside + QStringLiteral("/secret.txt"), "secret");
    writeAll(outside + QStringLiteral("/inner/deep.txt"), "deep");
    // Three links: to a file outside, to a folder outside, and to a file from inside a subfolder.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.txt"), site + QStringLiteral("/homepage/secret.txt")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/inner"), site + QStringLiteral("/homepage/inner")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.txt"), site + QStringLiteral("/homepage/pictures/b.jpg")));

    // The listing goes through a ConfinedFolder opened at site, with "homepage" named inside it.
    const std::shared_ptr<lq::ConfinedFolder> root = lq::ConfinedFolder::open(site);
    ASSERT_TRUE(root);
    QString error;
    const std::shared_ptr<XmlD> tree = lq::createXmlD(*root, QStringLiteral("homepage"), &error);
    ASSERT_TRUE(tree) << error.toStdString();
    EXPECT_EQ(tree->name(), QStringLiteral("homepage"));
    // Only the two real files are listed. None of the three links appears, whatever it points to.
    EXPECT_EQ(tree->filePaths(), (QStringList { QStringLiteral("index.html"), QStringLiteral("pictures/a.jpg") }));

    // The listed folder itself a link: nothing is listed, and the reason says so.
    ASSERT_TRUE(lq::removeItem(site + QStringLiteral("/homepage")));
    ASSERT_TRUE(QFile::link(outside, site + QStringLiteral("/homepage")));
    error.clear();
    EXPECT_FALSE(lq::createXmlD(*root, QStringLiteral("homepage"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("link"))) << error.toStdString();
}

TEST_F(ChangeSetFolders, FailedListingGivesNothing)
{
    useBuiltHelperTools();
    QString error;
    // A folder that does not exist gives no tree and a non-empty error.
    EXPECT_FALSE(lq::createXmlD(dir.path() + QStringLiteral("/nowhere/"), &error));
    EXPECT_FALSE(error.isEmpty());
    // LUMENQUILL_LIBEXEC is pointed at the temporary folder, which holds only the site written
    // next. The listing then fails with an error naming "xmldir".
    qputenv("LUMENQUILL_LIBEXEC", dir.path().toUtf8());
    writeAll(dir.path() + QStringLiteral("/site/index.html"), "x");
    error.clear();
    EXPECT_FALSE(lq::createXmlD(dir.path() + QStringLiteral("/site/"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("xmldir"))) << error.toStdString();
    // Calls useBuiltHelperTools again so that later tests list with the built tools.
    useBuiltHelperTools();
}

TEST_F(ChangeSetFolders, StoresTheLastPublishedTreeWithTheIdOfItsMark)
{
    // DestinationRecords works inside a ConfinedFolder opened at the fixture's folder. Nothing has
    // been stored yet, so there is no tree.
    DestinationRecords records(lq::ConfinedFolder::open(dir.path()));
    EXPECT_FALSE(records.lastPublished(PublishDestination()).tree);
    auto tree = treeOf({ { "index.html", "1" }, { "pics/a.jpg", "2" } });
    const QString mark = PublicationMark::newId();
    // The tree and the new mark id are stored together, and the mark read back must equal the one
    // given.
    ASSERT_TRUE(records.storeLastPublished(PublishDestination(), *tree, mark));
    const DestinationRecords::LastPublication back = records.lastPublished(PublishDestination());
    ASSERT_TRUE(back.tree);
    EXPECT_EQ(describeTree(back.tree.get()), describeTree(tree.get()));
    EXPECT_EQ(back.mark, mark);
    // Without an id the record holds none, and no destination confirms it.
    ASSERT_TRUE(records.storeLastPublished(PublishDestination(), *tree, QStringLiteral("not an id")));
    EXPECT_TRUE(records.lastPublished(PublishDestination()).tree);
    EXPECT_EQ(records.lastPublished(PublishDestination()).mark, QString());
    // Plain text written over the record, without a seal, reads back as no tree at all.
    writeAll(recordPath(), "<QZlocation/>");
    EXPECT_FALSE(records.lastPublished(PublishDestination()).tree);
}

TEST_F(ChangeSetFolders, ARecordNamingAnythingButAPlainNameIsSetAside)
{
    // One node of the name in a tree of plain ones: as a file, and as the
    // folder that holds a file.
    const auto recordWith = [&](const QString& name, bool asFolder) {
        auto tree = treeOf({ { "index.html", "1" }, { "pictures/a.jpg", "2" } });
        tree->setName(QStringLiteral("homepage"));
        auto node = asFolder ? XmlD::create() : XmlF::create();
        node->setName(name);
        if (asFolder) {
            auto inside = XmlF::create();
            inside->setName(QStringLiteral("victim.txt"));
            node->addChild(inside);
        }
        tree->folderNamed(QStringLiteral("pictures"))->addChild(node);
        return tree;
    };
    // Also when the record spells them as references.
    const QStringList refused = { QStringLiteral(".."), QStringLiteral("."), QString(), QStringLiteral("../victim.txt"), QStringLiteral("/etc/passwd"),
        QStringLiteral("..\\victim.txt"), QStringLiteral("&#x2E;&#x2E;&#x2F;victim.txt"), QStringLiteral("&#x2F;etc&#x2F;passwd"), QStringLiteral("&#x2E;&#x2E;") };
    for (const QString& name : refused) {
        for (const bool asFolder : { false, true }) {
            SCOPED_TRACE(name.toStdString() + (asFolder ? " as a folder" : " as a file"));
            // Names spelled with character references are stored as CONTROL. resealWith then swaps
            // the quoted attribute for the reference text, so the record holds that exact spelling
            // under a valid seal.
            const bool reference = name.contains(QLatin1Char('&'));
            std::shared_ptr<XmlD> tree = recordWith(reference ? QStringLiteral("CONTROL") : name, asFolder);
            ASSERT_TRUE(storeRecordIn(dir.path(), tree.get()));
            if (reference)
                resealWith("\"CONTROL\"", "\"" + name.toUtf8() + "\"");
            QString why;
            // Each refused name, in either kind, makes recordIn give no tree. The reason names the
            // path from pictures/ on and ends by saying every file is sent and none removed.
            EXPECT_FALSE(recordIn(dir.path(), &why));
            EXPECT_TRUE(why.startsWith(QStringLiteral("The record of the last publication was set aside: it names pictures/\""))) << why.toStdString();
            EXPECT_TRUE(why.endsWith(QStringLiteral("Every file is sent and none is removed."))) << why.toStdString();
        }
    }
    // Names that only look like those are plain names, and so are names
    // with tabs and other control characters: a file can have them.
    for (const QString& name : { QStringLiteral("..a"), QStringLiteral("a..b"), QStringLiteral(".htaccess"), QStringLiteral("café & co.txt"),
             QStringLiteral("%2e%2e"), QStringLiteral("a\tb"), QStringLiteral("\t"), QStringLiteral("bell\x07") }) {
        SCOPED_TRACE(name.toStdString());
        std::shared_ptr<XmlD> tree = recordWith(name, false);
        ASSERT_TRUE(storeRecordIn(dir.path(), tree.get()));
        QString why;
        std::shared_ptr<XmlD> back = recordIn(dir.path(), &why);
        ASSERT_TRUE(back) << why.toStdString();
        EXPECT_EQ(describeTree(back.get()), describeTree(tree.get()));
        EXPECT_TRUE(why.isEmpty());
    }
}

TEST(DigestTree, AddressSegmentsNeverSplitOrClimb)
{
    struct Case {
        const char* name;
        const char* segment;
    };
    // Each case shows that a character that would split the address or start another part ('/',
    // '\\', newline, '?', '#', ';') is percent-encoded, so one name stays one segment;
    // "../victim.txt" keeps its dots but loses its slash.
    for (const Case& c : { Case { "../victim.txt", "..%2Fvictim.txt" }, Case { "a\\b", "a%5Cb" }, Case { "a\nb", "a%0Ab" }, Case { "a?b#c;d", "a%3Fb%23c%3Bd" } }) {
        EXPECT_EQ(XmlD::addressSegment(QString::fromUtf8(c.name)), QString::fromUtf8(c.segment)) << c.name;
    }
}

TEST_F(ChangeSetFolders, EveryNameAFileCanHaveComesBackFromTheRecord)
{
    auto tree = XmlD::create();
    tree->setName(QStringLiteral("homepage"));
    // Each hostile name is entered as a root file and as a file inside a folder named "in " plus
    // that name. One more path nests the last name inside a folder named after the first.
    for (const QString& name : hostileNames()) {
        tree->addFileMd5(name, QStringLiteral("1"));
        tree->addFileMd5(QStringLiteral("in ") + name + QLatin1Char('/') + name, QStringLiteral("2"));
    }
    tree->addFileMd5(hostileNames().first() + QLatin1Char('/') + hostileNames().last(), QStringLiteral("3"));
    ASSERT_TRUE(storeRecordIn(dir.path(), tree.get()));
    QString why;
    std::shared_ptr<XmlD> back = recordIn(dir.path(), &why);
    ASSERT_TRUE(back) << why.toStdString();
    EXPECT_EQ(back->name(), QStringLiteral("homepage"));
    EXPECT_EQ(describeTree(back.get()), describeTree(tree.get()));
    // Written and read again, the record stays the same text.
    const QByteArray first = readAll(recordPath());
    // Storing the tree that was read back must give byte-identical text, so writing and reading
    // the record are exact inverses.
    ASSERT_TRUE(storeRecordIn(dir.path(), back.get()));
    EXPECT_EQ(readAll(recordPath()), first);
}

TEST_F(ChangeSetFolders, RecordsOfEarlierVersionsReadAsBefore)
{
    struct Case {
        const char* stored;   // the name attribute as an earlier version wrote it
        const char* name;
    };
    // Each case pairs an attribute as stored with the name expected back. The apostrophe case
    // shows that "&amp;" is decoded once, so "&apos;" stays in the name as text.
    const Case cases[] = {
        { "a&#160; b.html", "a  b.html" },
        { "tab&#009;here.txt", "tab\there.txt" },
        { "caf&eacute; &ldquo;x&rdquo;.txt", "café “x”.txt" },
        { "&#149; item.txt", "• item.txt" },
        { "a &amp; b &quot;c&quot; &lt;d&gt;.txt", "a & b \"c\" <d>.txt" },
        // What the listing once gave for an apostrophe stays what was stored.
        { "Mom&amp;apos;s notes.txt", "Mom&apos;s notes.txt" },
        { "&nbsp;&middot;.txt", "•.txt" },
        { "plain.html", "plain.html" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The record's folder is made before the sealed text is written.
        QDir().mkpath(dir.path() + QStringLiteral("/lastboms"));
        // The record text is written by hand and sealed with the user's seal, so it opens as
        // Sealed and only its name attribute is on trial.
        writeAll(recordPath(), RecordSeal::ofUser()->seal(QStringLiteral("publication"), QString(),
            QByteArray("<QZD name=\"homepage\">\n <QZF name=\"") + c.stored + "\" md5=\"1\"/>\n</QZD>\n"));
        QString why;
        std::shared_ptr<XmlD> stored = recordIn(dir.path(), &why);
        ASSERT_TRUE(stored) << why.toStdString();
        EXPECT_EQ(stored->filePaths(), QStringList { QString::fromUtf8(c.name) });
    }
}

TEST_F(ChangeSetFolders, TheListingTakesEveryNameAsTheFileHasIt)
{
    useBuiltHelperTools();
    const QString site = dir.path() + QStringLiteral("/homepage");
    int i = 0;
    // Each name gets different content, numbered by the running counter, so no two files share a
    // digest.
    for (const QString& name : hostileNames())
        writeAll(site + QLatin1Char('/') + name, "file " + QByteArray::number(++i));
    // Folders of such names (each listed by a run of its own), and every name inside one.
    for (const QString& folderName : { hostileNames().at(2), hostileNames().at(3), hostileNames().at(9), hostileNames().at(10) })
        writeAll(site + QLatin1Char('/') + folderName + QStringLiteral(" folder/") + folderName, "inside " + QByteArray::number(++i));
    // One more folder, named after the fifth hostile name, holds a file for every name.
    for (const QString& name : hostileNames())
        writeAll(site + QStringLiteral("/all in ") + hostileNames().at(4) + QLatin1Char('/') + name, "deeper " + QByteArray::number(++i));
    QString error;
    std::shared_ptr<XmlD> listed = lq::createXmlD(site + QLatin1Char('/'), &error);
    ASSERT_TRUE(listed) << error.toStdString();
    // No name may be refused. If one is, the first reason is printed.
    EXPECT_TRUE(listed->listingFailures().isEmpty()) << listed->listingFailures().value(0).why.toStdString();
    // The listed paths, sorted, must equal exactly what is on disk, hidden files included.
    EXPECT_EQ(sorted(listed->filePaths()), filesIn(site));
    // Every file entry's digest must equal the MD5 of the bytes on disk at that path.
    listed->forEachEntry([&](const DigestEntry& entry) {
        if (entry.file)
            EXPECT_EQ(entry.file->md5(), QString::fromLatin1(QCryptographicHash::hash(readAll(site + QLatin1Char('/') + entry.path), QCryptographicHash::Md5).toHex()))
                << entry.path.toStdString();
    });

    // Stored, and listed again: nothing to send and nothing to remove.
    ASSERT_TRUE(storeRecordIn(dir.path(), listed.get()));
    std::shared_ptr<XmlD> stored = recordIn(dir.path());
    ASSERT_TRUE(stored);
    std::shared_ptr<XmlD> again = lq::createXmlD(site + QLatin1Char('/'));
    ASSERT_TRUE(again);
    // The stored record against a fresh listing of the same site must give nothing to add and
    // nothing to remove.
    auto bom = XmlBom::createWithSourceDest(again.get(), stored.get());
    EXPECT_EQ(bom->addFiles()->filePaths(), QStringList());
    EXPECT_EQ(bom->removeFiles()->filePaths(), QStringList());
}

TEST_F(ChangeSetFolders, TheListingNamesWhatItCannotTakeAndNothingOfItIsRemoved)
{
    useBuiltHelperTools();
    const QString site = dir.path() + QStringLiteral("/homepage");
    writeAll(site + QStringLiteral("/index.html"), "home");
    writeAll(site + QStringLiteral("/files/kept.txt"), "kept");
    // A name in Latin-1, not UTF-8; a link to nothing; a pipe.
    const QByteArray latin1 = QFile::encodeName(site + QStringLiteral("/files/")) + "caf\xe9.txt";
    const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // A link to a file that does not exist, and a FIFO. The listing refuses both.
    ASSERT_EQ(::symlink("nowhere.txt", QFile::encodeName(site + QStringLiteral("/files/dangling.txt")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(site + QStringLiteral("/pipe")).constData(), 0644), 0);

    std::shared_ptr<XmlD> listed = lq::createXmlD(site + QLatin1Char('/'));
    ASSERT_TRUE(listed);
    // The listing still succeeds, with only the two ordinary files.
    EXPECT_EQ(sorted(listed->filePaths()), list({ "files/kept.txt", "index.html" }));
    QStringList failures;
    for (const FileFailure& failure : listed->listingFailures())
        failures.append(failure.path + QStringLiteral(": ") + failure.why);
    // Each refused entry is reported with its path and reason. The Latin-1 byte shows in the path
    // as the escaped text \xE9.
    EXPECT_EQ(sorted(failures), list({ "files/caf\\xE9.txt: its name is not UTF-8 text", "files/dangling.txt: it is a link, which is never followed",
                                    "pipe: it is neither a file nor a folder" }));

    // Published before: none of them is removed now.
    auto stored = treeOf({ { "index.html", "1" }, { "files/dangling.txt", "2" }, { "pipe", "3" }, { "gone.html", "4" } });
    // dangling.txt and pipe were published before and are now refused by the listing. Neither is
    // removed; only gone.html, which is really absent, is removed.
    auto bom = XmlBom::createWithSourceDest(listed.get(), stored.get());
    EXPECT_EQ(bom->removeFiles()->filePaths(), list({ "gone.html" }));
    // A name Qt cannot give is removed by its bytes.
    ::unlink(latin1.constData());
}

