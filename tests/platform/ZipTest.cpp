/*
 * Exercises the archive functions end to end. Members are added with the zip tool, and archives
 * are unpacked into a folder with their element files read as trees. An icon and a comment are
 * kept in the archive, and one member is read into memory within a size bound. Each test gets a
 * fresh temporary folder holding "source", "target" and "outside": files are written to source,
 * packed, and unpacked into target, while outside shows whether anything escaped. The unzip tool's
 * listing gives an independent view of what an archive holds, and captured log lines show which
 * failures were reported.
 */
#include "model/core/ElementFiles.h"
#include "model/core/XmlBase.h"
#include "model/core/ElementArchives.h"
#include "platform/FileHelpers.h"
#include "platform/InputLimits.h"
#include "platform/Process.h"
#include "platform/Zip.h"
#include "support/HeapPeak.h"
#include "support/LogCapture.h"
#include "support/Printers.h"
#include "support/TestFiles.h"
#include "support/ZipBytes.h"
#include "model/core/ModelSettings.h"
#include "platform/ImageFiles.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Fixed path of the unzip tool, used to list members and to test an archive; the tests need it
// installed there.
const QString unzipTool = QStringLiteral("/usr/bin/unzip");

// An element file whose root is a plain element carrying the name.
QByteArray elementFile(const char* name)
{
    // The root's name attribute is what a read tree reports, so names() tells which files were
    // read.
    return QByteArray("<xmlbase name=\"") + name + "\">\n</xmlbase>\n";
}

// The member names of the archive, as the tool lists them.
QStringList members(const QString& archive)
{
    // -Z puts unzip in its zipinfo mode and -1 prints only the names, one per line, in the order
    // the archive stores them.
    const lq::ProcessResult result = lq::runProcess(unzipTool, { QStringLiteral("-Z"), QStringLiteral("-1"), archive });
    EXPECT_TRUE(result.succeeded()) << result.failureDetail(unzipTool).toStdString();
    // SkipEmptyParts drops the empty piece after the final line feed.
    return QString::fromUtf8(result.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every file, folder and link below the folder, relative to it, sorted.
QStringList contents(const QString& folder)
{
    QStringList found;
    // Hidden and System take in dot files and links, including links whose target is gone, so
    // anything an unpacking leaves behind is seen.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // Sorted so comparisons do not depend on the order the iterator walks the tree.
    found.sort();
    return found;
}

// A temporary folder per test with three subfolders, removed with everything in it when the
// fixture goes.
class Zip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const QString& name : { QStringLiteral("source"), QStringLiteral("target"), QStringLiteral("outside") })
            ASSERT_TRUE(QDir(dir.path()).mkpath(name));
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString source() const { return path(QStringLiteral("source")); }
    QString target() const { return path(QStringLiteral("target")); }
    QString outside() const { return path(QStringLiteral("outside")); }

    // An archive of three element files, a picture folder, a text and an unreadable element file.
    QString themeArchive()
    {
        // broken.xmlbase holds no element and notes.txt is no element file, so unpacking this
        // archive yields only the trees site, theme and x, in that order.
        writeAll(source() + QStringLiteral("/site.xmlbase"), elementFile("site"));
        writeAll(source() + QStringLiteral("/theme.xmlbase"), elementFile("theme"));
        writeAll(source() + QStringLiteral("/sub/x.xmlbase"), elementFile("x"));
        writeAll(source() + QStringLiteral("/sub/broken.xmlbase"), "no element here");
        writeAll(source() + QStringLiteral("/bitmaps2/b1.png"), "pixels");
        writeAll(source() + QStringLiteral("/notes.txt"), "notes");
        const QString archive = path(QStringLiteral("theme.qvzip"));
        // Each call adds one member; && stops at the first failure, which the EXPECT then reports.
        const bool added = lq::zipAdd(archive, source(), QStringLiteral("site.xmlbase"), false)
            && lq::zipAdd(archive, source(), QStringLiteral("theme.xmlbase"), false)
            && lq::zipAdd(archive, source(), QStringLiteral("sub"), true)
            && lq::zipAdd(archive, source(), QStringLiteral("bitmaps2"), true)
            && lq::zipAdd(archive, source(), QStringLiteral("notes.txt"), false);
        EXPECT_TRUE(added);
        return archive;
    }

    QTemporaryDir dir;
};

// Bounds lowered for the time of a test, so that archives past them stay small.
class LoweredLimits {
public:
    // The member initializer runs before this body, so _saved holds the bounds in force before
    // lowering. The destructor restores them even when an ASSERT ends the test early.
    explicit LoweredLimits(const lq::InputLimits& limits) { lq::setInputLimits(limits); }
    ~LoweredLimits() { lq::setInputLimits(_saved); }

private:
    lq::InputLimits _saved = lq::inputLimits();
};

// Names in list order, so comparisons check the order as well as the content.
QStringList names(const XmlBaseList& trees)
{
    QStringList list;
    for (const XmlBasePtr& tree : trees)
        list << tree->name();
    return list;
}

} // namespace

// --- Adding members ----------------------------------------------------------------

TEST_F(Zip, MembersArePathsBelowTheFolder)
{
    writeAll(source() + QStringLiteral("/a.txt"), "a");
    writeAll(source() + QStringLiteral("/pics/p1.png"), "p1");
    writeAll(source() + QStringLiteral("/pics/deep/p2.png"), "p2");
    // A name that begins with a dash, to show it reaches the archive as a member.
    writeAll(source() + QStringLiteral("/-dash.txt"), "dash");
    const QString archive = path(QStringLiteral("a.qvzip"));

    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("a.txt"), false));
    // Without the flag a folder adds only its own entry.
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("pics"), false));
    // Compared unsorted: members are listed in the order they were added.
    EXPECT_EQ(members(archive), (QStringList { QStringLiteral("a.txt"), QStringLiteral("pics/") }));

    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("pics"), true));
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("-dash.txt"), false));
    // Sorted because the order of files within a recursively added folder is the tool's.
    QStringList listed = members(archive);
    listed.sort();
    EXPECT_EQ(listed, (QStringList { QStringLiteral("-dash.txt"), QStringLiteral("a.txt"), QStringLiteral("pics/"),
                          QStringLiteral("pics/deep/"), QStringLiteral("pics/deep/p2.png"), QStringLiteral("pics/p1.png") }));

    // Adding a member again replaces it.
    writeAll(source() + QStringLiteral("/a.txt"), "a, changed");
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("a.txt"), false));
    // Added again, the member is listed once, and unpacking gives the changed content.
    EXPECT_EQ(members(archive).count(QStringLiteral("a.txt")), 1);
    ASSERT_TRUE(lq::unzipElementTrees(archive, target()).has_value());
    EXPECT_EQ(readAll(target() + QStringLiteral("/a.txt")), QByteArray("a, changed"));
}

// Several members go in with one run of the tool, in the order given, as
// adding them one after the other puts them; one that is missing fails the
// whole run and adds nothing.
TEST_F(Zip, SeveralMembersAreAddedInTheOrderGiven)
{
    writeAll(source() + QStringLiteral("/site.xmlbase"), elementFile("site"));
    writeAll(source() + QStringLiteral("/theme.xmlbase"), elementFile("theme"));
    writeAll(source() + QStringLiteral("/bitmaps2/b2.png"), "b2");
    writeAll(source() + QStringLiteral("/bitmaps2/b1.png"), "b1");
    // An empty file, which still becomes a member.
    writeAll(source() + QStringLiteral("/sequence-3"), "");
    const QStringList given { QStringLiteral("theme.xmlbase"), QStringLiteral("site.xmlbase"), QStringLiteral("bitmaps2"),
        QStringLiteral("sequence-3") };

    const QString together = path(QStringLiteral("together.qvzip"));
    // The list form with recursion on, so bitmaps2 brings its files.
    ASSERT_TRUE(lq::zipAdd(together, source(), given, true));
    const QString apart = path(QStringLiteral("apart.qvzip"));
    for (const QString& member : given)
        ASSERT_TRUE(lq::zipAdd(apart, source(), member, true));
    // b1.png is listed before b2.png although b2.png was written first.
    EXPECT_EQ(members(together), (QStringList { QStringLiteral("theme.xmlbase"), QStringLiteral("site.xmlbase"),
                                     QStringLiteral("bitmaps2/"), QStringLiteral("bitmaps2/b1.png"), QStringLiteral("bitmaps2/b2.png"),
                                     QStringLiteral("sequence-3") }));
    EXPECT_EQ(members(together), members(apart));
    ASSERT_TRUE(lq::unzipElementTrees(together, target()).has_value());
    EXPECT_EQ(readAll(target() + QStringLiteral("/bitmaps2/b2.png")), QByteArray("b2"));
    EXPECT_EQ(readAll(target() + QStringLiteral("/site.xmlbase")), elementFile("site"));

    const QString refused = path(QStringLiteral("refused.qvzip"));
    // One missing name refuses the whole list, and no archive file is left behind.
    EXPECT_FALSE(lq::zipAdd(refused, source(), { QStringLiteral("site.xmlbase"), QStringLiteral("missing.xmlbase") }, true));
    EXPECT_FALSE(QFileInfo::exists(refused));
}

TEST_F(Zip, FailuresOfTheZipToolAreReported)
{
    const QString archive = path(QStringLiteral("a.qvzip"));
    struct Case {
        QString folder;
        QString member;
    };
    // A member missing from an existing folder, and a folder that does not exist.
    const std::vector<Case> cases {
        { source(), QStringLiteral("missing.txt") },              // nothing to add
        { path(QStringLiteral("no-such-folder")), QStringLiteral("a.txt") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member.toStdString());
        LogCapture log;
        EXPECT_FALSE(lq::zipAdd(archive, c.folder, c.member, false));
        // Each failure logs exactly one line, and no archive is created.
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines.first().startsWith(QStringLiteral("zip failed: "))) << log.lines.first().toStdString();
        EXPECT_FALSE(QFile::exists(archive));
    }
}

TEST_F(Zip, ANameWithALineEndIsRefusedNotLeftOut)
{
    // The tool reads a name a line: such a name would reach it as two others.
    struct Case {
        const char* member;    // what is added
        bool recursive;
        const char* reported;  // the name the refusal shows
    };
    // Line feed and carriage return are shown in the refusal as \x0a and \x0d. The first two cases
    // hide the line end in a file inside a folder added recursively; the third puts it in the
    // member's own name.
    const Case cases[] = {
        { "bitmaps2", true, "bitmaps2/b\\x0a1.png" },
        { "bitmaps2", true, "bitmaps2/c\\x0d.png" },
        { "d\nplain.txt", false, "d\\x0aplain.txt" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        // Cleared each round so only that round's odd name is present.
        lq::removeItem(source());
        writeAll(source() + QStringLiteral("/bitmaps2/a.png"), "a");
        writeAll(source() + QStringLiteral("/d"), "d");
        writeAll(source() + QStringLiteral("/plain.txt"), "plain");
        // The reported name with its escapes turned back into a real line end, created as a file.
        writeAll(source() + QLatin1Char('/') + QString::fromUtf8(c.reported).replace(QStringLiteral("\\x0a"), QStringLiteral("\n")).replace(QStringLiteral("\\x0d"), QStringLiteral("\r")), "x");
        const QString archive = path(QStringLiteral("lines.qvzip"));
        QFile::remove(archive);
        // What was in the archive before stays as it was.
        ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("plain.txt"), false));
        // Kept to show, byte for byte, that a refused add leaves the archive as it was.
        const QByteArray before = readAll(archive);
        LogCapture log;
        EXPECT_FALSE(lq::zipAdd(archive, source(), QString::fromUtf8(c.member), c.recursive));
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines.first().startsWith(QStringLiteral("zip failed: cannot add \"") + QString::fromUtf8(c.reported) + QStringLiteral("\" to ")))
            << log.lines.first().toStdString();
        EXPECT_TRUE(log.lines.first().endsWith(QStringLiteral("its name holds a line end"))) << log.lines.first().toStdString();
        EXPECT_EQ(readAll(archive), before);
    }
}

TEST_F(Zip, AMemberIsRenamedInPlaceToANameOfItsLength)
{
    // The old and new member names are of the same length, which renaming in place requires.
    writeAll(source() + QStringLiteral("/sequence-0917"), "");
    writeAll(source() + QStringLiteral("/site.xmlbase"), elementFile("site"));
    const QString archive = path(QStringLiteral("renamed.qvzip"));
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("site.xmlbase"), false));
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("sequence-0917"), false));
    const QByteArray bytes = readAll(archive);

    // Works on the archive's bytes in memory and answers nothing when it cannot rename.
    const std::optional<QByteArray> renamed = lq::zipWithMemberRenamed(bytes, "sequence-0917", "sequence-0003");
    ASSERT_TRUE(renamed.has_value());
    writeAll(archive, *renamed);
    EXPECT_EQ(members(archive), (QStringList { QStringLiteral("site.xmlbase"), QStringLiteral("sequence-0003") }));
    // -t tests every member and -q keeps the output short, so renaming that broke the archive
    // fails here.
    const lq::ProcessResult test = lq::runProcess(unzipTool, { QStringLiteral("-tq"), archive });
    EXPECT_TRUE(test.succeeded()) << test.output.constData() << test.error.constData();
    ASSERT_TRUE(lq::unzipElementTrees(archive, target()).has_value());
    EXPECT_EQ(readAll(target() + QStringLiteral("/site.xmlbase")), elementFile("site"));

    // Another length, a member that is not there, what is no archive: nothing.
    EXPECT_FALSE(lq::zipWithMemberRenamed(bytes, "sequence-0917", "sequence-3").has_value());
    EXPECT_FALSE(lq::zipWithMemberRenamed(bytes, "sequence-0918", "sequence-0003").has_value());
    EXPECT_FALSE(lq::zipWithMemberRenamed(bytes.left(bytes.size() - 30), "sequence-0917", "sequence-0003").has_value());
}

// --- Unpacking ------------------------------------------------------------------------

TEST_F(Zip, UnzipAnswersTheElementTreesInListingOrder)
{
    const QString archive = themeArchive();
    LogCapture log;
    const std::optional<XmlBaseList> trees = lq::unzipElementTrees(archive, target());
    ASSERT_TRUE(trees.has_value());
    // The unreadable element file is skipped; the text is unpacked but not read.
    EXPECT_EQ(names(*trees), (QStringList { QStringLiteral("site"), QStringLiteral("theme"), QStringLiteral("x") }));
    // Every file, the skipped ones included, is unpacked exactly as in source.
    EXPECT_EQ(contents(target()), contents(source()));
    EXPECT_EQ(readAll(target() + QStringLiteral("/bitmaps2/b1.png")), QByteArray("pixels"));
    // Skipping an unreadable element file is not reported as a zip failure.
    EXPECT_TRUE(log.lines.filter(QStringLiteral("zip failed")).isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Zip, ElementTreesComeInTheArchivesOrderNotInNameOrder)
{
    // The theme is added before the site, so the archive lists it first.
    writeAll(source() + QStringLiteral("/theme.xmlbase"), elementFile("theme"));
    writeAll(source() + QStringLiteral("/site.xmlbase"), elementFile("site"));
    const QString archive = path(QStringLiteral("order.qvzip"));
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("theme.xmlbase"), false));
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("site.xmlbase"), false));
    // Checked first, so the expectation below rests on theme being listed before site.
    ASSERT_EQ(members(archive), (QStringList { QStringLiteral("theme.xmlbase"), QStringLiteral("site.xmlbase") }));

    const std::optional<XmlBaseList> trees = lq::unzipElementTrees(archive, target());
    ASSERT_TRUE(trees.has_value());
    EXPECT_EQ(names(*trees), (QStringList { QStringLiteral("theme"), QStringLiteral("site") }));
}

TEST_F(Zip, UnzipReplacesFilesOfTheSameName)
{
    const QString archive = themeArchive();
    writeAll(target() + QStringLiteral("/theme.xmlbase"), elementFile("old theme"));
    // A file the archive does not hold stays, while theme.xmlbase is overwritten.
    writeAll(target() + QStringLiteral("/mine.txt"), "kept");
    const std::optional<XmlBaseList> trees = lq::unzipElementTrees(archive, target());
    ASSERT_TRUE(trees.has_value());
    EXPECT_EQ(names(*trees), (QStringList { QStringLiteral("site"), QStringLiteral("theme"), QStringLiteral("x") }));
    EXPECT_EQ(readAll(target() + QStringLiteral("/theme.xmlbase")), elementFile("theme"));
    EXPECT_EQ(readAll(target() + QStringLiteral("/mine.txt")), QByteArray("kept"));
}

TEST_F(Zip, EmptyArchiveGivesNoTrees)
{
    const QString archive = path(QStringLiteral("empty.qvzip"));
    // An archive with no entries gives success with no trees, and nothing is written.
    writeAll(archive, zipBytes({}));
    const std::optional<XmlBaseList> trees = lq::unzipElementTrees(archive, target());
    ASSERT_TRUE(trees.has_value());
    EXPECT_TRUE(trees->isEmpty());
    EXPECT_TRUE(contents(target()).isEmpty());
}

TEST_F(Zip, UnzipOfWhatIsNoArchiveFails)
{
    writeAll(path(QStringLiteral("junk.qvzip")), "not a zip archive");
    struct Case {
        QString archive;
        QString folder;
    };
    // A missing archive, bytes that are no archive, and a target folder that does not exist;
    // themeArchive() here also fills source.
    const std::vector<Case> cases {
        { path(QStringLiteral("missing.qvzip")), target() },
        { path(QStringLiteral("junk.qvzip")), target() },
        { themeArchive(), path(QStringLiteral("no-such-folder")) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive.toStdString() + " into " + c.folder.toStdString());
        LogCapture log;
        EXPECT_FALSE(lq::unzipElementTrees(c.archive, c.folder).has_value());
        EXPECT_FALSE(log.lines.filter(QStringLiteral("zip failed: ")).isEmpty());
        EXPECT_TRUE(contents(target()).isEmpty());
    }
}

TEST_F(Zip, UnsafeArchivesAreRefusedAndWriteNothing)
{
    // As bytes, to build absolute member names and link targets pointing at outside.
    const QByteArray outsideFolder = outside().toUtf8();
    const QByteArray element = elementFile("evil");
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
    };
    // A third field of true makes the entry a link whose data is its target. The first and last
    // cases put an ordinary member beside the refused one, to show the archive is refused whole.
    const std::vector<Case> cases {
        { "parent path", { { "good.xmlbase", elementFile("good") }, { "../outside/evil.xmlbase", element } } },
        { "parent inside the path", { { "sub/../../outside/evil.xmlbase", element } } },
        { "backslash parent path", { { "..\\outside\\evil.xmlbase", element } } },
        { "absolute path", { { outsideFolder + "/evil.xmlbase", element } } },
        { "link out, then a file through it",
            { { "link", outsideFolder, true }, { "link/evil.xmlbase", element } } },
        { "link alone", { { "good.xmlbase", elementFile("good") }, { "evil.xmlbase", outsideFolder + "/secret.xmlbase", true } } },
    };
    writeAll(outside() + QStringLiteral("/secret.xmlbase"), elementFile("secret"));
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = path(QStringLiteral("unsafe%1.qvzip").arg(++round));
        writeAll(archive, zipBytes(c.entries));
        // The tool lists every entry, so the refusal comes from the checks and not from a damaged
        // archive.
        ASSERT_EQ(members(archive).size(), qsizetype(c.entries.size()));

        LogCapture log;
        EXPECT_FALSE(lq::unzipElementTrees(archive, target()).has_value());
        EXPECT_EQ(log.lines.filter(QStringLiteral("zip failed: refusing")).size(), 1)
            << log.lines.join(QLatin1Char('\n')).toStdString();
        // Nothing is written, not even good.xmlbase.
        EXPECT_TRUE(contents(target()).isEmpty()) << contents(target()).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(contents(outside()), QStringList { QStringLiteral("secret.xmlbase") });
        // The folder above target also stays free of evil.xmlbase.
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("evil.xmlbase"))));
    }
}

TEST_F(Zip, ExistingLinksOutOfTheFolderAreNotWrittenThrough)
{
    // The folder already holds a link that leads out of it; an ordinary
    // archive member below that link would be written outside.
    writeAll(source() + QStringLiteral("/sub/x.xmlbase"), elementFile("x"));
    const QString archive = path(QStringLiteral("plain.qvzip"));
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("sub"), true));
    // target/sub becomes a link to outside, where the archive has a folder sub.
    ASSERT_TRUE(QFile::link(outside(), target() + QStringLiteral("/sub")));

    LogCapture log;
    EXPECT_FALSE(lq::unzipElementTrees(archive, target()).has_value());
    EXPECT_EQ(log.lines.filter(QStringLiteral("zip failed: refusing")).size(), 1);
    // Refused before anything passed through the link.
    EXPECT_TRUE(contents(outside()).isEmpty());

    // A link that stays inside the folder is harmless.
    ASSERT_TRUE(QFile::remove(target() + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir(target()).mkpath(QStringLiteral("real")));
    // Now sub leads to target/real, inside the folder, and x.xmlbase lands there.
    ASSERT_TRUE(QFile::link(target() + QStringLiteral("/real"), target() + QStringLiteral("/sub")));
    const std::optional<XmlBaseList> trees = lq::unzipElementTrees(archive, target());
    ASSERT_TRUE(trees.has_value());
    EXPECT_EQ(names(*trees), QStringList { QStringLiteral("x") });
    EXPECT_TRUE(QFile::exists(target() + QStringLiteral("/real/x.xmlbase")));
}

TEST_F(Zip, NamesAreCheckedAsTheArchiveStoresThem)
{
    // The folder holds a link "out" that leads outside. The tool lists
    // "o\x01ut" as "o^Aut" but writes it as "out", through the link.
    ASSERT_TRUE(QFile::link(outside(), target() + QStringLiteral("/out")));
    const QByteArray element = elementFile("evil");
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        const char* reason;
    };
    // The fifth field sets a Unicode path field, which is checked like the name; each case must
    // fail for the reason given.
    const std::vector<Case> cases {
        { "control character hiding the link's name", { { "o\x01ut/pwned.txt", "pwned" } }, "has control characters" },
        { "control character after a parent component", { { "..\x01/outside/evil.xmlbase", element } }, "has control characters" },
        { "line feed in an element file's name",
            { { "good.xmlbase", elementFile("good") }, { "a\nb.xmlbase", element } }, "has control characters" },
        { "delete character", { { "a\x7f" "b.txt", "x" } }, "has control characters" },
        { "C1 control character", { { "a\xc2\x85" "b.txt", "x" } }, "has control characters" },
        { "Unicode path field leading out", { { "safe.txt", "x", false, 3, "../outside/evil.txt" } }, "leads out of the folder" },
        { "Unicode path field through the link", { { "safe.txt", "x", false, 3, "o\x01ut/evil.txt" } }, "has control characters" },
        // The tool takes names of archives made on MS-DOS as code page 437
        // and writes them converted: not under the name that was checked.
        { "name the tool rewrites", { { "caf\xc3\xa9.txt", "x", false, 0 } }, "does not list" },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = path(QStringLiteral("hostile%1.qvzip").arg(++round));
        writeAll(archive, zipBytes(c.entries));

        LogCapture log;
        EXPECT_FALSE(lq::unzipElementTrees(archive, target()).has_value());
        const QStringList refusals = log.lines.filter(QStringLiteral("zip failed: refusing"));
        ASSERT_EQ(refusals.size(), 1) << log.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(refusals.first().contains(QLatin1String(c.reason))) << refusals.first().toStdString();
        // Only the link set up above remains in target.
        EXPECT_EQ(contents(target()), QStringList { QStringLiteral("out") });
        EXPECT_TRUE(contents(outside()).isEmpty()) << contents(outside()).join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(Zip, NamesOutsideAsciiAreUnpackedAsListed)
{
    // Names the zip tool stores as UTF-8 bytes come back unchanged, including
    // a backslash, which is part of a name in archives made on Unix.
    writeAll(source() + QStringLiteral("/été ü.xmlbase"), elementFile("été"));
    // Here the backslash is part of the name, not a separator, and comes back unchanged.
    writeAll(source() + QStringLiteral("/back\\slash.txt"), "b");
    const QString archive = path(QStringLiteral("names.qvzip"));
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("été ü.xmlbase"), false));
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("back\\slash.txt"), false));
    const std::optional<XmlBaseList> trees = lq::unzipElementTrees(archive, target());
    ASSERT_TRUE(trees.has_value());
    EXPECT_EQ(names(*trees), QStringList { QStringLiteral("été") });
    EXPECT_EQ(contents(target()), contents(source()));
}

TEST_F(Zip, RelativeArchivePathIsNotTakenFromTheTargetFolder)
{
    const QString archive = themeArchive();
    // An archive of the same name lies in the target folder.
    writeAll(target() + QStringLiteral("/theme.qvzip"), zipBytes({ { "decoy.xmlbase", elementFile("decoy") } }));
    const QString saved = QDir::currentPath();
    // Run from the temporary folder, so the relative name resolves to the real archive there and
    // not to the decoy.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const std::optional<XmlBaseList> trees = lq::unzipElementTrees(QFileInfo(archive).fileName(), target());
    // Restored before any ASSERT can end the test, so later tests keep their working folder.
    ASSERT_TRUE(QDir::setCurrent(saved));
    ASSERT_TRUE(trees.has_value());
    EXPECT_EQ(names(*trees), (QStringList { QStringLiteral("site"), QStringLiteral("theme"), QStringLiteral("x") }));
    // The decoy was not the archive read.
    EXPECT_FALSE(QFile::exists(target() + QStringLiteral("/decoy.xmlbase")));
}

TEST_F(Zip, FailedUnpackingLeavesTheFolderAsItWas)
{
    // The names pass every check; the tool writes the first members, then
    // fails on the damaged one.
    writeAll(target() + QStringLiteral("/theme.xmlbase"), elementFile("old theme"));
    const QString archive = path(QStringLiteral("damaged.qvzip"));
    // The sixth field marks the last member damaged; the names pass every check, so the tool
    // starts writing before it fails.
    writeAll(archive, zipBytes({ { "theme.xmlbase", elementFile("new theme") }, { "sub/good.txt", "good" },
                          { "damaged.txt", "damaged", false, 3, {}, true } }));
    LogCapture log;
    EXPECT_FALSE(lq::unzipElementTrees(archive, target()).has_value());
    EXPECT_FALSE(log.lines.filter(QStringLiteral("zip failed: ")).isEmpty());
    // What was written, sub/good.txt and the new theme, is gone again, and the old theme is back.
    EXPECT_EQ(contents(target()), QStringList { QStringLiteral("theme.xmlbase") });
    EXPECT_EQ(readAll(target() + QStringLiteral("/theme.xmlbase")), elementFile("old theme"));
}

TEST_F(Zip, WhatIsInTheWayOfTheArchiveStopsItBeforeAnythingIsWritten)
{
    // A file where the archive has a folder: the archive is refused whole.
    writeAll(target() + QStringLiteral("/sub"), "a file");
    writeAll(source() + QStringLiteral("/a.txt"), "a");
    writeAll(source() + QStringLiteral("/sub/x.xmlbase"), elementFile("x"));
    const QString archive = path(QStringLiteral("way.qvzip"));
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("a.txt"), false));
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("sub"), true));
    LogCapture log;
    EXPECT_FALSE(lq::unzipElementTrees(archive, target()).has_value());
    EXPECT_EQ(log.lines.filter(QStringLiteral("zip failed: refusing")).size(), 1);
    // a.txt comes before sub in the archive yet was not written, so the clash is found before
    // unpacking starts.
    EXPECT_EQ(contents(target()), QStringList { QStringLiteral("sub") });
}

// --- Icon and comment -------------------------------------------------------------

TEST_F(Zip, IconIsStoredAndReadBack)
{
    const QString archive = themeArchive();
    QImage icon(64, 48, QImage::Format_RGB32);
    icon.fill(qRgb(30, 120, 200));

    // With no icon member yet, the answer is a null image.
    EXPECT_TRUE(lq::zipIcon(archive).isNull());
    ASSERT_TRUE(lq::setZipIcon(archive, icon));
    EXPECT_TRUE(members(archive).contains(QStringLiteral("icon.jpg")));
    const QImage read = lq::zipIcon(archive);
    EXPECT_EQ(read.size(), QSize(64, 48));
    const QColor centre = read.pixelColor(32, 24);
    // Tolerance for JPEG losses on a flat colour.
    EXPECT_NEAR(centre.blue(), 200, 6);
    EXPECT_NEAR(centre.red(), 30, 6);

    // A new icon replaces the old one.
    ASSERT_TRUE(lq::setZipIcon(archive, icon.scaled(20, 10)));
    EXPECT_EQ(lq::zipIcon(archive).size(), QSize(20, 10));
    EXPECT_EQ(members(archive).count(QStringLiteral("icon.jpg")), 1);
}

TEST_F(Zip, IconOnlyAtTheTopLevel)
{
    QImage icon(8, 8, QImage::Format_RGB32);
    icon.fill(Qt::gray);
    // An icon.jpg only inside a subfolder, encoded as its file name asks with the shared JPEG
    // factor.
    writeAll(source() + QStringLiteral("/sub/icon.jpg"), lq::imageFileData(icon, QStringLiteral("icon.jpg"), ModelSettings::shared().jpgCompressionFactor()));
    const QString archive = path(QStringLiteral("nested.qvzip"));
    ASSERT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("sub"), true));
    LogCapture log;
    // An icon below the top level is not taken as the archive's icon.
    EXPECT_TRUE(lq::zipIcon(archive).isNull());
    // Having no icon is no failure.
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();

    // A missing archive also gives a null image; only the log tells it apart from having no icon.
    EXPECT_TRUE(lq::zipIcon(path(QStringLiteral("missing.qvzip"))).isNull());
    EXPECT_FALSE(log.lines.filter(QStringLiteral("zip failed: ")).isEmpty());
}

TEST_F(Zip, IconFailuresAreReported)
{
    QImage icon(8, 8, QImage::Format_RGB32);
    icon.fill(Qt::white);
    LogCapture log;
    EXPECT_FALSE(lq::setZipIcon(path(QStringLiteral("no-such-folder/a.qvzip")), icon));
    // A missing folder and a null image both fail, one log line each; themeArchive() itself logs
    // nothing.
    EXPECT_FALSE(lq::setZipIcon(themeArchive(), QImage()));
    EXPECT_EQ(log.lines.filter(QStringLiteral("zip failed: ")).size(), 2);
}

TEST_F(Zip, CommentIsThereAtOnce)
{
    const QString archive = themeArchive();
    // No comment gives an empty string that is not null; a missing archive, below, gives a null
    // one.
    EXPECT_EQ(lq::zipComment(archive), QStringLiteral(""));
    EXPECT_FALSE(lq::zipComment(archive).isNull());

    // Includes a line feed and letters outside ASCII.
    const std::vector<QString> comments {
        QStringLiteral("hello world"),
        QStringLiteral("Website exported"),
        QStringLiteral("first line\nsecond line"),
        QStringLiteral("Café für Jürgen"),
    };
    for (const QString& comment : comments) {
        SCOPED_TRACE(comment.toStdString());
        ASSERT_TRUE(lq::setZipComment(archive, comment));
        EXPECT_EQ(lq::zipComment(archive), comment);
        // The archive is whole again before the call returns.
        const std::optional<XmlBaseList> trees = lq::unzipElementTrees(archive, target());
        ASSERT_TRUE(trees.has_value());
        EXPECT_EQ(trees->size(), 3);
    }
}

TEST_F(Zip, CommentFailuresAreReported)
{
    const QString missing = path(QStringLiteral("missing.qvzip"));
    LogCapture log;
    EXPECT_TRUE(lq::zipComment(missing).isNull());
    EXPECT_FALSE(lq::setZipComment(missing, QStringLiteral("hello")));
    EXPECT_EQ(log.lines.filter(QStringLiteral("zip failed: ")).size(), 2);
    // Setting a comment on a missing archive does not create it.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(Zip, ArchivesPastTheBoundsAreRefusedBeforeTheyGrow)
{
    // A member at most 1 MB, expanding at most 200 times with a 64 KB floor for that rule, and
    // document text at most 512 KB.
    const LoweredLimits lowered({ .archiveMemberBytes = 1024 * 1024, .archiveRatio = 200, .archiveRatioFloorBytes = 64 * 1024,
        .documentTextBytes = 512 * 1024 });
    // Content that compresses well, and content that does not.
    const QByteArray zeros(900 * 1024, '\0');
    // 1.5 MB of random bytes barely compresses and exceeds the member bound.
    QByteArray noise(1536 * 1024, Qt::Uninitialized);
    QRandomGenerator seeded(7);
    // Filled in 32-bit words, so size / 4 of them cover the whole array; seed 7 makes it the same
    // on every run.
    seeded.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);

    // Packed by the zip tool, the way a theme archive is made.
    const auto packed = [&](const QString& name, const QByteArray& bytes) {
        // Cleared so each archive holds only this site.xmlbase.
        QDir(source()).removeRecursively();
        writeAll(source() + QStringLiteral("/site.xmlbase"), bytes);
        const QString archive = path(name);
        EXPECT_TRUE(lq::zipAdd(archive, source(), QStringLiteral("site.xmlbase"), false));
        return archive;
    };
    const auto crafted = [&](const QString& name, const std::vector<ZipEntry>& entries) {
        writeAll(path(name), zipBytes(entries));
        return path(name);
    };
    struct Case {
        const char* what;
        QString archive;
        const char* reason;
    };
    const std::vector<Case> cases {
        { "a member that expands a thousandfold", packed(QStringLiteral("bomb.qvzip"), zeros), "times a member may expand" },
        { "a member larger than a member may be", packed(QStringLiteral("large.qvzip"), noise), "a member may have" },
        { "a member whose header hides its size",
            crafted(QStringLiteral("lying.qvzip"), { { "site.xmlbase", noise, false, 3, {}, false, 100 } }), "a member may have" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        EXPECT_FALSE(lq::unzipElementTrees(c.archive, target(), &why).has_value());
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        EXPECT_TRUE(contents(target()).isEmpty()) << contents(target()).join(QLatin1Char(' ')).toStdString();
    }

    // Within the bounds all is unpacked and read.
    const QString fine = packed(QStringLiteral("fine.qvzip"), elementFile("fine") + noise.left(100 * 1024).toBase64());
    const std::optional<XmlBaseList> trees = lq::unzipElementTrees(fine, target());
    ASSERT_TRUE(trees.has_value());
    EXPECT_EQ(names(*trees), QStringList { QStringLiteral("fine") });

    // A document file past its bound is not read at all.
    writeAll(path(QStringLiteral("big.xmlbase")), elementFile("big") + QByteArray(600 * 1024, ' '));
    LogCapture log;
    // Refused without being read, with the reason logged.
    EXPECT_EQ(lq::createWithFile(path(QStringLiteral("big.xmlbase"))), nullptr);
    EXPECT_FALSE(log.lines.filter(QStringLiteral("a document file may have")).isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
}

// One member read into memory by the program itself: as the zip tool packed
// it or deflated by hand, behind data put in front of the archive; and
// refused, by its name, when it would unpack past the bound, holds more than
// its archive declares, is there twice or is damaged, before memory grows.
TEST_F(Zip, AMemberIsReadIntoMemoryOnlyWithinItsBound)
{
    const qint64 megabyte = 1024 * 1024;
    // About 20 KB that deflate shrinks greatly, so the stored and deflated forms differ.
    const QByteArray text = elementFile("site") + QByteArray(20000, 'a');
    writeAll(source() + QStringLiteral("/site.xmlbase"), text);
    writeAll(source() + QStringLiteral("/theme.xmlbase"), elementFile("theme"));
    const QString packed = path(QStringLiteral("packed.qvzip"));
    // theme.xmlbase goes first, so the member sought is not the archive's first.
    ASSERT_TRUE(lq::zipAdd(packed, source(), QStringList { QStringLiteral("theme.xmlbase"), QStringLiteral("site.xmlbase") }, false));
    const QByteArray tool = readAll(packed);

    ZipEntry twice = deflatedMember("site.xmlbase", text);
    // 64 MB of zeros deflated small; lying declares only 1000 bytes, which the reason shows as 1
    // KB.
    ZipEntry lying = deflatedZeros("site.xmlbase", 64 * megabyte);
    lying.declaredSize = 1000;
    ZipEntry badCrc = deflatedMember("site.xmlbase", text);
    badCrc.badCrc = true;
    ZipEntry encrypted = deflatedMember("site.xmlbase", text);
    // In the ZIP format, bit 0 of the general purpose flags marks an encrypted entry.
    encrypted.flags = 1;
    struct Case {
        const char* what;
        QByteArray archive;
        lq::ZipMemberRead::Outcome outcome;
        const char* reason;
    };
    using Outcome = lq::ZipMemberRead::Outcome;
    // Data put in front is passed over. Bytes that are no archive count as Missing, not Refused.
    const std::vector<Case> cases {
        { "packed by the zip tool", tool, Outcome::Read, "" },
        { "behind data put in front", QByteArray(3000, 'x') + tool, Outcome::Read, "" },
        { "stored", zipBytes({ { "site.xmlbase", text } }), Outcome::Read, "" },
        { "deflated", zipBytes({ { "theme.xmlbase", "theme" }, deflatedMember("site.xmlbase", text) }), Outcome::Read, "" },
        { "missing", zipBytes({ { "theme.xmlbase", "theme" } }), Outcome::Missing, "" },
        { "no archive", QByteArray("PK but nothing more"), Outcome::Missing, "" },
        { "declared past the bound", zipBytes({ deflatedZeros("site.xmlbase", 64 * megabyte) }), Outcome::Refused,
            "its member \"site.xmlbase\" would unpack to 64 MB, more than the 1 MB it may have" },
        { "holding more than it declares", zipBytes({ lying }), Outcome::Refused,
            "its member \"site.xmlbase\" holds more than the 1 KB its archive declares" },
        { "there twice", zipBytes({ twice, twice }), Outcome::Refused, "its member \"site.xmlbase\" is there twice" },
        { "damaged", zipBytes({ badCrc }), Outcome::Refused, "do not match their check sum" },
        { "encrypted", zipBytes({ encrypted }), Outcome::Refused, "is encrypted" },
        { "a link", zipBytes({ { "site.xmlbase", "/etc/passwd", true } }), Outcome::Refused, "is no plain file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = c.archive;
        QBuffer archive(&bytes);
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        // The heap peak during the read must stay under 3 MB, though the zeros would unpack to 64
        // MB.
        const HeapPeak peak;
        const lq::ZipMemberRead read = lq::readZipMember(archive, "site.xmlbase", megabyte);
        EXPECT_LT(peak.bytes(), 3 * megabyte) << "no more than the bound is ever held";
        EXPECT_EQ(read.outcome, c.outcome) << read.why.toStdString();
        // Any text contains the empty reason, so the Read and Missing cases pass this check.
        EXPECT_TRUE(read.why.contains(QString::fromUtf8(c.reason))) << read.why.toStdString();
        // The exact text on Read, and empty bytes on every other outcome.
        EXPECT_EQ(read.bytes, c.outcome == Outcome::Read ? text : QByteArray());
    }
}
