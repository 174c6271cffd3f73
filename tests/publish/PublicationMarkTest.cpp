// A record of the last publication is used only while the destination
// shows the mark that publication left there. A site made from the shipped
// starter, with a note of the user's own among its files, is built and
// published by the Publisher to a folder and to real servers on 127.0.0.1
// (apache2, pyftpdlib, sshd); then the destination changes by another
// road than the record's: the same server spelled another way, a copy of
// the site folder publishing there, an older site folder restored from a
// backup, an earlier release's record, another account at the same
// address, a key others could read. Each time the next publication sends
// what the destination needs, and never removes a file it was not told of.
#include "document/DocumentSiteBuilder.h"
#include "platform/FileHelpers.h"
#include "platform/SupportPaths.h"
#include "platform/Workspace.h"
#include "publish/PublicationMark.h"
#include "publish/Publisher.h"
#include "publish/RecordSeal.h"
#include "publish/SendController.h"
#include "publish/XmlD.h"
#include "publish/XmlLocation.h"

#include "support/HelperTools.h"
#include "support/PublishSite.h"
#include "support/RecordingPublishObserver.h"
#include "support/SiteBuildRun.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestServers.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum class MarkedRoad { Folder, WebDAV, FTP, SFTP };

std::string markedRoadText(MarkedRoad road)
{
    switch (road) {
    case MarkedRoad::Folder: return "Folder";
    case MarkedRoad::WebDAV: return "WebDAV";
    case MarkedRoad::FTP: return "FTP";
    case MarkedRoad::SFTP: return "SFTP";
    }
    return "";
}

const QByteArray NoteBefore = "The note: 10.00 EUR";
const QByteArray NoteAfter = "The note: 12.50 EUR";

// One site document with the parts a publication takes: its build, the
// uploader and the Publisher, and what it tells.
struct PublishingSite {
    explicit PublishingSite(MyDocument& document)
        : sender(&document)
        , builder(document)
        , publisher(document, sender)
    {
        publisher.setSiteBuilder(&builder);
        publisher.addObserver(&reports);
    }
    ~PublishingSite() { publisher.removeObserver(&reports); }

    // Builds and publishes the site to where it names, as the Send tab's
    // Export does (every file, or only the changes); how it ended.
    const PublishObserver::Ending* publish(MyDocument& document, bool changesOnly)
    {
        sender.cancel();
        return reports.endingOf([&] {
            publisher.publish(PublishRequest::fromLocation(*document.location(), document.fileName() + QStringLiteral("/homepage"), changesOnly));
        });
    }

    RecordingPublishObserver reports;
    SendController sender;
    DocumentSiteBuilder builder;
    Publisher publisher;
};

class MarkedDestinations : public StarterSiteTest {
protected:
    MarkedDestinations()
        : StarterSiteTest(QStringLiteral("Site.lqxl"))
    {
    }

    void SetUp() override
    {
        useBuiltHelperTools();
        StarterSiteTest::SetUp();
        if (HasFatalFailure())
            return;
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        QFile::remove(lq::supportFolder() + QStringLiteral("/known_hosts"));
    }
    void TearDown() override
    {
        others.clear();
        lq::setOpenURLHandler({});
    }

    // Starts the road's server; false, with why, when it cannot run here.
    bool startServer(MarkedRoad road, QString* why)
    {
        switch (road) {
        case MarkedRoad::Folder: return true;
        case MarkedRoad::WebDAV:
            if (!webdav.start(false))
                return (*why = webdav.why, false);
            if (!webdav.accountFolders) {
                QDir().mkpath(webdav.davRoot() + QStringLiteral("/site"));
                if (::geteuid() == 0)
                    testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("www-data:www-data"), webdav.davRoot() + QStringLiteral("/site") });
            }
            return true;
        case MarkedRoad::FTP: return ftp.start() || (*why = ftp.why, false);
        case MarkedRoad::SFTP:
            if (!sftp.start())
                return (*why = sftp.why, false);
            return sftp.trustHostKey(lq::supportFolder() + QStringLiteral("/known_hosts")) || (*why = QStringLiteral("the host key"), false);
        }
        return false;
    }

    // Points the site's destination at the road's server, its host spelled as given.
    void destine(MyDocument& site, MarkedRoad road, const QString& host = QStringLiteral("127.0.0.1"), const QString& user = QStringLiteral("tester"))
    {
        XmlLocation& where = *site.location();
        switch (road) {
        case MarkedRoad::Folder:
            where.setServerType(XmlLocation::LocalFolder);
            where.setExportFolder(QUrl::fromLocalFile(work.filePath(QStringLiteral("published"))).toString());
            break;
        case MarkedRoad::WebDAV:
            where.setServerType(XmlLocation::WebDAV);
            where.setLocation(QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(webdav.port)
                + (webdav.accountFolders ? QStringLiteral("/files/site") : QStringLiteral("/site")));
            where.setUsername(user);
            where.setPassword(QStringLiteral("secret"));
            break;
        case MarkedRoad::FTP:
        case MarkedRoad::SFTP:
            where.setServerType(XmlLocation::FTPServer);
            where.setFtpType(road == MarkedRoad::SFTP ? 1 : 0);
            where.setLocation(host + QLatin1Char(':') + QString::number(road == MarkedRoad::SFTP ? sftp.port : ftp.port));
            where.setUsername(road == MarkedRoad::SFTP ? sftp.user : user);
            where.setPassword(QStringLiteral("secret"));
            where.setFtpFolder(QStringLiteral("site"));
            break;
        }
    }

    // Where the destination's files are on the disk.
    QString served(MarkedRoad road) const
    {
        switch (road) {
        case MarkedRoad::Folder: return work.filePath(QStringLiteral("published"));
        case MarkedRoad::WebDAV: return webdav.davRoot() + QStringLiteral("/site");
        case MarkedRoad::FTP: return ftp.root() + QStringLiteral("/site");
        case MarkedRoad::SFTP: return sftp.root() + QStringLiteral("/site");
        }
        return QString();
    }

    // The note among the user's own files of the site in the folder.
    static void writeNote(const QString& site, const QByteArray& text) { writeAll(site + QStringLiteral("/files/note.txt"), text); }

    // Another document on a site folder, opened as the program opens it.
    MyDocument& open(const QString& path)
    {
        others.push_back(std::make_unique<MyDocument>());
        EXPECT_TRUE(others.back()->readFromFile(path)) << others.back()->lastError().toStdString();
        return *others.back();
    }

    PublishingSite publishing { document };
    testservers::WebDAVServer webdav;
    testservers::FTPServer ftp;
    testservers::SFTPServer sftp;
    std::vector<std::unique_ptr<MyDocument>> others;
};

// How the destination came to hold something else than the site's record says.
enum class Meanwhile {
    Respelled,    // the site published to the same server spelled another way
    CopyOfTheSite, // a copy of the site folder published there
    Restored,     // the site folder was restored from a backup made before
};

std::string meanwhileName(Meanwhile meanwhile)
{
    switch (meanwhile) {
    case Meanwhile::Respelled: return "Respelled";
    case Meanwhile::CopyOfTheSite: return "CopyOfTheSite";
    case Meanwhile::Restored: return "Restored";
    }
    return "";
}

class StaleRecords : public MarkedDestinations, public ::testing::WithParamInterface<std::tuple<MarkedRoad, Meanwhile>> {
};

} // namespace

// The site publishes its note (10.00); the destination then gets 12.50 by
// another road; the site, holding 10.00 again, publishes only the changes.
// Its record says the destination holds 10.00, but the mark there is
// another publication's: every file goes again, and the note says 10.00.
TEST_P(StaleRecords, ARecordTheDestinationNoLongerShowsSendsEveryFileAgain)
{
    const auto [road, meanwhile] = GetParam();
    if (meanwhile == Meanwhile::Respelled && (road == MarkedRoad::Folder || road == MarkedRoad::SFTP))
        GTEST_SKIP() << "a folder has one spelling here, and SFTP asks about a host key for each";
    QString why;
    if (!startServer(road, &why))
        GTEST_SKIP() << why.toStdString();
    writeNote(folder, NoteBefore);
    destine(document, road);
    const PublishObserver::Ending* first = publishing.publish(document, false);
    ASSERT_TRUE(first) << publishing.reports.story().toStdString();
    ASSERT_EQ(first->outcome, PublishObserver::Outcome::Published) << publishing.reports.story().toStdString();
    ASSERT_EQ(readAll(served(road) + QStringLiteral("/note.txt")), NoteBefore);
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("published"))) << document.lastError().toStdString();

    MyDocument* site = &document;
    PublishingSite* road2 = &publishing;
    std::unique_ptr<PublishingSite> reopened;
    switch (meanwhile) {
    case Meanwhile::Respelled:
        // "LOCALHOST" is the same server; there the note becomes 12.50.
        destine(document, road, QStringLiteral("LOCALHOST"));
        writeNote(folder, NoteAfter);
        ASSERT_EQ(publishing.publish(document, true)->outcome, PublishObserver::Outcome::Published) << publishing.reports.story().toStdString();
        destine(document, road);
        writeNote(folder, NoteBefore);
        break;
    case Meanwhile::CopyOfTheSite: {
        // The site folder copied (to another computer, a synced folder):
        // the copy publishes 12.50 to the same destination.
        const QString copy = work.filePath(QStringLiteral("Copy.lqxl"));
        ASSERT_TRUE(lq::copyItem(folder, copy));
        MyDocument& other = open(copy);
        destine(other, road);
        writeNote(copy, NoteAfter);
        PublishingSite otherPublishing(other);
        ASSERT_EQ(otherPublishing.publish(other, true)->outcome, PublishObserver::Outcome::Published)
            << otherPublishing.reports.story().toStdString();
        break;
    }
    case Meanwhile::Restored: {
        // A backup of the site folder; the site publishes 12.50, then the
        // backup is put back in its place and opened.
        const QString backup = work.filePath(QStringLiteral("Backup.lqxl"));
        ASSERT_TRUE(lq::copyItem(folder, backup));
        writeNote(folder, NoteAfter);
        ASSERT_EQ(publishing.publish(document, true)->outcome, PublishObserver::Outcome::Published) << publishing.reports.story().toStdString();
        const QString moved = work.filePath(QStringLiteral("Replaced.lqxl"));
        ASSERT_TRUE(QDir().rename(folder, moved));
        ASSERT_TRUE(lq::copyItem(backup, folder));
        site = &open(folder);
        destine(*site, road);
        reopened = std::make_unique<PublishingSite>(*site);
        road2 = reopened.get();
        break;
    }
    }
    ASSERT_EQ(readAll(served(road) + QStringLiteral("/note.txt")), NoteAfter);

    const PublishObserver::Ending* last = road2->publish(*site, true);
    ASSERT_TRUE(last) << road2->reports.story().toStdString();
    EXPECT_EQ(last->outcome, PublishObserver::Outcome::Published) << road2->reports.story().toStdString();
    EXPECT_EQ(readAll(served(road) + QStringLiteral("/note.txt")), NoteBefore);
    const QString built = site->fileName() + QStringLiteral("/homepage");
    EXPECT_TRUE(last->line.startsWith(QStringLiteral("Published ") + QString::number(filesBelow(built).size()) + QStringLiteral(" files")))
        << last->line.toStdString();
    EXPECT_TRUE(road2->reports.activity.join(QLatin1Char('\n')).contains(QStringLiteral("every file is sent and none is removed")))
        << road2->reports.story().toStdString();
    EXPECT_EQ(filesBelow(served(road)), withMark(filesBelow(built)));
    EXPECT_TRUE(sameFiles(built, served(road)));

    // Now the destination shows the record's mark again: only changes go.
    const PublishObserver::Ending* again = road2->publish(*site, true);
    ASSERT_TRUE(again) << road2->reports.story().toStdString();
    EXPECT_EQ(again->line, QStringLiteral("Nothing changed since the last publication")) << road2->reports.story().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachRoad, StaleRecords,
    ::testing::Combine(::testing::Values(MarkedRoad::Folder, MarkedRoad::WebDAV, MarkedRoad::FTP, MarkedRoad::SFTP),
        ::testing::Values(Meanwhile::Respelled, Meanwhile::CopyOfTheSite, Meanwhile::Restored)),
    [](const ::testing::TestParamInfo<std::tuple<MarkedRoad, Meanwhile>>& info) {
        return markedRoadText(std::get<0>(info.param)) + meanwhileName(std::get<1>(info.param));
    });

namespace {

class MarkedRoads : public MarkedDestinations, public ::testing::WithParamInterface<MarkedRoad> {
};

std::string markedRoadName(const ::testing::TestParamInfo<MarkedRoad>& info)
{
    return markedRoadText(info.param);
}

} // namespace

// A site never published anywhere, with the one record an earlier release
// kept ("lastbom.xmlbase", here naming every file the site makes, as a
// planted one would). Opened by this release, the site counts as published,
// but no destination shows a mark of that record: the first publication of
// the changes sends every file to the empty destination.
TEST_P(MarkedRoads, AnEarlierReleasesRecordSendsEveryFile)
{
    const MarkedRoad road = GetParam();
    QString why;
    if (!startServer(road, &why))
        GTEST_SKIP() << why.toStdString();
    {
        SiteBuildRun build(document);
        ASSERT_TRUE(build.wait()) << build.why.toStdString();
    }
    const std::shared_ptr<XmlD> made = document.createXmlD(QString());
    ASSERT_TRUE(made);
    destine(document, road);
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("before"))) << document.lastError().toStdString();
    writeAll(folder + QStringLiteral("/lastbom.xmlbase"), made->createXml().toUtf8());
    const QString reopenedAt = work.filePath(QStringLiteral("Opened.lqxl"));
    ASSERT_TRUE(lq::copyItem(folder, reopenedAt));
    MyDocument& site = open(reopenedAt);
    EXPECT_TRUE(site.wasPublished());
    EXPECT_TRUE(site.activityText().contains(QStringLiteral("was kept by an earlier release"))) << site.activityText().toStdString();
    PublishingSite publishing(site);
    const PublishObserver::Ending* ending = publishing.publish(site, true);
    ASSERT_TRUE(ending) << publishing.reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << publishing.reports.story().toStdString();
    const QString built = reopenedAt + QStringLiteral("/homepage");
    EXPECT_EQ(filesBelow(served(road)), withMark(filesBelow(built)));
    EXPECT_TRUE(sameFiles(built, served(road)));
    EXPECT_TRUE(publishing.reports.activity.join(QLatin1Char('\n')).contains(QStringLiteral("was kept by an earlier release, which left no mark there")))
        << publishing.reports.story().toStdString();
}

// The key that seals the records is made readable by everyone: anyone could
// have sealed a record with it. It is replaced at the next publication, and
// the record sealed under it counts as another's: every file goes again.
TEST_P(MarkedRoads, ARecordSealedUnderAKeyOthersCouldReadIsNoRecord)
{
    const MarkedRoad road = GetParam();
    QString why;
    if (!startServer(road, &why))
        GTEST_SKIP() << why.toStdString();
    destine(document, road);
    ASSERT_EQ(publishing.publish(document, false)->outcome, PublishObserver::Outcome::Published) << publishing.reports.story().toStdString();
    const QString key = lq::supportFolder() + QLatin1Char('/') + RecordSeal::keyFileName();
    const QByteArray before = readAll(key);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(key, QFile::Permissions(0x6666)));

    const PublishObserver::Ending* ending = publishing.publish(document, true);
    ASSERT_TRUE(ending) << publishing.reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << publishing.reports.story().toStdString();
    EXPECT_TRUE(ending->line.startsWith(QStringLiteral("Published ") + QString::number(filesBelow(homepage()).size()) + QStringLiteral(" files")))
        << ending->line.toStdString();
    EXPECT_TRUE(document.activityText().contains(QStringLiteral("was not made by this user's copy of the program")))
        << document.activityText().toStdString();
    EXPECT_NE(readAll(key), before);
    EXPECT_EQ(unixMode(key), 0600);
}

// With nothing to send and nothing to remove, the publication reads the
// destination's mark and does nothing else there: no listing, no folder
// asked for, no mark written, nothing stored.
TEST_P(MarkedRoads, NothingChangedIsOneReadOfTheMark)
{
    const MarkedRoad road = GetParam();
    if (road == MarkedRoad::Folder || road == MarkedRoad::SFTP)
        GTEST_SKIP() << "the server's log tells each command over WebDAV and FTP";
    QString why;
    if (!startServer(road, &why))
        GTEST_SKIP() << why.toStdString();
    destine(document, road);
    ASSERT_EQ(publishing.publish(document, false)->outcome, PublishObserver::Outcome::Published) << publishing.reports.story().toStdString();
    const QByteArray mark = readAll(served(road) + QLatin1Char('/') + PublicationMark::fileName());
    const qsizetype davRequests = webdav.requestsOnceLogged().size();
    const qsizetype ftpLog = ftp.log().size();

    const PublishObserver::Ending* ending = publishing.publish(document, true);
    ASSERT_TRUE(ending) << publishing.reports.story().toStdString();
    EXPECT_EQ(ending->line, QStringLiteral("Nothing changed since the last publication")) << publishing.reports.story().toStdString();
    EXPECT_EQ(readAll(served(road) + QLatin1Char('/') + PublicationMark::fileName()), mark);
    if (road == MarkedRoad::WebDAV) {
        EXPECT_EQ(webdav.requestsOnceLogged().mid(davRequests), QStringList { QStringLiteral("GET /site/.lq-publication 200") });
    } else {
        // One session, logged in while the site was built; the mark read, nothing else.
        const QString talk = ftp.log().mid(ftpLog);
        EXPECT_EQ(talk.count(QStringLiteral("FTP session opened")), 1) << talk.toStdString();
        EXPECT_TRUE(talk.contains(QStringLiteral("/site/.lq-publication"))) << talk.toStdString();
        const QRegularExpression changes(QStringLiteral("\\] (STOR|DELE|MKD|RNFR|RNTO|LIST|MLSD|NLST) "));
        EXPECT_FALSE(changes.match(talk).hasMatch()) << talk.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EachRoad, MarkedRoads, ::testing::Values(MarkedRoad::Folder, MarkedRoad::WebDAV, MarkedRoad::FTP, MarkedRoad::SFTP), markedRoadName);

// Many WebDAV services give each account a folder of its own under one
// address. One account publishes the site, whose offer page then leaves it;
// a second account, holding a page of that name of its own, publishes only
// the changes to the same address: its folder gets the whole site, and its
// own page stays.
TEST_F(MarkedDestinations, AnotherAccountAtTheSameAddressIsAnotherDestination)
{
    webdav.accountFolders = true;
    QString why;
    if (!startServer(MarkedRoad::WebDAV, &why))
        GTEST_SKIP() << why.toStdString();
    writeAll(folder + QStringLiteral("/files/offer.html"), "the site's offer");
    destine(document, MarkedRoad::WebDAV, QStringLiteral("127.0.0.1"), QStringLiteral("tester"));
    ASSERT_EQ(publishing.publish(document, false)->outcome, PublishObserver::Outcome::Published) << publishing.reports.story().toStdString();
    const QString first = webdav.accountRoot(QStringLiteral("tester")) + QStringLiteral("/site");
    ASSERT_EQ(filesBelow(first), withMark(filesBelow(homepage())));

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/offer.html")));
    const QString second = webdav.accountRoot(QStringLiteral("visitor")) + QStringLiteral("/site");
    writeAll(second + QStringLiteral("/offer.html"), "the second account's own offer");
    if (::geteuid() == 0)
        testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), QStringLiteral("www-data:www-data"), second });
    destine(document, MarkedRoad::WebDAV, QStringLiteral("127.0.0.1"), QStringLiteral("visitor"));
    const qsizetype before = webdav.requestsOnceLogged().size();
    const PublishObserver::Ending* ending = publishing.publish(document, true);
    ASSERT_TRUE(ending) << publishing.reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << publishing.reports.story().toStdString();
    EXPECT_EQ(readAll(second + QStringLiteral("/offer.html")), QByteArray("the second account's own offer"));
    QStringList expected = withMark(filesBelow(homepage()));
    expected.append(QStringLiteral("offer.html"));
    expected.sort();
    EXPECT_EQ(filesBelow(second), expected);
    EXPECT_TRUE(webdav.requestsOnceLogged().mid(before).filter(QStringLiteral("DELETE")).isEmpty())
        << webdav.requestsOnceLogged().mid(before).join(QLatin1Char('\n')).toStdString();
    // The first account's folder is as that account left it.
    EXPECT_EQ(readAll(first + QStringLiteral("/offer.html")), QByteArray("the site's offer"));
}

// The same server spelled another way is the same destination: its record
// is found, the destination shows its mark, and nothing is sent again.
TEST_F(MarkedDestinations, TheSamePlaceSpelledAnotherWaySendsNothingAgain)
{
    QString why;
    if (!startServer(MarkedRoad::FTP, &why))
        GTEST_SKIP() << why.toStdString();
    destine(document, MarkedRoad::FTP, QStringLiteral("LOCALHOST"));
    document.location()->setFtpFolder(QStringLiteral("site/"));
    ASSERT_EQ(publishing.publish(document, false)->outcome, PublishObserver::Outcome::Published) << publishing.reports.story().toStdString();
    destine(document, MarkedRoad::FTP, QStringLiteral("localhost"));
    document.location()->setFtpFolder(QStringLiteral("./site"));
    const PublishObserver::Ending* ending = publishing.publish(document, true);
    ASSERT_TRUE(ending) << publishing.reports.story().toStdString();
    EXPECT_EQ(ending->line, QStringLiteral("Nothing changed since the last publication")) << publishing.reports.story().toStdString();
}
