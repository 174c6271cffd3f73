#include "publish/DestinationRecords.h"
#include "publish/FolderSteps.h"
#include "publish/FolderRoad.h"
#include "publish/PublishAddress.h"
#include "publish/PublicationMark.h"
#include "publish/PublicationRun.h"
#include "publish/Publisher.h"
#include "publish/SendController.h"
#include "publish/XmlF.h"
#include "publish/XmlLocation.h"

#include "document/DocumentSiteBuilder.h"
#include "platform/Workspace.h"

#include "support/OutsideTree.h"
#include "support/Printers.h"
#include "support/PublishSite.h"
#include "support/HeldFiles.h"
#include "support/LogCapture.h"
#include "support/RecordingPublishObserver.h"
#include "support/StarterSite.h"
#include "support/EventLoop.h"
#include "support/ScopedServices.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QElapsedTimer>

#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace {

class FolderExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        lq::setOpenURLHandler([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override { lq::setOpenURLHandler({}); }

    QString exportOnce()
    {
        QString error;
        ChangeSet changes = SendController::changesToPublish(&site.document, PublishDestination(), false, &error);
        return changes.bom ? lq::exportChangesToFolder(&site.document, changes, site.homepage(), destination(), PublishDestination()) : error;
    }
    QString destination() const { return site.dir.path() + QStringLiteral("/export"); }

    PublishSite site;
    QList<QUrl> opened;
};

} // namespace

TEST_F(FolderExport, CopiesAddsRemovesAndStoresTheTree)
{
    site.write(QStringLiteral("index.html"), "home");
    site.write(QStringLiteral("pictures/é ü.jpg"), "photo");
    site.write(QStringLiteral("old/gone.html"), "gone");
    EXPECT_EQ(exportOnce(), QString());
    EXPECT_EQ(filesBelow(destination()), withMark(filesBelow(site.homepage())));
    EXPECT_TRUE(sameFiles(site.homepage(), destination()));
    // The copy opens nothing itself: the folder road opens the site once it is told.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(site.document.lastbom(), site.document.createXmlD(QString())->createXml());

    site.write(QStringLiteral("index.html"), "home, edited");
    QFile::remove(site.homepage() + QStringLiteral("/old/gone.html"));
    EXPECT_EQ(exportOnce(), QString());
    EXPECT_EQ(readAll(destination() + QStringLiteral("/index.html")), QByteArray("home, edited"));
    EXPECT_FALSE(QFileInfo::exists(destination() + QStringLiteral("/old/gone.html")));
    EXPECT_TRUE(QFileInfo(destination() + QStringLiteral("/old")).isDir());
    EXPECT_EQ(site.document.lastbom(), site.document.createXmlD(QString())->createXml());
}

TEST_F(FolderExport, FailuresAreReportedAndNotStored)
{
    site.write(QStringLiteral("index.html"), "home");
    site.write(QStringLiteral("about.html"), "about");
    // A folder where a file must go: that file cannot arrive.
    QDir().mkpath(destination() + QStringLiteral("/about.html/inside"));
    const QString error = exportOnce();
    EXPECT_TRUE(error.contains(QStringLiteral("about.html"))) << error.toStdString();
    // Only what arrived is held as the site's. The file that failed never
    // reached its name (a copy goes there by a rename, whole or not at
    // all): the record does not hold it, and the next export sends it.
    EXPECT_EQ(heldWithDigests(*site.document.lastXmlD()), QStringList({ QStringLiteral("index.html") }));
    EXPECT_FALSE(site.document.lastXmlD()->fileAt(QStringLiteral("about.html")));

    // A destination that is a file: nothing is stored.
    QDir(destination()).removeRecursively();
    writeAll(destination(), "a file");
    QFile::remove(site.document.recordPath());
    EXPECT_EQ(exportOnce(), QStringLiteral("Destination folder:") + destination() + QStringLiteral(" is a file"));
    EXPECT_FALSE(QFileInfo::exists(site.document.recordPath()));
}

// A removal the folder refuses (a file made immutable, which not even root
// may remove) did not happen: the run says so, and the record keeps the
// file, so that the next publication removes it once it may.
TEST_F(FolderExport, ARemovalTheFolderRefusesIsToldAndTheFileStaysOnRecord)
{
    site.write(QStringLiteral("index.html"), "home");
    site.write(QStringLiteral("old.html"), "a page the site drops");
    ASSERT_EQ(exportOnce(), QString());
    const QString kept = destination() + QStringLiteral("/old.html");
    if (QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), kept }) != 0)
        GTEST_SKIP() << "this file system keeps no file from removal (chattr +i)";
    const auto release = qScopeGuard([&] { QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), kept }); });
    QFile::remove(site.homepage() + QStringLiteral("/old.html"));
    LogCapture log;
    exportOnce();
    EXPECT_TRUE(QFileInfo::exists(kept));
    ASSERT_TRUE(site.document.lastXmlD());
    EXPECT_TRUE(site.document.lastXmlD()->fileAt(QStringLiteral("old.html"))) << "the record forgot a file the folder still holds";
    EXPECT_TRUE(std::any_of(log.lines.cbegin(), log.lines.cend(), [](const QString& line) { return line.contains(QStringLiteral("old.html")); }))
        << log.lines.join(QLatin1Char('\n')).toStdString();

    QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), kept });
    EXPECT_EQ(exportOnce(), QString());
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_FALSE(site.document.lastXmlD()->fileAt(QStringLiteral("old.html")));
}

// Files in the destination named as the copy's temporary files once were
// are the user's: none is removed, none is written through. A link in the
// destination is never copied through: a link in a file's place is
// replaced, a folder's link stays and the files below it are said not to
// have arrived.
TEST_F(FolderExport, FilesNamedLikeTemporaryOnesStayAndNoCopyGoesThroughALink)
{
    const OutsideTree outside(site.dir.path() + QStringLiteral("/outside"));
    site.write(QStringLiteral("index.html"), "home");
    site.write(QStringLiteral("image1.jpg"), "published picture");
    site.write(QStringLiteral("pictures/image2.jpg"), "published picture 2");
    site.write(QStringLiteral("about.html"), "about");
    writeAll(destination() + QStringLiteral("/index.html.lqpart"), "the user's own, beside a page");
    writeAll(destination() + QStringLiteral("/old/gone.html.lqpart"), "the user's own, in a folder");
    writeAll(destination() + QStringLiteral("/notes.txt"), "the user's own");
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("image1.jpg")), destination() + QStringLiteral("/image1.jpg")));
    ASSERT_TRUE(QFile::link(outside.path(), destination() + QStringLiteral("/pictures")));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("secret.txt")), destination() + QStringLiteral("/about.html.lqpart")));

    const QString error = exportOnce();
    EXPECT_EQ(error, QStringLiteral("Could not copy: pictures/image2.jpg"));
    EXPECT_TRUE(outside.isUnchanged());
    EXPECT_EQ(readAll(destination() + QStringLiteral("/index.html")), QByteArray("home"));
    EXPECT_EQ(readAll(destination() + QStringLiteral("/about.html")), QByteArray("about"));
    const QFileInfo image(destination() + QStringLiteral("/image1.jpg"));
    EXPECT_TRUE(image.isFile() && !image.isSymLink());
    EXPECT_EQ(readAll(image.filePath()), QByteArray("published picture"));
    EXPECT_TRUE(QFileInfo(destination() + QStringLiteral("/pictures")).isSymLink());
    EXPECT_EQ(readAll(destination() + QStringLiteral("/notes.txt")), QByteArray("the user's own"));
    EXPECT_EQ(readAll(destination() + QStringLiteral("/index.html.lqpart")), QByteArray("the user's own, beside a page"));
    EXPECT_EQ(readAll(destination() + QStringLiteral("/old/gone.html.lqpart")), QByteArray("the user's own, in a folder"));
    EXPECT_TRUE(QFileInfo(destination() + QStringLiteral("/about.html.lqpart")).isSymLink());
    // Nothing of the copy's own is left beside the files.
    EXPECT_EQ(QDir(destination()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ PublicationMark::fileName(), QStringLiteral("about.html"), QStringLiteral("about.html.lqpart"), QStringLiteral("image1.jpg"),
            QStringLiteral("index.html"), QStringLiteral("index.html.lqpart"), QStringLiteral("notes.txt"), QStringLiteral("old"),
            QStringLiteral("pictures") }));
    // The picture that did not arrive is not held as the site's (on proof
    // only): the next export tries again.
    EXPECT_FALSE(heldWithDigests(*site.document.lastXmlD()).contains(QStringLiteral("pictures/image2.jpg")));
}

TEST(FolderExportDestination, HomeFolderAndExportFolder)
{
    EXPECT_EQ(PublishAddress::folderExportDestination(QStringLiteral("/Sites/mine")), QDir::homePath() + QStringLiteral("/Sites/mine"));
    EXPECT_EQ(PublishAddress::folderExportDestination(QDir::homePath() + QStringLiteral("/x")), QDir::homePath() + QStringLiteral("/x"));
}

TEST(PublishChanges, FailedListingSendsNothing)
{
    PublishSite site;
    site.write(QStringLiteral("index.html"), "home");
    site.write(QStringLiteral("old.html"), "old");
    QString error;
    ChangeSet changes = SendController::changesToPublish(&site.document, PublishDestination(), false, &error);
    ASSERT_TRUE(changes.bom);
    site.document.setLastXmlD(changes.current.get());

    // Everything: every file again, and only what the record names and
    // the site no longer makes is removed.
    QFile::remove(site.homepage() + QStringLiteral("/old.html"));
    changes = SendController::changesToPublish(&site.document, PublishDestination(), true, &error);
    ASSERT_TRUE(changes.bom);
    EXPECT_EQ(changes.bom->addFiles()->filePaths(), QStringList({ QStringLiteral("index.html") }));
    EXPECT_EQ(changes.bom->removeFiles()->filePaths(), QStringList({ QStringLiteral("old.html") }));
    // With no record, nothing is removed.
    QFile::remove(site.document.recordPath());
    changes = SendController::changesToPublish(&site.document, PublishDestination(), true, &error);
    ASSERT_TRUE(changes.bom);
    EXPECT_EQ(changes.bom->addFiles()->filePaths(), QStringList({ QStringLiteral("index.html") }));
    EXPECT_EQ(changes.bom->removeFiles()->fileCount(), 0);

    // Without the generated folder there is no change set, and so no removal.
    QDir(site.homepage()).removeRecursively();
    changes = SendController::changesToPublish(&site.document, PublishDestination(), false, &error);
    EXPECT_FALSE(changes.bom);
    EXPECT_FALSE(error.isEmpty());
    SendController controller(&site.document);
    controller.showStartError(error);
    EXPECT_EQ(controller.status1(), QStringLiteral("The publication stopped"));
    EXPECT_EQ(controller.status2(), error);
    EXPECT_TRUE(controller.panelVisible());
    EXPECT_FALSE(controller.isRunning());
}

namespace {

// Every file below the folder (hidden ones too) with its bytes.
QMap<QString, QByteArray> filesWithBytes(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

// The starter site published to a folder by the publisher, over the
// document's own build and the uploader.
class FolderPublication : public StarterSiteTest {
protected:
    FolderPublication()
        : StarterSiteTest(QStringLiteral("Site.lqxl"))
    {
    }
    void SetUp() override
    {
        useBuiltHelperTools();
        StarterSiteTest::SetUp();
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        publisher.setSiteBuilder(&builder);
        publisher.addObserver(&reports);
    }
    void TearDown() override { lq::setOpenURLHandler({}); }

    QString destination() const { return work.filePath(QStringLiteral("published")); }
    // A file among the user's own files of the site, which the build publishes.
    void writeSiteFile(const QString& path, const QByteArray& bytes) { writeAll(folder + QStringLiteral("/files/") + path, bytes); }

    // What publishes a document: the window's parts that run a publication.
    struct Publishing {
        explicit Publishing(MyDocument& document)
            : document(document)
        {
            publisher.setSiteBuilder(&builder);
            publisher.addObserver(&reports);
        }
        MyDocument& document;
        RecordingPublishObserver reports;
        SendController sender { &document };
        DocumentSiteBuilder builder { document };
        Publisher publisher { document, sender };
    };
    // The site opened again, as the next run of the program opens it.
    struct NextSession {
        explicit NextSession(const QString& folder) { EXPECT_TRUE(document.readFromFile(folder)) << document.lastError().toStdString(); }
        MyDocument document;
        Publishing publishing { document };
    };

    // Publishes the changes; answers how the run ended.
    PublishObserver::Ending publish() { return publishWith(document, publisher, reports, sender); }
    // Starts publishing the changes, as Export does, and answers at once.
    void startPublishing() { startWith(document, publisher); }
    PublishObserver::Ending publish(Publishing& with) { return publishWith(with.document, with.publisher, with.reports, with.sender); }

    RecordingPublishObserver reports;
    SendController sender { &document };
    DocumentSiteBuilder builder { document };
    Publisher publisher { document, sender };

private:
    void startWith(MyDocument& on, Publisher& by)
    {
        XmlLocation& where = *on.location();
        where.setServerType(XmlLocation::LocalFolder);
        where.setExportFolder(QUrl::fromLocalFile(destination()).toString());
        by.publish(PublishRequest::fromLocation(where, homepage(), true));
    }
    PublishObserver::Ending publishWith(MyDocument& on, Publisher& by, RecordingPublishObserver& told, SendController& sending)
    {
        const qsizetype endings = told.endings.size();
        startWith(on, by);
        EXPECT_TRUE(told.waitForEnding(endings)) << told.story().toStdString();
        const PublishObserver::Ending ending = told.endings.value(told.endings.size() - 1);
        sending.cancel();
        return ending;
    }
};

// The document's own build, and something the user does once it ended,
// before the publication goes on to list the generated site.
class BuildThenMeanwhile final : public SiteBuilder {
public:
    BuildThenMeanwhile(SiteBuilder& build, std::function<void()> meanwhile)
        : _build(build)
        , _meanwhile(std::move(meanwhile))
    {
    }
    XmlLocation* destination() override { return _build.destination(); }
    QString generatedFolder() override { return _build.generatedFolder(); }
    void buildSite(std::function<void()> then, std::function<void(const QString& why)> failed,
        std::function<void(const QString& line)> stepLines) override
    {
        _build.buildSite(
            [this, then = std::move(then)] {
                _meanwhile();
                then();
            },
            std::move(failed), std::move(stepLines));
    }
    void cancelBuild() override { _build.cancelBuild(); }
    bool isBuilding() const override { return _build.isBuilding(); }

private:
    SiteBuilder& _build;
    std::function<void()> _meanwhile;
};

} // namespace

// Site files named as temporary files are named, beside the files they
// seem to belong to, in a folder, hidden: each is published, kept and
// deleted like any other, through three publications with an edit
// between; the user's own such files in the destination stay as they are.
TEST_F(FolderPublication, FilesNamedLikeTemporaryOnesArePublishedKeptAndDeletedLikeAnyOther)
{
    const QMap<QString, QByteArray> usersOwn = {
        { QStringLiteral("mine.lqpart"), "the user's own" },
        { QStringLiteral("files/mine too.lqpart"), "the user's own, among the site's files" },
        { QStringLiteral("index.html.lqpart"), "the user's own, beside a page" },
    };
    for (auto it = usersOwn.cbegin(); it != usersOwn.cend(); ++it)
        writeAll(destination() + QLatin1Char('/') + it.key(), it.value());
    struct Edit {
        const char* what;
        QList<std::pair<const char*, const char*>> written; // path below the site's files, and bytes ("" removes it)
    };
    const Edit edits[] = {
        { "first", { { "files/notes.lqpart", "notes" }, { "x", "x" }, { "x.lqpart", "x, part" }, { ".x.lqpart", "hidden part" },
                       { "files/x", "x in a folder" }, { "files/.x.lqpart", "hidden part in a folder" } } },
        { "each edited", { { "files/notes.lqpart", "notes, edited" }, { "x", "x, edited" }, { "x.lqpart", "x, part, edited" },
                             { ".x.lqpart", "hidden part, edited" }, { "files/.x.lqpart", "hidden part in a folder, edited" } } },
        { "some removed", { { "files/notes.lqpart", "" }, { ".x.lqpart", "" }, { "x", "x, edited again" } } },
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        for (const auto& [path, bytes] : edit.written) {
            if (*bytes)
                writeSiteFile(QString::fromUtf8(path), bytes);
            else
                ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + QString::fromUtf8(path)));
        }
        const PublishObserver::Ending ending = publish();
        ASSERT_EQ(ending.outcome, PublishObserver::Outcome::Published) << ending.line.toStdString() << ending.detail.toStdString();
        // The destination holds the site, byte for byte, and the user's own files.
        QMap<QString, QByteArray> expected = filesWithBytes(homepage());
        for (const auto& [path, bytes] : edit.written)
            EXPECT_EQ(expected.value(QString::fromUtf8(path)), QByteArray(bytes)) << path << " is published as the site holds it";
        expected.insert(usersOwn);
        // And the mark of the publication that put them there.
        QMap<QString, QByteArray> there = filesWithBytes(destination());
        EXPECT_EQ(PublicationMark::read(there.take(PublicationMark::fileName())).shown, PublicationMark::Shown::Id);
        EXPECT_EQ(there, expected);
        // The record of the temporary files goes with the last of them.
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + DestinationRecords::temporariesName(DestinationRecords::Temporaries::Export)));
    }
}

// The record of temporary files comes with the site folder, which may come
// from anywhere: it is taken only for the folder this publication goes to,
// and only for names of the form the copy gives its temporary files.
TEST_F(FolderPublication, ARecordOfTemporaryFilesIsTakenOnlyForThisDestinationAndItsOwnNames)
{
    OutsideTree outside(work.filePath(QStringLiteral("outside")));
    outside.add(QStringLiteral("a.0123abcd.lqpart"), "outside");
    writeAll(destination() + QStringLiteral("/mine.lqpart"), "the user's own");
    writeAll(destination() + QStringLiteral("/notes.txt"), "the user's own notes");
    struct Case {
        const char* what;
        QString folder;
        QStringList paths;
    } cases[] = {
        { "another folder", outside.path(), { QStringLiteral("a.0123abcd.lqpart"), QStringLiteral("secret.txt") } },
        { "names of another form", destination(), { QStringLiteral("mine.lqpart"), QStringLiteral("notes.txt") } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        auto record = XmlD::create();
        record->setName(test.folder);
        for (const QString& path : test.paths)
            record->addFileMd5(path, QStringLiteral(""));
        writeAll(folder + QLatin1Char('/') + DestinationRecords::temporariesName(DestinationRecords::Temporaries::Export), record->createXml().toUtf8());
        const PublishObserver::Ending ending = publish();
        ASSERT_EQ(ending.outcome, PublishObserver::Outcome::Published) << ending.line.toStdString();
        EXPECT_TRUE(outside.isUnchanged());
        EXPECT_EQ(readAll(outside.filePath(QStringLiteral("a.0123abcd.lqpart"))), QByteArray("outside"));
        EXPECT_EQ(readAll(destination() + QStringLiteral("/mine.lqpart")), QByteArray("the user's own"));
        EXPECT_EQ(readAll(destination() + QStringLiteral("/notes.txt")), QByteArray("the user's own notes"));
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + DestinationRecords::temporariesName(DestinationRecords::Temporaries::Export)));
    }
}

// The top of a destination holds the program's mark of its publications: a
// file of the user's own under that name is not published there (the build
// says why), and the mark stays the program's. Below the top the name is a
// name like any other.
TEST_F(FolderPublication, AUsersFileNamedLikeTheMarkIsNotPublishedAtTheTop)
{
    const QString mark = PublicationMark::fileName();
    writeSiteFile(QStringLiteral("notes/") + mark, "the user's own, in a folder");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The user's file changes each round, so that the site is built again
        // (a site its last build made is not).
        writeSiteFile(mark, "the user's own, at the top, round " + QByteArray::number(round));
        const qsizetype before = document.activityText().size();
        const PublishObserver::Ending ending = publish();
        ASSERT_EQ(ending.outcome, PublishObserver::Outcome::Published) << ending.line.toStdString() << ending.detail.toStdString();
        EXPECT_FALSE(QFileInfo::exists(homepage(mark)));
        EXPECT_EQ(PublicationMark::read(readAll(destination() + QLatin1Char('/') + mark)).shown, PublicationMark::Shown::Id);
        EXPECT_EQ(readAll(destination() + QStringLiteral("/notes/") + mark), QByteArray("the user's own, in a folder"));
        EXPECT_TRUE(document.activityText().mid(before).contains(QStringLiteral("not published: ") + folder + QStringLiteral("/files/") + mark))
            << document.activityText().mid(before).toStdString();
    }
}

namespace {

// The digest of every file below the folder but the publications' mark.
QMap<QString, QString> digestsBelow(const QString& folder)
{
    QMap<QString, QString> digests;
    for (auto [path, bytes] : filesWithBytes(folder).asKeyValueRange()) {
        if (path != PublicationMark::fileName())
            digests.insert(path, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    }
    return digests;
}

QMap<QString, QString> digestsOf(const XmlD* tree)
{
    QMap<QString, QString> digests;
    if (tree)
        tree->forEachEntry([&](const DigestEntry& entry) {
            if (entry.file)
                digests.insert(entry.path, entry.file->md5());
        });
    return digests;
}

// Presses Cancel when the copy has handed back its first part.
struct CancelAfterTheFirstPart : PublishObserver {
    SendController* sender = nullptr;
    bool pressed = false;
    void progressChanged(int percent, bool indeterminate) override
    {
        if (!pressed && !indeterminate && percent > 0 && percent < 100) {
            pressed = true;
            sender->cancel();
        }
    }
};

} // namespace

// A copy of many files goes a part at a time, each part's outcome handed
// back on the event loop (the bar moves between them), and the record the
// export stores holds exactly what the destination then holds.
TEST_F(FolderPublication, TheCopyGoesInPartsAndTheRecordHoldsWhatArrived)
{
    for (int i = 0; i < 3 * FolderRoad::filesPerPart; ++i)
        writeSiteFile(QStringLiteral("notes/note%1.txt").arg(i), "note " + QByteArray::number(i));
    const PublishObserver::Ending ending = publish();
    ASSERT_EQ(ending.outcome, PublishObserver::Outcome::Published) << ending.line.toStdString() << ending.detail.toStdString();
    EXPECT_EQ(filesWithBytes(destination()).keys(), withMark(filesBelow(homepage())));
    EXPECT_TRUE(sameFiles(homepage(), destination()));
    QList<int> shares;
    for (const RecordingPublishObserver::Progress& progress : reports.progress)
        if (!progress.indeterminate && progress.percent > 0 && progress.percent < 100)
            shares.append(progress.percent);
    EXPECT_GE(shares.size(), 3) << reports.story().toStdString();
    EXPECT_TRUE(std::is_sorted(shares.cbegin(), shares.cend()));
    const std::shared_ptr<XmlD> record = document.lastXmlD(PublishDestination::of(*document.location()).identity());
    ASSERT_TRUE(record);
    EXPECT_EQ(digestsOf(record.get()), digestsBelow(destination()));
}

// Cancel while the files are copied: the part under way ends, nothing more
// is copied or removed, and the destination holds each file whole, the old
// or the new, with no temporary file beside it. The record holds exactly
// what is there, so the next export sends the rest and removes what the
// site no longer makes.
TEST_F(FolderPublication, CancelDuringTheCopyLeavesTheDestinationWholeAndRecordsWhatArrived)
{
    const int files = 4 * FolderRoad::filesPerPart;
    for (int i = 0; i < files; ++i)
        writeSiteFile(QStringLiteral("notes/note%1.txt").arg(i), "first " + QByteArray::number(i));
    ASSERT_EQ(publish().outcome, PublishObserver::Outcome::Published);
    const QMap<QString, QByteArray> before = filesWithBytes(destination());

    // Every note changes, a few go and a few come.
    for (int i = 0; i < files; ++i) {
        if (i % 20 == 0)
            ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/notes/note%1.txt").arg(i)));
        else
            writeSiteFile(QStringLiteral("notes/note%1.txt").arg(i), "second " + QByteArray::number(i) + QByteArray(200, 'x'));
    }
    for (int i = 0; i < 10; ++i)
        writeSiteFile(QStringLiteral("notes/new%1.txt").arg(i), "new " + QByteArray::number(i));
    CancelAfterTheFirstPart canceller;
    canceller.sender = &sender;
    publisher.addObserver(&canceller);
    const PublishObserver::Ending ending = publish();
    publisher.removeObserver(&canceller);
    ASSERT_TRUE(canceller.pressed);
    ASSERT_EQ(ending.outcome, PublishObserver::Outcome::Cancelled) << ending.line.toStdString();
    EXPECT_TRUE(ending.line.startsWith(QStringLiteral("Cancelled: "))) << ending.line.toStdString();

    const QMap<QString, QByteArray> after = filesWithBytes(destination());
    const QMap<QString, QByteArray> site = filesWithBytes(homepage());
    int arrived = 0;
    for (auto [path, bytes] : after.asKeyValueRange()) {
        if (path == PublicationMark::fileName())
            continue;
        EXPECT_FALSE(path.endsWith(QStringLiteral(".lqpart"))) << path.toStdString() << " is a copy's temporary file";
        const bool old = before.contains(path) && before.value(path) == bytes;
        const bool fresh = site.contains(path) && site.value(path) == bytes;
        EXPECT_TRUE(old || fresh) << path.toStdString() << " holds neither its old nor its new bytes";
        if (fresh && !old)
            ++arrived;
    }
    EXPECT_GT(arrived, 0);
    EXPECT_LT(arrived, files) << "the copy went on after Cancel";
    const PublishDestination there = PublishDestination::of(*document.location());
    EXPECT_EQ(digestsOf(document.lastXmlD(there.identity()).get()), digestsBelow(destination()));

    // The next export makes the destination the site.
    ASSERT_EQ(publish().outcome, PublishObserver::Outcome::Published);
    EXPECT_EQ(filesWithBytes(destination()).keys(), withMark(filesBelow(homepage())));
    EXPECT_TRUE(sameFiles(homepage(), destination()));
    EXPECT_EQ(digestsOf(document.lastXmlD(there.identity()).get()), digestsBelow(destination()));
}

// The record of what the destination holds is stored while a run goes on
// (every 32 files or a second) and at its end: only the last goes into the
// log file, once a run, the run's end included when it was cancelled.
TEST_F(FolderPublication, ARunWritesItsRecordIntoTheLogFileOnce)
{
    const auto recordsLogged = [](const LogCapture& log) {
        return std::count_if(log.lines.cbegin(), log.lines.cend(), [](const QString& line) { return line.contains(QStringLiteral("<QZD")); });
    };
    for (int i = 0; i < 4 * PublicationRun::filesPerStore; ++i)
        writeSiteFile(QStringLiteral("notes/note%1.txt").arg(i), "note " + QByteArray::number(i));
    {
        const LogCapture log;
        ASSERT_EQ(publish().outcome, PublishObserver::Outcome::Published);
        EXPECT_EQ(recordsLogged(log), 1);
        const auto line = std::find_if(log.lines.cbegin(), log.lines.cend(), [](const QString& line) { return line.contains(QStringLiteral("<QZD")); });
        ASSERT_NE(line, log.lines.cend());
        EXPECT_TRUE(line->startsWith(QStringLiteral("The record of the publication to ") + destination() + QStringLiteral(" as its run ended: <QZD")))
            << line->left(200).toStdString();
    }
    // Nothing changed: nothing stored, nothing logged.
    {
        const LogCapture log;
        ASSERT_EQ(publish().outcome, PublishObserver::Outcome::Published);
        EXPECT_EQ(recordsLogged(log), 0);
    }
    // Cancelled part way: the record of what arrived, once.
    for (int i = 0; i < 4 * PublicationRun::filesPerStore; ++i)
        writeSiteFile(QStringLiteral("notes/note%1.txt").arg(i), "note, edited " + QByteArray::number(i));
    {
        const LogCapture log;
        CancelAfterTheFirstPart canceller;
        canceller.sender = &sender;
        publisher.addObserver(&canceller);
        const PublishObserver::Ending ending = publish();
        publisher.removeObserver(&canceller);
        ASSERT_EQ(ending.outcome, PublishObserver::Outcome::Cancelled) << ending.line.toStdString();
        EXPECT_EQ(recordsLogged(log), 1);
    }
}

// Cancel while a large file goes to a slow disk (each block of the copy
// slowed, as the services let a test do): the file's copy stops part way,
// both Cancels are answered at once on the window's thread (this one),
// and the run ends within a second; the destination holds nothing of the
// file, under its name or a temporary one, and no temporary name stays on
// record. The next export sends it whole.
TEST_F(FolderPublication, CancelStopsALargeFilesCopyPartWayAndNeverHoldsTheWindow)
{
    ASSERT_EQ(publish().outcome, PublishObserver::Outcome::Published);
    // 128 blocks of 64 KiB, 20 ms each: 2.6 s to copy.
    writeSiteFile(QStringLiteral("videos/holiday.mov"), QByteArray(8 << 20, 'v'));
    std::atomic<int> blocks = 0;
    const ScopedServices slowDisk([&](lq::Services& services) {
        services.folderCopyBlock = [&] {
            ++blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
    });
    const qsizetype endings = reports.endings.size();
    startPublishing();
    ASSERT_TRUE(processEventsUntil([&] { return blocks >= 8 || reports.endings.size() > endings; })) << reports.story().toStdString();
    ASSERT_EQ(reports.endings.size(), endings) << "the run ended before Cancel: " << reports.story().toStdString();

    // A hold of the window's thread by the copy would last seconds; the
    // checks leave a loaded machine five times the 0.1 s asked.
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    sender.cancel();
    const qint64 firstHeld = sinceCancel.elapsed();
    QElapsedTimer second;
    second.start();
    sender.cancel();
    const qint64 secondHeld = second.elapsed();
    EXPECT_LT(firstHeld, 500) << "the first Cancel held the window";
    EXPECT_LT(secondHeld, 500) << "the second Cancel held the window";
    ASSERT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
    EXPECT_LT(sinceCancel.elapsed(), 1000) << "the run ended " << sinceCancel.elapsed() << " ms after Cancel";
    const PublishObserver::Ending ending = reports.endings.value(endings);
    EXPECT_EQ(ending.outcome, PublishObserver::Outcome::Cancelled) << ending.line.toStdString();
    const int copied = blocks;
    EXPECT_LT(copied, 128) << "the copy went on to the file's end";

    // The copy's thread ends within a block, and its end is taken in.
    const QString temporaries = folder + QLatin1Char('/') + DestinationRecords::temporariesName(DestinationRecords::Temporaries::Export);
    EXPECT_TRUE(processEventsUntil([&] { return !QFileInfo::exists(temporaries); }, 5000)) << readAll(temporaries).toStdString();
    EXPECT_LE(blocks - copied, 1) << "the copy went on after Cancel";
    EXPECT_FALSE(QFileInfo::exists(destination() + QStringLiteral("/videos/holiday.mov")));
    for (const QString& path : filesWithBytes(destination()).keys())
        EXPECT_FALSE(path.endsWith(QStringLiteral(".lqpart"))) << path.toStdString() << " is a copy's temporary file";
    sender.cancel();

    // The next export sends the file whole.
    ASSERT_EQ(publish().outcome, PublishObserver::Outcome::Published);
    EXPECT_EQ(readAll(destination() + QStringLiteral("/videos/holiday.mov")), QByteArray(8 << 20, 'v'));
    EXPECT_TRUE(sameFiles(homepage(), destination()));
}

// Files of the generated site that the user changes or removes once the
// build ended, before the publication lists the site, are published as
// they are then: those the build just wrote anew, those it took over from
// the last build, and those of a site found up to date, which was not built
// again. The record holds what the destination holds.
TEST_F(FolderPublication, WhatTheUserChangesInTheBuiltSiteBeforeItIsListedIsPublishedAsItIsThen)
{
    struct Round {
        const char* what;
        QStringList rewritten; // the Files pane's files changed before it, whose copies the build writes anew
        QStringList changed;   // generated files the user changes once the build ended
        QStringList removed;   // and those the user removes then
    };
    const Round rounds[] = {
        { "after a build", { QStringLiteral("written.txt"), QStringLiteral("written and removed.txt") },
            { QStringLiteral("written.txt"), QStringLiteral("taken over.txt") },
            { QStringLiteral("written and removed.txt"), QStringLiteral("taken over and removed.txt") } },
        { "with the site up to date", {}, { QStringLiteral("untouched.txt") }, { QStringLiteral("written.txt") } },
    };
    for (const char* name : { "written.txt", "written and removed.txt", "taken over.txt", "taken over and removed.txt", "untouched.txt" })
        writeSiteFile(QString::fromUtf8(name), QByteArray(name) + ", first");
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.what);
        // The site as it is, built and published (the user's changes of
        // the generated site made again as the site makes them).
        ASSERT_EQ(publish().outcome, PublishObserver::Outcome::Published);
        for (const QString& name : round.rewritten)
            writeSiteFile(name, name.toUtf8() + ", second");
        BuildThenMeanwhile meanwhile(builder, [&] {
            for (const QString& name : round.changed)
                writeAll(homepage(name), "changed by the user: " + name.toUtf8());
            for (const QString& name : round.removed)
                EXPECT_TRUE(QFile::remove(homepage(name))) << name.toStdString();
        });
        publisher.setSiteBuilder(&meanwhile);
        const PublishObserver::Ending ending = publish();
        publisher.setSiteBuilder(&builder);
        ASSERT_EQ(ending.outcome, PublishObserver::Outcome::Published) << ending.line.toStdString() << ending.detail.toStdString();

        const QMap<QString, QByteArray> there = filesWithBytes(destination());
        for (const QString& name : round.changed)
            EXPECT_EQ(there.value(name), "changed by the user: " + name.toUtf8()) << name.toStdString();
        for (const QString& name : round.removed)
            EXPECT_FALSE(there.contains(name)) << name.toStdString();
        EXPECT_TRUE(sameFiles(homepage(), destination()));
        const std::shared_ptr<XmlD> record = document.lastXmlD(PublishDestination::of(*document.location()).identity());
        ASSERT_TRUE(record);
        EXPECT_EQ(digestsOf(record.get()), digestsBelow(destination()));
    }
}

// A file of the generated site the user changes in place, removes or
// replaces by a link between two publications, which the next build would
// keep as the last one left it, is made again before anything is sent:
// the destination holds what the build makes, with the site's own files
// changed meanwhile or the site otherwise up to date, in the same session
// or the next (the site closed meanwhile, and opened again). The build
// does not look at every file it keeps, only at the folders, so the site
// is first published twice, the folder of the file staying as the first
// build left it, and changed past a step of the file system's clock.
TEST_F(FolderPublication, WhatTheUserChangesInTheBuiltSiteBetweenBuildsIsMadeAgain)
{
    const LogCapture log;
    const OutsideTree outside(work.filePath(QStringLiteral("outside")));
    struct Change {
        const char* what;
        std::function<void(const QString& path)> make;
    };
    const Change changes[] = {
        { "changed in place", [](const QString& path) { writeAll(path, "changed by the user"); } },
        { "removed", [](const QString& path) { EXPECT_TRUE(QFile::remove(path)); } },
        { "replaced by a link",
            [&](const QString& path) {
                EXPECT_TRUE(QFile::remove(path));
                EXPECT_TRUE(QFile::link(outside.filePath(QStringLiteral("image1.jpg")), path));
            } },
    };
    int round = 0;
    for (const Change& change : changes) {
        for (const auto& [filesChanged, nextSession] : { std::pair(true, false), std::pair(false, false), std::pair(true, true), std::pair(false, true) }) {
            SCOPED_TRACE(std::string(change.what) + (filesChanged ? ", a file of the site changed" : ", the site up to date")
                + (nextSession ? ", in the next session" : ""));
            ++round;
            const QByteArray kept = "kept, round " + QByteArray::number(round);
            writeSiteFile(QStringLiteral("kept/kept.txt"), kept);
            writeSiteFile(QStringLiteral("other/other.txt"), "other, round " + QByteArray::number(round));
            ASSERT_EQ(publish().outcome, PublishObserver::Outcome::Published);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            writeSiteFile(QStringLiteral("other/other.txt"), "other again, round " + QByteArray::number(round));
            ASSERT_EQ(publish().outcome, PublishObserver::Outcome::Published);
            ASSERT_EQ(readAll(destination() + QStringLiteral("/kept/kept.txt")), kept);
            const QByteArray page = readAll(homepage(QStringLiteral("index.html")));
            ASSERT_FALSE(page.isEmpty());

            change.make(homepage(QStringLiteral("kept/kept.txt")));
            // A page the build keeps, changed in place too.
            writeAll(homepage(QStringLiteral("index.html")), "the user's page");
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (filesChanged)
                writeSiteFile(QStringLiteral("other/other.txt"), "other at last, round " + QByteArray::number(round));
            const qsizetype logged = log.lines.size();
            std::optional<NextSession> next;
            if (nextSession)
                next.emplace(folder);
            const PublishObserver::Ending ending = next ? publish(next->publishing) : publish();
            ASSERT_EQ(ending.outcome, PublishObserver::Outcome::Published) << ending.line.toStdString() << ending.detail.toStdString();
            // A file changed in place where nothing else changed: the build
            // took it for the one it left, looking only at its folder, in
            // the next session too, and the listing caught it.
            const bool caught = std::any_of(log.lines.cbegin() + logged, log.lines.cend(), [](const QString& line) {
                return line.startsWith(QStringLiteral("Files of the generated site were changed by another program before the build"));
            });
            EXPECT_EQ(caught, std::string(change.what) == "changed in place");

            const QMap<QString, QByteArray> there = filesWithBytes(destination());
            EXPECT_EQ(there.value(QStringLiteral("kept/kept.txt")), kept);
            EXPECT_EQ(there.value(QStringLiteral("index.html")), page);
            EXPECT_FALSE(QFileInfo(destination() + QStringLiteral("/kept/kept.txt")).isSymLink());
            EXPECT_TRUE(sameFiles(homepage(), destination()));
            EXPECT_TRUE(outside.isUnchanged());
            MyDocument& published = next ? next->document : document;
            const std::shared_ptr<XmlD> record = published.lastXmlD(PublishDestination::of(*published.location()).identity());
            ASSERT_TRUE(record);
            EXPECT_EQ(digestsOf(record.get()), digestsBelow(destination()));
        }
    }
}
