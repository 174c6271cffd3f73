// The Save command's save (MyDocument::saveAside) on a site made from the
// shipped starter: the texts are taken when the user saves, the files and
// the snapshot are written on a thread of their own, an edit made
// meanwhile is neither lost nor mixed into that save, and whatever comes
// next (another save, the site closed) waits for the writing. A file that
// another program changed behind the session is written again, though the
// session knows what it wrote there.
#include "document/MyDocument.h"
#include "document/Snapshots.h"
#include "document/ThemeArchive.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlTrash.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "platform/FileHelpers.h"
#include "platform/Process.h"
#include "platform/Resources.h"
#include "templates/XmlStyleSheet.h"
#include "theme/XmlTheme.h"
#include "support/EventLoop.h"
#include "support/HeldSaveWriting.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class DocumentSaveTest : public StarterSiteTest {
protected:
    DocumentSaveTest()
        : StarterSiteTest(QStringLiteral("Saved.lqxl"))
    {
    }

    void SetUp() override
    {
        StarterSiteTest::SetUp();
        if (HasFatalFailure())
            return;
        page = addPage(home(), 2, QStringLiteral("Notes"));
        // Each save's snapshot is named for its own second.
        document.setNow([this] { return QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)).addSecs(++clock); });
        ASSERT_TRUE(document.writeWithBackupToFile(folder)) << document.lastError().toStdString();
    }

    QByteArray savedSite() const { return readAll(folder + QStringLiteral("/site.xmlbase")); }
    // The snapshots' names, oldest first: in the order of the sequence each
    // carries, as the version list orders them. Their names, made of the
    // day of the week and the month, do not sort by time.
    QStringList snapshots() const
    {
        const QString revert = folder + QStringLiteral("/revert/");
        QStringList names = QDir(revert).entryList(QDir::Files, QDir::Name);
        std::stable_sort(names.begin(), names.end(), [&](const QString& one, const QString& other) {
            return Snapshots::sequenceOf(revert + one).value_or(0) < Snapshots::sequenceOf(revert + other).value_or(0);
        });
        return names;
    }
    QByteArray snapshotSite(const QString& name) const
    {
        return lq::runProcess(QStringLiteral("/usr/bin/unzip"),
            { QStringLiteral("-p"), folder + QStringLiteral("/revert/") + name, QStringLiteral("site.xmlbase") })
            .output;
    }
    // What a save under way leaves in the folder until it is in place.
    QStringList leftovers() const
    {
        return QDir(folder).entryList({ QStringLiteral(".lqtmp-*"), QStringLiteral(".lumenquill-journal") }, QDir::AllEntries | QDir::Hidden);
    }

    std::shared_ptr<XmlAlbum> page;
    int clock = 0;
};

} // namespace

// The texts are those of the moment the user saved; they are written on
// another thread while the window goes on; what the user changes meanwhile
// is kept for the next save, which writes it.
TEST_F(DocumentSaveTest, TheTextsAreTakenAtTheSaveAndWrittenOffTheWindowsThread)
{
    HeldSaveWriting writing(document);
    const QByteArray before = savedSite();
    const int versions = snapshots().size();

    page->setName(QStringLiteral("Saved name"));
    int told = 0;
    bool saved = false;
    ASSERT_TRUE(document.saveAside([&](bool written) {
        ++told;
        saved = written;
    })) << document.lastError().toStdString();
    EXPECT_FALSE(writing.beganOnTheWindowsThread());
    EXPECT_TRUE(document.isSaving());
    EXPECT_FALSE(document.isDocumentEdited()) << "the edits are in the save";
    // Nothing is written yet, and the window's thread goes on meanwhile.
    EXPECT_EQ(savedSite(), before);
    EXPECT_EQ(snapshots().size(), versions);
    page->setName(QStringLiteral("Later name"));
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_EQ(told, 0);

    writing.release();
    ASSERT_TRUE(processEventsUntil([&] { return told > 0; }));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(saved) << document.lastError().toStdString();
    EXPECT_FALSE(document.isSaving());
    EXPECT_TRUE(document.isDocumentEdited()) << "the later edit is not saved yet";
    EXPECT_TRUE(savedSite().contains("Saved name"));
    EXPECT_FALSE(savedSite().contains("Later name"));
    ASSERT_EQ(snapshots().size(), versions + 1);
    EXPECT_EQ(snapshotSite(snapshots().last()), savedSite());
    EXPECT_EQ(leftovers(), QStringList());

    // The next save writes the later edit.
    ASSERT_TRUE(document.saveFileWithComment(folder, QString())) << document.lastError().toStdString();
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_TRUE(savedSite().contains("Later name"));
    EXPECT_EQ(told, 1);
}

// Saves one after another, and the site closed with a save under way: none
// waits for the writing before it on the window's thread, each is written
// after it and told in turn, every save has its own version with its own
// texts, and the files are the last save's.
TEST_F(DocumentSaveTest, SavesOneAfterAnotherAreWrittenInTurn)
{
    const int versions = snapshots().size();
    QStringList told;
    {
        HeldSaveWriting writing(document);
        for (int round = 0; round < 3; ++round) {
            page->setName(QStringLiteral("Round %1").arg(round));
            ASSERT_TRUE(document.saveAside([&told, round](bool written) {
                told.append(QStringLiteral("%1 %2").arg(round).arg(written ? "saved" : "not saved"));
            })) << document.lastError().toStdString();
        }
        // Asked for while the first is held: none waited for another.
        EXPECT_FALSE(writing.beganOnTheWindowsThread());
        EXPECT_TRUE(told.isEmpty());
        EXPECT_FALSE(document.isDocumentEdited());
    }
    ASSERT_TRUE(processEventsUntil([&] { return told.size() == 3; }));
    EXPECT_EQ(told, (QStringList { QStringLiteral("0 saved"), QStringLiteral("1 saved"), QStringLiteral("2 saved") }));
    const QStringList made = snapshots();
    ASSERT_EQ(made.size(), versions + 3);
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(snapshotSite(made[versions + round]).contains(QStringLiteral("Round %1").arg(round).toUtf8())) << round;
    EXPECT_TRUE(savedSite().contains("Round 2"));

    // Closed while its save is under way: the save is written whole.
    auto closing = std::make_unique<MyDocument>();
    ASSERT_TRUE(closing->readFromFile(folder)) << closing->lastError().toStdString();
    XmlBase* renamed = nullptr;
    for (const XmlBasePtr& item : closing->site()->homepage()->webItems())
        if (item->name() == QStringLiteral("Round 2"))
            renamed = item.get();
    ASSERT_NE(renamed, nullptr);
    renamed->setName(QStringLiteral("Closed at once"));
    ASSERT_TRUE(closing->saveAside());
    closing.reset();
    EXPECT_TRUE(savedSite().contains("Closed at once"));
    EXPECT_EQ(snapshots().size(), versions + 4);
    EXPECT_EQ(leftovers(), QStringList());
    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(folder)) << reopened.lastError().toStdString();
    QStringList names;
    for (const XmlBasePtr& item : reopened.site()->homepage()->webItems())
        names.append(item->name());
    EXPECT_TRUE(names.contains(QStringLiteral("Closed at once"))) << names.join(QStringLiteral(", ")).toStdString();
}

// A save knows what it wrote, and tells a file whose bytes it would not
// change without reading it back, but only while the file is the one it
// left: another program's change to a file, even in place with the same
// size and its time set back, is undone by the next save of either kind.
TEST_F(DocumentSaveTest, AFileChangedBehindTheSessionIsWrittenAgain)
{
    const QString theme = folder + QStringLiteral("/theme.xmlbase");
    const QByteArray saved = readAll(theme);
    for (const bool aside : { false, true }) {
        SCOPED_TRACE(aside ? "saved aside" : "saved");
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(theme).constData(), &before), 0);
        // The file system's clock, coarser than its times, has moved on
        // since the file was written: the change below leaves its mark.
        const QByteArray probe = QFile::encodeName(work.filePath(QStringLiteral("clock.txt")));
        for (struct stat written {}; written.st_ctim.tv_sec < before.st_ctim.tv_sec
             || (written.st_ctim.tv_sec == before.st_ctim.tv_sec && written.st_ctim.tv_nsec <= before.st_ctim.tv_nsec);) {
            writeAll(QFile::decodeName(probe), "tick");
            ASSERT_EQ(::stat(probe.constData(), &written), 0);
        }
        QByteArray other = saved;
        other.replace("QZ", "qz");
        ASSERT_EQ(other.size(), saved.size());
        {
            QFile inPlace(theme);
            ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite));
            ASSERT_EQ(inPlace.write(other), other.size());
        }
        const struct timespec times[2] = { before.st_atim, before.st_mtim };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(theme).constData(), times, 0), 0);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(theme).constData(), &after), 0);
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

        page->setName(aside ? QStringLiteral("Aside") : QStringLiteral("Waited for"));
        if (aside) {
            bool told = false;
            ASSERT_TRUE(document.saveAside([&](bool) { told = true; }));
            ASSERT_TRUE(processEventsUntil([&] { return told; }));
        } else {
            ASSERT_TRUE(document.saveFileWithComment(folder, QString())) << document.lastError().toStdString();
        }
        EXPECT_EQ(readAll(theme), saved);
    }
}

namespace {

class ThemeImportSaveTest : public DocumentSaveTest {
protected:
    std::shared_ptr<const ThemeArchive> starterTheme() const
    {
        return ThemeArchive::unpack(lq::resourcePath(QStringLiteral("styles/default.qvzip")));
    }
    static QStringList templateUUIDs(XmlTheme& theme)
    {
        QStringList uuids;
        for (const auto& sheet : theme.childrenOfType<XmlStyleSheet>())
            uuids.append(sheet->UUID());
        return uuids;
    }
    static int templatesIn(const QByteArray& theme) { return static_cast<int>(theme.count("<cssStyleSheet")); }
    QByteArray savedTheme() const { return readAll(folder + QStringLiteral("/theme.xmlbase")); }
};

} // namespace

// Added templates leave the pages as they were: the import's save writes
// the site as it is at the import, with an edit made after the save before
// it, and every page keeps its template.
TEST_F(ThemeImportSaveTest, AddedTemplatesSaveTheSiteAsItIsAtTheImport)
{
    const std::shared_ptr<const ThemeArchive> archive = starterTheme();
    ASSERT_TRUE(archive && archive->theme());
    const int incoming = static_cast<int>(archive->theme()->childrenOfType<XmlStyleSheet>().size());
    const int own = templatesIn(savedTheme());
    QHash<QString, QString> templates;
    for (const XmlBasePtr& item : document.webItems())
        if (auto* album = dynamic_cast<XmlAlbum*>(item.get()))
            templates.insert(album->UUID(), album->templateUUID());

    HeldSaveWriting writing(document);
    page->setName(QStringLiteral("Before the autosave"));
    ASSERT_TRUE(document.saveWithCommentAside(QStringLiteral("autosave before new Theme selected")));
    page->setName(QStringLiteral("After the autosave"));
    bool imported = false;
    ASSERT_TRUE(document.importThemeAside(archive, false, QStringLiteral("Theme imported"),
        [&](bool done, const QStringList&) { imported = done; }, true))
        << document.lastError().toStdString();
    writing.release();
    document.finishSaving();

    EXPECT_TRUE(imported) << document.lastError().toStdString();
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_TRUE(savedSite().contains("After the autosave"));
    EXPECT_EQ(snapshotSite(snapshots().last()), savedSite());
    EXPECT_TRUE(snapshotSite(snapshots().value(snapshots().size() - 2)).contains("Before the autosave"));
    EXPECT_EQ(templatesIn(savedTheme()), own + incoming);
    for (const XmlBasePtr& item : document.webItems())
        if (auto* album = dynamic_cast<XmlAlbum*>(item.get())) {
            EXPECT_EQ(album->templateUUID(), templates.value(album->UUID())) << album->name().toStdString();
            EXPECT_NE(album->templateElement(), nullptr) << album->name().toStdString();
        }
}

// A theme put in place of the site's moves every page, in groups and in the
// trash too, to its first template and changes nothing else of the site:
// the import's save writes the site as its whole text is then, with an edit
// made after the save before the import as well as without one, and the
// site opened from the folder has every page on that template.
TEST_F(ThemeImportSaveTest, AReplacedThemeSavesTheWholeSiteWithEveryPageOnItsFirstTemplate)
{
    const std::shared_ptr<const ThemeArchive> archive = starterTheme();
    ASSERT_TRUE(archive && archive->theme());
    const auto group = addGroup();
    group->setName(QStringLiteral("A group"));
    const struct {
        const char* name;
        bool editedAfterTheAutosave;
    } cases[] = { { "unedited since the autosave", false }, { "edited after the autosave", true } };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        // Pages on each of the site's templates: on the home page, in the
        // group and in the trash.
        const auto sheets = document.theme()->childrenOfType<XmlStyleSheet>();
        ASSERT_GE(sheets.size(), 2);
        for (const auto& sheet : sheets) {
            const int number = sheet->templateSeqNum();
            addPage(home(), number, QStringLiteral("Round %1 page on %2").arg(round).arg(number));
            addPage(*group, number, QStringLiteral("Round %1 grouped on %2").arg(round).arg(number));
            addPage(*site().trash(), number, QStringLiteral("Round %1 trashed on %2").arg(round).arg(number));
        }
        int pages = 0;
        QSet<int> numbers;
        const std::function<void(XmlBase&)> count = [&](XmlBase& node) {
            if (auto* album = dynamic_cast<XmlAlbum*>(&node)) {
                ++pages;
                numbers.insert(album->templateNum());
            }
            for (const XmlBasePtr& child : node.children())
                count(*child);
        };
        count(site());
        ASSERT_GE(numbers.size(), 2) << "the pages are on several templates";

        HeldSaveWriting writing(document);
        page->setName(QStringLiteral("Round %1 before the autosave").arg(round));
        ASSERT_TRUE(document.saveWithCommentAside(QStringLiteral("autosave before new Theme selected")));
        if (c.editedAfterTheAutosave)
            page->setName(QStringLiteral("Round %1 after the autosave").arg(round));
        bool imported = false;
        ASSERT_TRUE(document.importThemeAside(archive, true, QStringLiteral("Theme imported"),
            [&](bool done, const QStringList&) { imported = done; }, true))
            << document.lastError().toStdString();
        writing.release();
        document.finishSaving();
        ASSERT_TRUE(imported) << document.lastError().toStdString();

        XmlStyleSheet* first = document.defaultTemplate();
        ASSERT_NE(first, nullptr);
        const QByteArray saved = savedSite();
        // The text the whole site makes anew, every page written again.
        EXPECT_EQ(saved, site().createXml().toUtf8());
        EXPECT_EQ(snapshotSite(snapshots().last()), saved);
        EXPECT_EQ(saved.contains(QStringLiteral("Round %1 after the autosave").arg(round).toUtf8()), c.editedAfterTheAutosave);
        EXPECT_FALSE(document.isDocumentEdited());
        EXPECT_EQ(saved.count(" template=\"0\""), pages);
        EXPECT_FALSE(QRegularExpression(QStringLiteral(" template=\"[1-9]")).match(QString::fromUtf8(saved)).hasMatch());

        MyDocument reopened;
        ASSERT_TRUE(reopened.readFromFile(folder)) << reopened.lastError().toStdString();
        XmlStyleSheet* firstThere = reopened.defaultTemplate();
        ASSERT_NE(firstThere, nullptr);
        int onTheFirst = 0;
        const std::function<void(XmlBase&)> check = [&](XmlBase& node) {
            if (auto* album = dynamic_cast<XmlAlbum*>(&node)) {
                EXPECT_EQ(album->templateElement().get(), firstThere) << album->name().toStdString();
                ++onTheFirst;
            }
            for (const XmlBasePtr& child : node.children())
                check(*child);
        };
        check(*reopened.site());
        EXPECT_EQ(onTheFirst, pages);
    }
}

// A theme imported while a revert is being written comes into the version
// the revert brings: the document shows its templates and the import's
// save holds them.
TEST_F(ThemeImportSaveTest, ATemplateImportedDuringARevertComesIntoTheVersion)
{
    const QString version = folder + QStringLiteral("/revert/") + snapshots().last();
    page->setName(QStringLiteral("After the version"));
    ASSERT_TRUE(document.writeWithBackupToFile(folder)) << document.lastError().toStdString();
    const std::shared_ptr<const ThemeArchive> archive = starterTheme();
    ASSERT_TRUE(archive && archive->theme());
    const int incoming = static_cast<int>(archive->theme()->childrenOfType<XmlStyleSheet>().size());
    const int own = templatesIn(savedTheme());

    HeldSaveWriting writing(document);
    ASSERT_TRUE(document.revertAside(version)) << document.lastError().toStdString();
    bool imported = false;
    writing.release();
    ASSERT_TRUE(document.importThemeAside(archive, false, QStringLiteral("Theme imported"),
        [&](bool done, const QStringList&) { imported = done; }, true))
        << document.lastError().toStdString();
    document.finishSaving();

    EXPECT_TRUE(imported) << document.lastError().toStdString();
    EXPECT_FALSE(savedSite().contains("After the version")) << "the version's site";
    EXPECT_EQ(templateUUIDs(*document.theme()).size(), own + incoming) << "the templates shown";
    EXPECT_EQ(templatesIn(savedTheme()), own + incoming) << "the templates saved";
    EXPECT_EQ(templatesIn(document.theme()->createXml().toUtf8()), own + incoming);
}
