// A theme's pictures and files come into a site whole or not at all: killed
// at any moment, on a full disk, or with links in the site folder that lead
// outside, the site keeps what it had and never a file cut short, and
// nothing outside the site folder is written or removed.
#include "document/Snapshots.h"
#include "document/ThemeArchive.h"

#include "model/core/ElementFiles.h"
#include "model/files/XmlFile.h"
#include "model/files/XmlFiles.h"
#include "model/files/XmlFolder.h"
#include "platform/ConfinedFolder.h"
#include "platform/FileHelpers.h"
#include "platform/Zip.h"
#include "support/SiteHelperProcess.h"
#include "support/SmallFilesystem.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/ZipListing.h"
#include "templates/XmlCSSImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace {

const QString stagingPrefix = QStringLiteral(".lumenquill-theme-");

// Every file below the folder with its bytes (links left out).
QHash<QString, QByteArray> fileContents(const QString& folder)
{
    QHash<QString, QByteArray> files;
    for (const QString& path : lq::folderEntries(folder, true)) {
        const QFileInfo entry(folder + QLatin1Char('/') + path);
        if (entry.isFile() && !entry.isSymLink())
            files.insert(path, readAll(entry.filePath()));
    }
    return files;
}

// A PNG of noise, which does not pack small.
QByteArray noisePng(int side, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return encoded(image, "PNG");
}

// The paths whose bytes differ between the two, or that only one has.
QStringList differences(const QHash<QString, QByteArray>& a, const QHash<QString, QByteArray>& b)
{
    QStringList paths;
    for (auto [path, bytes] : a.asKeyValueRange())
        if (!b.contains(path) || b.value(path) != bytes)
            paths.append(path);
    for (auto [path, bytes] : b.asKeyValueRange())
        if (!a.contains(path))
            paths.append(path);
    paths.sort();
    return paths;
}

QStringList staging(const QString& site)
{
    return QDir(site).entryList({ stagingPrefix + QLatin1Char('*') }, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class ThemeInstallTest : public StarterSiteTest {
protected:
    ThemeInstallTest()
        : StarterSiteTest(QStringLiteral("Site.lqxl"))
    {
    }

    void SetUp() override
    {
        // A child that brings a theme into its parent's copy of the site
        // (the kill test below) works on that copy alone: no site of its own.
        if (qEnvironmentVariableIsSet("LQ_INSTALL_CHILD"))
            return;
        StarterSiteTest::SetUp();
    }

    // A theme archive made from the site's own theme, with `pictures`
    // bitmaps of noise and a few files, as the program exports one. With
    // shown, each template of the theme shows one of the pictures as its
    // background, as far as they go round.
    QString makeArchive(int pictures, int side = 64, bool shown = false)
    {
        const QString from = work.filePath(QStringLiteral("theme-%1-%2-%3").arg(pictures).arg(side).arg(shown));
        const QString archive = from + QStringLiteral(".qvzip");
        if (QFileInfo::exists(archive))
            return archive;
        EXPECT_TRUE(QDir().mkpath(from));
        auto theme = std::dynamic_pointer_cast<XmlTheme>(document.theme()->copyWithZone());
        const auto sheets = theme->childrenOfType<XmlStyleSheet>();
        for (int n = 0; n < pictures; ++n) {
            const QString name = QString::number(0xA000 + n, 16).toUpper();
            writeAll(from + QStringLiteral("/bitmaps2/") + name + QStringLiteral(".png"), noisePng(side, quint32(n + 1)));
            if (!shown || n >= sheets.size())
                continue;
            auto picture = XmlCSSImage::create();
            picture->setIType(2);
            picture->setImageUUID(name);
            sheets[n]->setImage(picture);
            sheets[n]->setBkgnd(2);
        }
        EXPECT_TRUE(lq::saveToFile(*theme, from + QStringLiteral("/theme.xmlbase")));
        writeAll(from + QStringLiteral("/files/fonts/read me.txt"), "a file the theme brings");
        writeAll(from + QStringLiteral("/files/photos/p.png"), noisePng(side, 9999));
        for (const QString& entry : lq::folderEntries(from))
            EXPECT_TRUE(lq::zipAdd(archive, from, entry, true));
        return archive;
    }

    // The theme's carried files with their bytes, as below the site folder.
    QHash<QString, QByteArray> carried(const QString& archive)
    {
        QTemporaryDir into;
        EXPECT_TRUE(lq::unzipInto(archive, into.path()).has_value());
        QHash<QString, QByteArray> files;
        for (auto [path, bytes] : fileContents(into.path()).asKeyValueRange())
            if (path.startsWith(QStringLiteral("bitmaps2/")) || path.startsWith(QStringLiteral("files/")))
                files.insert(path, bytes);
        return files;
    }
};

TEST_F(ThemeInstallTest, LinksOutOfTheSiteAreNeverWrittenThrough)
{
    const QString archive = makeArchive(3);
    struct Case {
        const char* what;
        QString at; // below the site folder
    };
    const QList<Case> cases = {
        { "the bitmaps folder a link", QStringLiteral("bitmaps2") },
        { "a folder of the files a link", QStringLiteral("files/photos") },
        { "the files folder a link", QStringLiteral("files") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString site = work.filePath(QStringLiteral("case-") + QString(c.at).replace(QLatin1Char('/'), QLatin1Char('-')));
        const QString outside = site + QStringLiteral(".outside");
        ASSERT_TRUE(lq::copyItem(folder, site));
        ASSERT_TRUE(QDir().mkpath(outside));
        ASSERT_TRUE(lq::removeItem(site + QLatin1Char('/') + c.at));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(site + QLatin1Char('/') + c.at).path()));
        ASSERT_TRUE(QFile::link(outside, site + QLatin1Char('/') + c.at));
        const QHash<QString, QByteArray> before = fileContents(site);

        const std::unique_ptr<ThemeArchive> unpacked = ThemeArchive::unpack(archive);
        ASSERT_NE(unpacked, nullptr);
        QString why;
        const std::optional<QStringList> kept = unpacked->installInto(*lq::ConfinedFolder::open(site), &why);
        EXPECT_FALSE(kept.has_value());
        EXPECT_TRUE(why.contains(QStringLiteral("is a link"))) << why.toStdString();
        EXPECT_TRUE(lq::folderEntries(outside, true).isEmpty());
        EXPECT_EQ(differences(fileContents(site), before), QStringList());
        EXPECT_TRUE(staging(site).isEmpty());
    }
}

TEST_F(ThemeInstallTest, TheFilesPaneNeverChangesAFolderOutsideThroughALink)
{
    const QString outside = work.filePath(QStringLiteral("outside"));
    writeAll(outside + QStringLiteral("/victim.txt"), "not the site's");
    writeAll(work.filePath(QStringLiteral("new.txt")), "dropped in");
    XmlFiles& files = *site().files();

    // "files" itself a link: the pane shows nothing of the folder it points at.
    ASSERT_TRUE(lq::removeItem(folder + QStringLiteral("/files")));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/files")));
    files.removeAllChildren();
    site().refreshFiles();
    EXPECT_TRUE(files.children().isEmpty());
    // An element of that name (a tree read before the link came) changes nothing there.
    files.fileWithName(QStringLiteral("victim.txt"));
    files.deleteFilename(QStringLiteral("victim.txt"));
    EXPECT_FALSE(files.importFilename(work.filePath(QStringLiteral("new.txt"))));
    EXPECT_EQ(lq::folderEntries(outside), QStringList { QStringLiteral("victim.txt") });

    // A folder inside "files" a link: the same.
    ASSERT_TRUE(lq::removeItem(folder + QStringLiteral("/files")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/files")));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/files/photos")));
    files.removeAllChildren();
    site().refreshFiles();
    EXPECT_TRUE(files.children().isEmpty());
    std::shared_ptr<XmlFolder> photos = XmlFolder::create();
    photos->setFoldername(QStringLiteral("photos"));
    files.addChild(photos);
    photos->fileWithName(QStringLiteral("victim.txt"));
    photos->deleteFilename(QStringLiteral("victim.txt"));
    EXPECT_FALSE(photos->importFilename(work.filePath(QStringLiteral("new.txt"))));
    EXPECT_FALSE(XmlFiles::isInsideRootFolder(photos.get(), photos->fullname() + QStringLiteral("/victim.txt")));
    // The link itself can go: that removes the link, not what it points at.
    files.deleteFilename(QStringLiteral("photos"));
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/files/photos")).isSymLink());
    EXPECT_EQ(lq::folderEntries(outside), QStringList { QStringLiteral("victim.txt") });
    EXPECT_EQ(readAll(outside + QStringLiteral("/victim.txt")), QByteArray("not the site's"));

    // Without links the pane works as ever.
    EXPECT_TRUE(files.importFilename(work.filePath(QStringLiteral("new.txt"))));
    EXPECT_EQ(readAll(folder + QStringLiteral("/files/new.txt")), QByteArray("dropped in"));
}

TEST_F(ThemeInstallTest, AFullDiskChangesNothingAndSaysWhy)
{
    const QString archive = makeArchive(8, 160, true);
    // The theme's pictures and files alone, or with its templates.
    for (const bool importing : { false, true }) {
        SCOPED_TRACE(importing ? "import" : "install");
        SmallFilesystem disk(4 * 1024 * 1024);
        LQ_REQUIRE_MOUNTED(disk);
        MyDocument small;
        const QString site = disk.filePath(QStringLiteral("Site.lqxl"));
        ASSERT_TRUE(small.newDocument(site)) << small.lastError().toStdString();
        const qsizetype templates = small.theme()->childrenOfType<XmlStyleSheet>().size();
        disk.fillLeaving(128 * 1024);
        const QHash<QString, QByteArray> before = fileContents(site);

        const std::unique_ptr<ThemeArchive> unpacked = ThemeArchive::unpack(archive);
        ASSERT_NE(unpacked, nullptr);
        QString why;
        if (importing) {
            EXPECT_FALSE(small.importTheme(*unpacked, false, QStringLiteral("Theme imported")));
            why = small.lastError();
            EXPECT_EQ(small.theme()->childrenOfType<XmlStyleSheet>().size(), templates);
            EXPECT_FALSE(small.isDocumentEdited());
        } else {
            EXPECT_FALSE(unpacked->installInto(*lq::ConfinedFolder::open(site), &why).has_value());
        }
        EXPECT_TRUE(why.contains(QStringLiteral("No space left on device"))) << why.toStdString();
        EXPECT_EQ(differences(fileContents(site), before), QStringList());
        EXPECT_TRUE(staging(site).isEmpty());

        // With room again, the same theme comes in whole.
        QFile::remove(disk.filePath(QStringLiteral(".filler")));
        if (importing) {
            ASSERT_TRUE(small.importTheme(*unpacked, false, QStringLiteral("Theme imported"))) << small.lastError().toStdString();
            EXPECT_EQ(small.theme()->childrenOfType<XmlStyleSheet>().size(), 2 * templates);
        } else {
            const std::optional<QStringList> kept = unpacked->installInto(*lq::ConfinedFolder::open(site), &why);
            ASSERT_TRUE(kept.has_value()) << why.toStdString();
            EXPECT_TRUE(kept->isEmpty());
        }
        QStringList shown;
        unpacked->theme()->listOfBitmaps(shown);
        for (auto [path, bytes] : carried(archive).asKeyValueRange()) {
            if (!importing || !path.startsWith(QStringLiteral("bitmaps2/")) || shown.contains(QFileInfo(path).completeBaseName())) {
                EXPECT_EQ(readAll(site + QLatin1Char('/') + path), bytes) << path.toStdString();
            }
        }
    }
}

TEST_F(ThemeInstallTest, ExportsAndSnapshotsLeaveLinksOut)
{
    const QByteArray secret = "-----BEGIN PRIVATE KEY----- n0t-f0r-the-w0rld";
    const QString keys = work.filePath(QStringLiteral("private"));
    writeAll(keys + QStringLiteral("/id_key"), secret);
    const QString bitmaps = folder + QStringLiteral("/bitmaps2");
    writeAll(bitmaps + QStringLiteral("/B0.png"), noisePng(16, 7));
    ASSERT_TRUE(QFile::link(keys + QStringLiteral("/id_key"), bitmaps + QStringLiteral("/a.png")));
    ASSERT_TRUE(QFile::link(keys, bitmaps + QStringLiteral("/keys")));
    ASSERT_TRUE(QFile::link(QStringLiteral(".."), bitmaps + QStringLiteral("/up")));
    const auto linked = [](const QStringList& listing) {
        QStringList found;
        for (const QString& name : listing)
            if (name.contains(QStringLiteral("a.png")) || name.contains(QStringLiteral("/keys")) || name.contains(QStringLiteral("/up")))
                found.append(name);
        return found;
    };

    // The theme exported from the site.
    const QString exported = work.filePath(QStringLiteral("Shared.qvzip"));
    ASSERT_TRUE(ThemeArchive::write(exported, *document.siteFolder(), site().files()));
    QStringList listing = unzipListing(exported);
    EXPECT_TRUE(listing.contains(QStringLiteral("bitmaps2/B0.png")));
    EXPECT_EQ(linked(listing), QStringList());
    EXPECT_FALSE(readAll(exported).contains(secret));
    // It comes into another site as it is.
    const std::unique_ptr<ThemeArchive> unpacked = ThemeArchive::unpack(exported);
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(unpacked->carriedFiles(), QStringList { QStringLiteral("bitmaps2/B0.png") });

    // The snapshot a save makes (a save removes unused pictures, not
    // linked folders).
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("with links")));
    // The newest snapshot is the one of the highest sequence.
    QString snapshot;
    qint64 newest = -1;
    for (const QFileInfo& entry : QDir(folder + QStringLiteral("/revert")).entryInfoList({ QStringLiteral("*.qvzip") }, QDir::Files)) {
        const qint64 sequence = Snapshots::sequenceOf(entry.absoluteFilePath()).value_or(-1);
        if (sequence > newest) {
            newest = sequence;
            snapshot = entry.absoluteFilePath();
        }
    }
    ASSERT_FALSE(snapshot.isEmpty());
    listing = unzipListing(snapshot);
    EXPECT_TRUE(listing.contains(QStringLiteral("site.xmlbase")));
    EXPECT_EQ(linked(listing), QStringList());
    EXPECT_FALSE(readAll(snapshot).contains(secret));
    EXPECT_EQ(lq::zipComment(snapshot), QStringLiteral("with links"));
}

TEST_F(ThemeInstallTest, ASaveNeverRemovesPicturesThroughALink)
{
    // The bitmaps folder a link to a folder of pictures outside the site,
    // none of which the theme uses.
    const QString outside = work.filePath(QStringLiteral("pictures"));
    writeAll(outside + QStringLiteral("/holiday.png"), noisePng(16, 3));
    ASSERT_TRUE(lq::removeItem(folder + QStringLiteral("/bitmaps2")));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/bitmaps2")));
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("saved")));
    EXPECT_EQ(lq::folderEntries(outside), QStringList { QStringLiteral("holiday.png") });
}

TEST_F(ThemeInstallTest, ARevertNeverWritesThemePicturesThroughALink)
{
    // A snapshot that holds theme pictures: the one of an import.
    const std::unique_ptr<ThemeArchive> unpacked = ThemeArchive::unpack(makeArchive(2, 16, true));
    ASSERT_NE(unpacked, nullptr);
    ASSERT_TRUE(document.importTheme(*unpacked, false, QStringLiteral("Theme imported"))) << document.lastError().toStdString();
    QStringList snapshots = QDir(folder + QStringLiteral("/revert")).entryList({ QStringLiteral("*.qvzip") }, QDir::Files, QDir::Time);
    ASSERT_FALSE(snapshots.isEmpty());
    const QString snapshot = folder + QStringLiteral("/revert/") + snapshots.first();
    ASSERT_TRUE(unzipListing(snapshot).contains(QStringLiteral("bitmaps2/A000.png")));

    // Then the bitmaps folder becomes a link to a folder outside the site.
    const QString outside = work.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(lq::removeItem(folder + QStringLiteral("/bitmaps2")));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/bitmaps2")));
    const QHash<QString, QByteArray> before = fileContents(folder);

    EXPECT_FALSE(document.revertFromFile(snapshot));
    EXPECT_TRUE(document.lastError().contains(QStringLiteral("is a link"))) << document.lastError().toStdString();
    EXPECT_TRUE(lq::folderEntries(outside).isEmpty());
    EXPECT_EQ(differences(fileContents(folder), before), QStringList());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/bitmaps2")).isSymLink());
}

// The change a killed child was doing: the child runs this test with
// LQ_INSTALL_CHILD set to "<archive>\n<site>\n<ready file>\n<how>", marks
// when it is about to begin, brings the theme in and ends. How: "install"
// puts the theme's pictures and files into the site; "import" opens the
// site and imports the theme, its templates added to the site's.
TEST_F(ThemeInstallTest, KilledAtAnyMomentTheSiteOpensWithNoneOfTheThemeOrAllOfIt)
{
    const QStringList child = qEnvironmentVariable("LQ_INSTALL_CHILD").split(QLatin1Char('\n'));
    if (child.size() == 4) {
        const std::unique_ptr<ThemeArchive> unpacked = ThemeArchive::unpack(child[0]);
        ASSERT_NE(unpacked, nullptr);
        if (child[3] == QStringLiteral("import")) {
            MyDocument opened;
            ASSERT_TRUE(opened.readFromFile(child[1])) << opened.lastError().toStdString();
            writeAll(child[2], "ready");
            ASSERT_TRUE(opened.importTheme(*unpacked, false, QStringLiteral("Theme imported"))) << opened.lastError().toStdString();
        } else {
            writeAll(child[2], "ready");
            ASSERT_TRUE(unpacked->installInto(*lq::ConfinedFolder::open(child[1])).has_value());
        }
        writeAll(child[2] + QStringLiteral(".done"), "done");
        return;
    }

    const QString archive = makeArchive(24, 200, true);
    const QHash<QString, QByteArray> theme = carried(archive);
    // The pictures no template of the theme shows, which an import's save
    // removes again once the change is made.
    QStringList shown;
    ThemeArchive::unpack(archive)->theme()->listOfBitmaps(shown);
    ASSERT_FALSE(shown.isEmpty());
    QSet<QString> unshown;
    for (const QString& path : theme.keys())
        if (path.startsWith(QStringLiteral("bitmaps2/")) && !shown.contains(QFileInfo(path).completeBaseName()))
            unshown.insert(path);
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("before the theme")));
    const QHash<QString, QByteArray> before = fileContents(folder);
    const int ownTemplates = int(document.theme()->childrenOfType<XmlStyleSheet>().size());
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
    // More kills by hand: LQ_THEME_KILLS=<number>.
    const int tries = qEnvironmentVariableIsSet("LQ_THEME_KILLS") ? qEnvironmentVariableIntValue("LQ_THEME_KILLS") : 20;

    // Runs the change in a child on a copy of the site; kills it `after`
    // microseconds past its mark (never, when negative). Answers the time
    // the change took from the mark to its end, or -1 when it was killed.
    const auto run = [&](const QString& how, const QString& site, qint64 after) -> qint64 {
        const QString ready = site + QStringLiteral(".ready");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LQ_INSTALL_CHILD"), archive + QLatin1Char('\n') + site + QLatin1Char('\n') + ready + QLatin1Char('\n') + how);
        // The child runs this one test, whatever share of the tests its parent runs.
        environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // A group of its own, so that the kill takes the tools it runs (zip,
        // unzip) with it, as a power cut would.
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=") + filter });
        EXPECT_TRUE(process.waitForStarted());
        while (!QFileInfo::exists(ready) && process.state() != QProcess::NotRunning)
            process.waitForFinished(5);
        QElapsedTimer clock;
        clock.start();
        if (after >= 0) {
            QThread::usleep(after);
            ::kill(-pid_t(process.processId()), SIGKILL);
        }
        while (after < 0 && !QFileInfo::exists(ready + QStringLiteral(".done")) && process.state() != QProcess::NotRunning)
            process.waitForFinished(1);
        const qint64 took = clock.nsecsElapsed() / 1000;
        const qint64 group = process.processId();
        process.waitForFinished(-1);
        if (after >= 0) {
            QElapsedTimer waited;
            waited.start();
            while (SiteHelperProcess::groupIsAlive(group) && waited.elapsed() < 60000)
                QThread::msleep(1);
        }
        const QByteArray said = process.readAll();
        if (process.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(process.exitCode(), 0) << said.constData();
            return took;
        }
        return -1;
    };

    for (const QString& how : { QStringLiteral("install"), QStringLiteral("import") }) {
        SCOPED_TRACE(how.toStdString());
        const bool importing = how == QStringLiteral("import");
        // One change to its end gives the span the kills are spread over.
        const QString whole = work.filePath(how + QStringLiteral("-whole.lqxl"));
        ASSERT_TRUE(lq::copyItem(folder, whole));
        ASSERT_TRUE(lq::removeItem(whole + QLatin1Char('/') + SiteLock::lockName));
        const qint64 span = run(how, whole, -1);
        ASSERT_GT(span, 0);
        for (auto [path, bytes] : theme.asKeyValueRange())
            if (!importing || !unshown.contains(path)) {
                ASSERT_EQ(readAll(whole + QLatin1Char('/') + path), bytes) << path.toStdString();
            }
        const qsizetype lasting = theme.size() - (importing ? unshown.size() : 0);

        int killed = 0;
        int untouched = 0;
        int partly = 0;
        int complete = 0;
        for (int n = 0; n < tries; ++n) {
            const QString site = work.filePath(how + QStringLiteral("-kill-%1.lqxl").arg(n));
            ASSERT_TRUE(lq::copyItem(folder, site));
            // The copy is no site this program has open.
            ASSERT_TRUE(lq::removeItem(site + QLatin1Char('/') + SiteLock::lockName));
            const qint64 after = qint64(QRandomGenerator::global()->bounded(double(span) * 1.2));
            if (run(how, site, after) < 0)
                ++killed;
            SCOPED_TRACE(QStringLiteral("killed %1 µs after the mark").arg(after).toStdString());

            // The site opens; then it holds the theme's files all or none,
            // each whole, and the templates that go with them.
            // The lock the killed child left goes: on a shared machine its
            // process number may belong to another run of these tests by now.
            lq::removeItem(site + QLatin1Char('/') + SiteLock::lockName);
            int templates = 0;
            {
                MyDocument reopened;
                ASSERT_TRUE(reopened.readFromFile(site)) << reopened.lastError().toStdString();
                templates = int(reopened.theme()->childrenOfType<XmlStyleSheet>().size());
            }
            EXPECT_EQ(QDir(site).entryList({ QStringLiteral(".lumenquill-*"), QStringLiteral(".lqtmp-*") },
                          QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList())
                << "left while under way";
            int present = 0;
            int strays = 0;
            for (auto [path, bytes] : fileContents(site).asKeyValueRange()) {
                if (path == SiteLock::lockName || path.startsWith(QStringLiteral("revert/")))
                    continue;
                if (before.contains(path) && bytes == before.value(path))
                    continue;
                if (theme.contains(path) && !before.contains(path)) {
                    EXPECT_EQ(bytes, theme.value(path)) << path.toStdString();
                    (importing && unshown.contains(path) ? strays : present)++;
                    continue;
                }
                // What an import saves besides.
                EXPECT_TRUE(importing && (path == QStringLiteral("theme.xmlbase") || path == QStringLiteral("site.xmlbase"))) << path.toStdString();
            }
            const bool none = present == 0 && strays == 0;
            const bool all = present == lasting;
            (none ? untouched : all ? complete : partly)++;
            EXPECT_TRUE(none || all) << present << " of " << lasting << " files of the theme";
            if (importing) {
                EXPECT_EQ(templates, all ? 2 * ownTemplates : ownTemplates) << present << " files of the theme";
                EXPECT_EQ(readAll(site + QStringLiteral("/theme.xmlbase")) == before.value(QStringLiteral("theme.xmlbase")), none);
            } else {
                EXPECT_EQ(readAll(site + QStringLiteral("/theme.xmlbase")), before.value(QStringLiteral("theme.xmlbase")));
            }
            lq::removeItem(site);
        }
        RecordProperty((how + QStringLiteral("-kills")).toStdString(), killed);
        RecordProperty((how + QStringLiteral("-none")).toStdString(), untouched);
        RecordProperty((how + QStringLiteral("-some")).toStdString(), partly);
        RecordProperty((how + QStringLiteral("-all")).toStdString(), complete);
        std::printf("theme %s: %d tries, %d killed; states: %d without the theme's files, %d with some, %d with all\n",
            qPrintable(how), tries, killed, untouched, partly, complete);
    }
}

} // namespace
