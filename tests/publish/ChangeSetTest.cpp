// What a change set asks of the destination before its first change: the
// folders whose marks are read, and the record stored while the changes
// are made.
#include "publish/ChangeSet.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include "support/Md5Text.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<XmlD> digestTree(std::initializer_list<std::pair<const char*, const char*>> files)
{
    auto tree = XmlD::create();
    for (const auto& [path, md5] : files)
        tree->addFileMd5(QString::fromUtf8(path), QString::fromUtf8(md5));
    return tree;
}

// The change set from the last record to the site as built, as the
// publisher makes it.
ChangeSet changesFrom(const std::shared_ptr<XmlD>& last, const std::shared_ptr<XmlD>& current)
{
    ChangeSet changes;
    changes.current = current;
    changes.lastPublished = last;
    changes.made = XmlBom::createWithSourceDest(current.get(), last.get());
    changes.bom = changes.made.get();
    return changes;
}

QStringList folderPaths(const QList<ChangeSet::Folder>& folders)
{
    QStringList paths;
    for (const ChangeSet::Folder& folder : folders)
        paths.append(folder.path);
    return paths;
}

} // namespace

// Only the folders the run sends into or removes from, and those above
// them, have their marks read: a site's other folders are never asked.
TEST(ChangeSet, TheFoldersAskedAreThoseWithAChangeAndThoseAboveThem)
{
    const auto last = digestTree({ { "index.html", "1" }, { "notes/a.txt", "1" }, { "notes/old/b.txt", "1" }, { "pictures/p.jpg", "1" },
        { "bitmaps/b.png", "1" }, { "blog/2026/post.html", "1" } });
    const struct {
        const char* what;
        std::shared_ptr<XmlD> current;
        QStringList folders;
    } cases[] = {
        { "only a page at the top changed",
            digestTree({ { "index.html", "2" }, { "notes/a.txt", "1" }, { "notes/old/b.txt", "1" }, { "pictures/p.jpg", "1" }, { "bitmaps/b.png", "1" },
                { "blog/2026/post.html", "1" } }),
            {} },
        { "a file of notes changed",
            digestTree({ { "index.html", "1" }, { "notes/a.txt", "2" }, { "notes/old/b.txt", "1" }, { "pictures/p.jpg", "1" }, { "bitmaps/b.png", "1" },
                { "blog/2026/post.html", "1" } }),
            { QStringLiteral("notes") } },
        { "a file deep in blog removed",
            digestTree({ { "index.html", "1" }, { "notes/a.txt", "1" }, { "notes/old/b.txt", "1" }, { "pictures/p.jpg", "1" }, { "bitmaps/b.png", "1" } }),
            { QStringLiteral("blog"), QStringLiteral("blog/2026") } },
        { "a new folder below notes, and a picture",
            digestTree({ { "index.html", "1" }, { "notes/a.txt", "1" }, { "notes/old/b.txt", "1" }, { "notes/new/c.txt", "1" }, { "pictures/p.jpg", "2" },
                { "bitmaps/b.png", "1" }, { "blog/2026/post.html", "1" } }),
            { QStringLiteral("notes"), QStringLiteral("pictures"), QStringLiteral("notes/new") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(folderPaths(changesFrom(last, c.current).changedFolders()), c.folders);
    }
}

// The changes come removals first, then the files sent; the record held
// while they go keeps every file the destination holds: one about to be
// replaced or removed with its content unknown; a file the run adds is
// held on proof of the bytes it sends (their digest and size), never as
// the site's; the files no change touches as they were.
TEST(ChangeSet, TheRecordWhileTheChangesGoForgetsNoFileAndClaimsNoNewContent)
{
    const auto last = digestTree({ { "kept.html", "a" }, { "changed.html", "b" }, { "dropped.html", "c" }, { "other.html", "f" } });
    const auto current = digestTree({ { "kept.html", "a" }, { "changed.html", "B" }, { "new.html", "d" }, { "notes/new.txt", "e" } });
    const ChangeSet changes = changesFrom(last, current);
    const QList<ChangeSet::Change> inOrder = changes.changesInOrder();
    QStringList order;
    for (const ChangeSet::Change& change : inOrder)
        order.append((change.removal ? QStringLiteral("- ") : QStringLiteral("+ ")) + change.path + QLatin1Char(' ') + change.md5);
    EXPECT_EQ(order, QStringList({ QStringLiteral("- dropped.html "), QStringLiteral("- other.html "), QStringLiteral("+ changed.html B"),
                         QStringLiteral("+ new.html d"), QStringLiteral("+ notes/new.txt e") }));

    const QString unknown = XmlF::unknownContent();
    // A file whose size is not known is held on its digest alone.
    const QHash<QString, qint64> sizes { { QStringLiteral("new.html"), 12 } };
    const auto heldIn = [](const XmlD& record) {
        QStringList held;
        record.forEachEntry([&](const DigestEntry& entry) {
            if (entry.file)
                held.append(entry.path + QLatin1Char('=') + entry.file->md5() + QLatin1Char(' ') + lq::proofText(entry.file->proofs()));
        });
        return held;
    };
    // All at once, or one by one as a road begins them: the same record.
    // Changes not begun leave their files as the last record holds them.
    for (const bool oneByOne : { false, true }) {
        SCOPED_TRACE(oneByOne ? "one by one" : "at once");
        const std::shared_ptr<XmlD> record = std::dynamic_pointer_cast<XmlD>(last->copyWithZone());
        const QList<ChangeSet::Change> begun { inOrder[0], inOrder[2], inOrder[3], inOrder[4] };
        if (oneByOne) {
            for (const ChangeSet::Change& change : begun)
                ChangeSet::holdWhileChanging(*record, { change }, sizes);
        } else {
            ChangeSet::holdWhileChanging(*record, begun, sizes);
        }
        EXPECT_EQ(heldIn(*record), QStringList({ QStringLiteral("kept.html=a "), QStringLiteral("changed.html=") + unknown + QLatin1Char(' '),
                                       QStringLiteral("dropped.html=") + unknown + QLatin1Char(' '), QStringLiteral("other.html=f "),
                                       QStringLiteral("new.html=") + unknown + QStringLiteral(" d:12"),
                                       QStringLiteral("notes/new.txt=") + unknown + QStringLiteral(" e:-1") }));
    }
    // The last record itself is left as it was.
    EXPECT_EQ(last->fileAt(QStringLiteral("changed.html"))->md5(), QStringLiteral("b"));
}

// A file held on proof keeps its proofs through the record's text, takes
// the proof of each run that may send it again, and is the site's once it
// arrived; the removals of a change set carry its proofs.
TEST(ChangeSet, AFileHeldOnProofKeepsItsProofsUntilItArrives)
{
    const QString first = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString second = QStringLiteral("fedcba9876543210fedcba9876543210");
    auto record = XmlD::create();
    record->addFileMd5(QStringLiteral("kept.html"), first);
    record->holdOnProof(QStringLiteral("pages/new.html"), first, 40);
    record->holdOnProof(QStringLiteral("pages/new.html"), second, 41);
    // A file the record holds as the site's is not put on proof.
    record->holdOnProof(QStringLiteral("kept.html"), second, 41);
    const std::shared_ptr<XmlD> read = std::dynamic_pointer_cast<XmlD>(XmlBase::createWithXmlRootDir(record->createXml(), QString()));
    ASSERT_TRUE(read);
    const XmlF* held = read->fileAt(QStringLiteral("pages/new.html"));
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->contentUnknown());
    EXPECT_EQ(held->proofs(), FileProofs({ { first, 40 }, { second, 41 } }));
    ASSERT_TRUE(read->fileAt(QStringLiteral("kept.html")));
    EXPECT_FALSE(read->fileAt(QStringLiteral("kept.html"))->heldOnProof());
    EXPECT_TRUE(read->fileAt(QStringLiteral("kept.html"))->contentUnknown());

    // Dropped by the site: its removal carries the proofs.
    const auto current = digestTree({ { "kept.html", "a" } });
    const ChangeSet changes = changesFrom(read, current);
    const XmlF* removal = changes.bom->removeFiles()->fileAt(QStringLiteral("pages/new.html"));
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->proofs(), held->proofs());

    // Arrived: the site's, with its digest.
    record->addFileMd5(QStringLiteral("pages/new.html"), second);
    EXPECT_FALSE(record->fileAt(QStringLiteral("pages/new.html"))->heldOnProof());
    EXPECT_EQ(record->fileAt(QStringLiteral("pages/new.html"))->md5(), second);

    // A text of proofs that is not of their shape proves nothing.
    for (const char* text : { "xyz:12", "0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef:", "0123456789ABCDEF0123456789ABCDEF:3",
             "0123456789abcdef0123456789abcdef:-2" })
        EXPECT_TRUE(lq::proofsFrom(QString::fromUtf8(text)).isEmpty()) << text;
}

// A proof carries the SHA-256 of the bytes beside their MD5 and size, from
// the site's listing through the change set into the record's text and
// back; a record written before proofs carried one still reads, its proofs
// without it; a SHA-256 field of another shape gives no proof at all.
TEST(ChangeSet, AProofCarriesTheSha256OfTheBytesAndAnOldOneReadsWithout)
{
    const QString md5 = QString::fromStdString(md5Of("the new page"));
    const QString sha256 = QString::fromStdString(sha256Of("the new page"));
    auto current = digestTree({ { "kept.html", "a" } });
    current->addFileMd5(QStringLiteral("pages/new.html"), md5);
    current->fileAt(QStringLiteral("pages/new.html"))->setSha256(sha256);
    const ChangeSet changes = changesFrom(digestTree({ { "kept.html", "a" } }), current);
    const QList<ChangeSet::Change> inOrder = changes.kept().changesInOrder();
    ASSERT_EQ(inOrder.size(), 1);
    EXPECT_EQ(inOrder[0].sha256, sha256);
    auto record = XmlD::create();
    ChangeSet::holdWhileChanging(*record, inOrder, { { QStringLiteral("pages/new.html"), 12 } });
    const QString text = record->createXml();
    EXPECT_TRUE(text.contains(QStringLiteral("proof=\"") + md5 + QStringLiteral(":12:") + sha256 + QLatin1Char('"'))) << text.toStdString();
    const std::shared_ptr<XmlD> read = std::dynamic_pointer_cast<XmlD>(XmlBase::createWithXmlRootDir(text, QString()));
    ASSERT_TRUE(read && read->fileAt(QStringLiteral("pages/new.html")));
    EXPECT_EQ(read->fileAt(QStringLiteral("pages/new.html"))->proofs(), FileProofs({ { md5, 12, sha256 } }));

    // The text of an earlier version, and proofs of both kinds together.
    EXPECT_EQ(lq::proofsFrom(md5 + QStringLiteral(":12")), FileProofs({ { md5, 12, QString() } }));
    const FileProofs mixed { { md5, 12, QString() }, { md5, -1, sha256 } };
    EXPECT_EQ(lq::proofsFrom(lq::proofText(mixed)), mixed);

    for (const QString& malformed : { md5 + QStringLiteral(":12:"), md5 + QStringLiteral(":12:") + sha256.left(63),
             md5 + QStringLiteral(":12:") + sha256 + QLatin1Char('0'), md5 + QStringLiteral(":12:") + sha256.toUpper(),
             md5 + QStringLiteral(":12:") + sha256 + QLatin1Char(':') + sha256, md5 + QStringLiteral(":12,") + md5 + QStringLiteral(":3:xyz") })
        EXPECT_TRUE(lq::proofsFrom(malformed).isEmpty()) << malformed.toStdString();

    // Checked by the digest each carries: the SHA-256 where it has one.
    const lq::ContentDigest::Hex bytes = lq::ContentDigest::of("the new page");
    EXPECT_EQ(bytes.md5, md5);
    EXPECT_EQ(bytes.sha256, sha256);
    EXPECT_TRUE(lq::proves({ md5, 12, sha256 }, bytes, 12));
    EXPECT_FALSE(lq::proves({ md5, 13, sha256 }, bytes, 12));
    EXPECT_TRUE(lq::proves({ QString(32, QLatin1Char('0')), 12, sha256 }, bytes, 12));
    EXPECT_FALSE(lq::proves({ md5, 12, QString(64, QLatin1Char('0')) }, bytes, 12));
    EXPECT_TRUE(lq::proves({ md5, -1, QString() }, bytes, 12));
}
