/*
 * Exercises XmlStandAloneFiles, which mirrors a folder on disk as a list of child elements, and
 * XmlQVZIPFile, the element made for each .qvzip archive found there. Each test builds files in a
 * QTemporaryDir, points the list at it with setRootDir, picks folders and/or files with
 * setFoldersFiles, and calls refresh before reading the children. The helpers flatten children
 * into comparable records, build genuine archives with the zip tool, and compare images pixel by
 * pixel. The archive tests also check that icon and comment are read once per element and that
 * their setters write through to the archive file.
 */
#include "model/files/XmlFile.h"
#include "model/files/XmlFolder.h"
#include "model/files/XmlQVZIPFile.h"
#include "model/files/XmlStandAloneFiles.h"
#include "platform/Image.h"
#include "platform/Process.h"
#include "platform/Zip.h"
#include "support/Printers.h"
#include "support/TestFiles.h"
#include "support/TimeZone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

namespace {

// Solid-colour RGB32 picture of the given size, so a test can recognise an icon by its dimensions
// alone.
QImage plainPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    return image;
}

// A real theme archive made with the zip tool: a theme file, an icon when
// asked for, and a comment when one is given.
void makeArchive(const QString& archive, bool withIcon, const QByteArray& comment = QByteArray())
{
    // Members are written into a scratch folder and zip runs with that folder as working
    // directory, so entries are stored under bare names such as theme.xmlbase rather than full
    // paths.
    QTemporaryDir staging;
    writeAll(staging.path() + QStringLiteral("/theme.xmlbase"), "<theme/>\n");
    QStringList members { QStringLiteral("theme.xmlbase") };
    if (withIcon) {
        // A 40 x 30 JPEG icon, the size the icon test later expects back.
        ASSERT_TRUE(plainPicture(40, 30).save(staging.path() + QStringLiteral("/icon.jpg"), "JPEG"));
        members.append(QStringLiteral("icon.jpg"));
    }
    // The archive path is made absolute because zip runs inside the staging folder, where a
    // relative path would resolve somewhere else.
    const lq::ProcessResult zipped = lq::runProcess(QStringLiteral("/usr/bin/zip"),
        QStringList { QStringLiteral("-q"), QFileInfo(archive).absoluteFilePath() } + members, staging.path());
    // ASSERT in a void helper only returns from the helper; the failure is still recorded, but the
    // calling test carries on.
    ASSERT_TRUE(zipped.succeeded()) << zipped.failureDetail(QStringLiteral("zip")).toStdString();
    if (!comment.isEmpty()) {
        // zip -z reads the archive comment from standard input, which is why the comment bytes are
        // passed as the process input.
        const lq::ProcessResult commented = lq::runProcess(QStringLiteral("/usr/bin/zip"),
            QStringList { QStringLiteral("-q"), QStringLiteral("-z"), QFileInfo(archive).absoluteFilePath() },
            staging.path(), comment);
        ASSERT_TRUE(commented.succeeded()) << commented.failureDetail(QStringLiteral("zip")).toStdString();
    }
}

// One child, flattened into its display name, its on-disk file name (empty for children that are
// not XmlFile) and its dynamic type.
struct Listed {
    QString name;
    QString filename;
    const std::type_info* type;
};

std::vector<Listed> listOf(const XmlBase& list)
{
    std::vector<Listed> out;
    for (const XmlBasePtr& child : list.children()) {
        const auto* file = XmlFile::cast(child.get());
        // typeid on the dereferenced child yields its most derived type, so an XmlQVZIPFile is
        // told apart from a plain XmlFile.
        out.push_back({ child->name(), file ? file->filename() : QString(), &typeid(*child) });
    }
    return out;
}

bool sameImage(const QImage& a, const QImage& b)
{
    // Both sides are converted to ARGB32, so pictures with equal pixels but different storage
    // formats still compare equal.
    return a.size() == b.size()
        && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(XmlStandAloneFiles, FilesOnlyListsTheVisibleFilesAndArchives)
{
    QTemporaryDir dir;
    // A mix of visible and hidden archives, a hidden plain file, a visible text file and a file
    // inside a subfolder; writeAll creates "sub" on the way.
    for (const char* name : { ".hidden", "a.qvzip", "my_theme.qvzip", "b.txt", ".old.qvzip", ".qvzip", "sub/inner.txt" })
        writeAll(dir.path() + QLatin1Char('/') + QLatin1String(name), "x");
    // A symbolic link to b.txt, which the list is expected to leave out.
    QFile::link(dir.path() + QStringLiteral("/b.txt"), dir.path() + QStringLiteral("/link.txt"));

    auto list = XmlStandAloneFiles::create();
    list->setRootDir(dir.path());
    // Files only and no folders, so "sub" and its file stay out.
    list->setFoldersFiles(false, true);
    // Entries come in name order; the hidden archives are listed (".qvzip"
    // too: its extension is "qvzip"), the hidden file, the link and the
    // folder are not.
    const std::vector<Listed> expected = {
        { QStringLiteral(".old"), QStringLiteral(".old.qvzip"), &typeid(XmlQVZIPFile) },
        { QStringLiteral(".qvzip"), QStringLiteral(".qvzip"), &typeid(XmlQVZIPFile) },
        { QStringLiteral("a"), QStringLiteral("a.qvzip"), &typeid(XmlQVZIPFile) },
        { QStringLiteral("b.txt"), QStringLiteral("b.txt"), &typeid(XmlFile) },
        { QStringLiteral("my:theme"), QStringLiteral("my_theme.qvzip"), &typeid(XmlQVZIPFile) },
    };
    // Refreshing twice checks that a second refresh rebuilds the same list instead of appending to
    // the first one.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        list->refresh();
        const std::vector<Listed> listed = listOf(*list);
        ASSERT_EQ(listed.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].filename.toStdString());
            EXPECT_EQ(listed[i].filename, expected[i].filename);
            EXPECT_EQ(listed[i].name, expected[i].name);
            EXPECT_EQ(*listed[i].type, *expected[i].type);
        }
    }
    // Every element resolves its path below the mirrored folder.
    EXPECT_EQ(list->lastChild()->fullname(), dir.path() + QStringLiteral("/my_theme.qvzip"));
    EXPECT_EQ(list->lastChild()->rootDir(), dir.path());
}

TEST(XmlStandAloneFiles, FoldersAreListedAsANestedTree)
{
    QTemporaryDir dir;
    writeAll(dir.path() + QStringLiteral("/top.txt"), "x");
    writeAll(dir.path() + QStringLiteral("/Classic/Blue/theme.qvzip"), "x");
    writeAll(dir.path() + QStringLiteral("/Modern/readme.txt"), "x");

    auto list = XmlStandAloneFiles::create();
    list->setRootDir(dir.path());

    // Folders only: the tree of subfolders without any file.
    list->setFoldersFiles(true, false);
    list->refresh();
    // The two folders Classic and Modern; top.txt is a file and is skipped.
    ASSERT_EQ(list->numberChildren(), 2);
    auto* classic = XmlFolder::cast(list->firstChild().get());
    ASSERT_NE(classic, nullptr);
    EXPECT_EQ(classic->name(), QStringLiteral("Classic"));
    ASSERT_EQ(classic->numberChildren(), 1);
    auto* blue = XmlFolder::cast(classic->firstChild().get());
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->fullname(), dir.path() + QStringLiteral("/Classic/Blue"));
    // Blue holds only theme.qvzip, a file, so with files off it is empty.
    EXPECT_EQ(blue->numberChildren(), 0);
    EXPECT_EQ(list->lastChild()->name(), QStringLiteral("Modern"));
    EXPECT_EQ(list->lastChild()->numberChildren(), 0);

    // Both: folders hold their files.
    list->setFoldersFiles(true, true);
    list->refresh();
    // With files on, top.txt joins the two folders at the top level.
    ASSERT_EQ(list->numberChildren(), 3);
    blue = XmlFolder::cast(list->firstChild()->firstChild().get());
    ASSERT_NE(blue, nullptr);
    ASSERT_EQ(blue->numberChildren(), 1);
    // The file nested two levels down is recognised as an archive by its extension.
    EXPECT_NE(XmlQVZIPFile::cast(blue->firstChild().get()), nullptr);
    EXPECT_EQ(blue->firstChild()->fullname(), dir.path() + QStringLiteral("/Classic/Blue/theme.qvzip"));
}

TEST(XmlStandAloneFiles, WithoutAFolderTheListStaysEmpty)
{
    auto list = XmlStandAloneFiles::create();
    // Without setRootDir the full name is this fixed text rather than a path.
    EXPECT_EQ(list->fullname(), QStringLiteral("no root dir"));
    // A child added by hand is discarded by refresh, which rebuilds the children from the folder
    // alone.
    list->addChild(XmlFile::create());
    list->refresh();
    EXPECT_EQ(list->numberChildren(), 0);

    QTemporaryDir dir;
    // A root that does not exist also yields no children rather than an error.
    list->setRootDir(dir.path() + QStringLiteral("/missing"));
    list->refresh();
    EXPECT_EQ(list->numberChildren(), 0);
}

TEST(XmlStandAloneFiles, SnapshotsSortNewestFirst)
{
    // Pins the time zone for the test's scope, so dates read from the snapshot names do not depend
    // on the machine's zone.
    TimeZone utc("UTC");
    QTemporaryDir dir;
    // Three names follow the snapshot pattern, with underscores where the displayed name has
    // colons; notes.txt does not and carries no date.
    for (const char* name : { "Mon Jan 02,2006 03_04_05 PM.qvzip", "notes.txt", "Tue Jan 03,2006 03_04_05 PM.qvzip",
             "Sun Jan 01,2006 11_59_59 PM.qvzip" })
        writeAll(dir.path() + QLatin1Char('/') + QLatin1String(name), "x");

    auto list = XmlStandAloneFiles::create();
    list->setRootDir(dir.path());
    list->setFoldersFiles(false, true);
    list->refresh();
    // After refresh the list is in name order; this reorders it by the date taken from each name.
    list->sortByCreationDate();
    const std::vector<Listed> listed = listOf(*list);
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].name, QStringLiteral("Tue Jan 03,2006 03:04:05 PM"));
    EXPECT_EQ(listed[1].name, QStringLiteral("Mon Jan 02,2006 03:04:05 PM"));
    EXPECT_EQ(listed[2].name, QStringLiteral("Sun Jan 01,2006 11:59:59 PM"));
    // The undated file sorts after all dated snapshots.
    EXPECT_EQ(listed[3].name, QStringLiteral("notes.txt"));
    auto* monday = XmlQVZIPFile::cast(list->childAtIndex(1).get());
    ASSERT_NE(monday, nullptr);
    // The date parsed from the Monday name under UTC; it is a double, so EXPECT_DOUBLE_EQ compares
    // within a few units in the last place.
    EXPECT_DOUBLE_EQ(monday->creationDate(), 1136214245.0);
}

TEST(XmlQVZIPFile, IconAndCommentComeFromTheArchive)
{
    QTemporaryDir dir;
    makeArchive(dir.path() + QStringLiteral("/with_icon.qvzip"), true, "A blue theme\n");
    makeArchive(dir.path() + QStringLiteral("/plain.qvzip"), false);

    auto list = XmlStandAloneFiles::create();
    list->setRootDir(dir.path());
    // No setFoldersFiles call here: the default setting lists both archives.
    list->refresh();
    ASSERT_EQ(list->numberChildren(), 2);
    // Name order puts plain.qvzip before with_icon.qvzip.
    auto* plain = XmlQVZIPFile::cast(list->firstChild().get());
    auto* withIcon = XmlQVZIPFile::cast(list->lastChild().get());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(withIcon, nullptr);
    // The underscore in the file name shows as a colon, and the .qvzip extension is dropped.
    EXPECT_EQ(withIcon->name(), QStringLiteral("with:icon"));

    EXPECT_EQ(withIcon->iconImage().size(), QSize(40, 30));
    EXPECT_EQ(withIcon->comment().trimmed(), QStringLiteral("A blue theme"));
    // Emptiness and non-nullness are checked separately, since QString compares empty and null
    // strings as equal.
    EXPECT_EQ(plain->comment(), QString(QLatin1String("")));
    EXPECT_FALSE(plain->comment().isNull());

    // An archive without icon shows "noimage", and keeps showing it for the
    // life of the element even when an icon is added by other means.
    const QImage noimage = lq::namedImage(QStringLiteral("noimage"));
    EXPECT_TRUE(sameImage(plain->iconImage(), noimage));
    // The icon is written straight into the archive, bypassing the element.
    ASSERT_TRUE(lq::setZipIcon(plain->fullname(), plainPicture(16, 12)));
    EXPECT_TRUE(sameImage(plain->iconImage(), noimage));
    // refresh makes new elements, and a new element reads the archive afresh.
    list->refresh();
    plain = XmlQVZIPFile::cast(list->firstChild().get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->iconImage().size(), QSize(16, 12));
}

TEST(XmlQVZIPFile, SettingIconAndCommentWritesTheArchive)
{
    QTemporaryDir dir;
    const QString archive = dir.path() + QStringLiteral("/theme.qvzip");
    // An archive with no icon and a comment ending in a newline, which is why the comparisons
    // trim.
    makeArchive(archive, false, "old comment\n");

    auto list = XmlStandAloneFiles::create();
    list->setRootDir(dir.path());
    list->refresh();
    auto* theme = XmlQVZIPFile::cast(list->firstChild().get());
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->comment().trimmed(), QStringLiteral("old comment"));

    // setComment both keeps the text in the element and writes it to the archive, as the next two
    // checks show.
    theme->setComment(QStringLiteral("new comment"));
    EXPECT_EQ(theme->comment(), QStringLiteral("new comment"));
    EXPECT_EQ(lq::zipComment(archive).trimmed(), QStringLiteral("new comment"));

    // The kept text is answered from then on: a comment changed by other
    // means is not read again by this element, only by a new one.
    ASSERT_TRUE(lq::setZipComment(archive, QStringLiteral("changed elsewhere")));
    EXPECT_EQ(theme->comment(), QStringLiteral("new comment"));
    list->refresh();
    theme = XmlQVZIPFile::cast(list->firstChild().get());
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->comment(), QStringLiteral("changed elsewhere"));

    // setIconImage likewise updates both the kept image and the archive.
    theme->setIconImage(plainPicture(24, 18));
    EXPECT_EQ(theme->iconImage().size(), QSize(24, 18));
    EXPECT_EQ(lq::zipIcon(archive).size(), QSize(24, 18));
    // The theme itself is still in the archive.
    const lq::ProcessResult listing = lq::runProcess(QStringLiteral("/usr/bin/unzip"),
        { QStringLiteral("-Z"), QStringLiteral("-1"), archive });
    EXPECT_TRUE(listing.output.contains("theme.xmlbase"));
}
