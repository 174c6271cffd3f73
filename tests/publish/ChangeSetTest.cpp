// What a change set asks of the destination before its first change: the
// folders whose marks are read, and the record stored while the changes
// are made.
#include "publish/ChangeSet.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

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

// The record stored before the first change keeps every file the
// destination holds: one about to be replaced with its content unknown,
// one about to be removed as it is, and claims no file the run adds.
TEST(ChangeSet, TheRecordBeforeTheChangesForgetsNoFileAndClaimsNoNewContent)
{
    const auto last = digestTree({ { "kept.html", "a" }, { "changed.html", "b" }, { "dropped.html", "c" } });
    const auto current = digestTree({ { "kept.html", "a" }, { "changed.html", "B" }, { "new.html", "d" } });
    const std::shared_ptr<XmlD> record = changesFrom(last, current).recordBeforeChanges();
    ASSERT_TRUE(record);
    QStringList held;
    record->forEachEntry([&](const DigestEntry& entry) {
        if (entry.file)
            held.append(entry.path + QLatin1Char('=') + entry.file->md5());
    });
    EXPECT_EQ(held, QStringList({ QStringLiteral("kept.html=a"), QStringLiteral("changed.html=") + XmlF::unknownContent(),
                        QStringLiteral("dropped.html=c") }));
    // The last record itself is left as it was.
    EXPECT_EQ(last->fileAt(QStringLiteral("changed.html"))->md5(), QStringLiteral("b"));
}
