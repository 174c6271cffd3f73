#pragma once

// The destination cases every road runs. A case is written once, as a
// TEST_P of a suite derived from DestinationRoadTest, and the suite runs on
// each road of a publication (LQ_ON_EVERY_ROAD: "<Case>/Folder", "/WebDAV",
// "/FTP", "/SFTP"): a folder on this computer, apache2 (WebDAV), pyftpdlib
// (FTP) and sshd (SFTP), each started on 127.0.0.1 by the test itself
// (support/RoadServers.h), for a site made from the shipped starter by
// MyDocument::newDocument and published by the Publisher, the road the Send
// tab's Export takes. What each road can do is declared once, per road
// (support/RoadCapabilities.h); a case states what it needs beside it
// (LQ_NEEDS, or LQ_SUITE_NEEDS for a whole suite) and is skipped, with the
// road's reason, on a road that cannot. The cases of one road's own
// protocol (a suite named for the road: FTPServerAnswers, SFTPHostKeys) run
// on that road alone (LQ_ON_ROAD).
//
// Each test starts its own server (startRoad), once it has told the server
// how to answer (the servers' members: ftp.answers, sftp.relayed …).
#include "document/DocumentSiteBuilder.h"
#include "document/MyDocument.h"
#include "platform/SupportPaths.h"
#include "platform/Workspace.h"
#include "publish/Publisher.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"

#include "support/CountingProxy.h"
#include "support/HelperTools.h"
#include "support/KilledRuns.h"
#include "support/PublishSite.h"
#include "support/RecordingPublishObserver.h"
#include "support/RoadCapabilities.h"
#include "support/RoadServers.h"
#include "support/Roads.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestServers.h"

#include <QDateTime>
#include <QFile>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

// One site document with what a publication takes: its build, the uploader
// and the Publisher, and what they tell.
struct SitePublishing {
    explicit SitePublishing(MyDocument& site)
        : document(site)
        , sender(&site)
        , builder(site)
        , publisher(site, sender)
    {
        publisher.setSiteBuilder(&builder);
        publisher.addObserver(&reports);
    }
    ~SitePublishing() { publisher.removeObserver(&reports); }
    SitePublishing(const SitePublishing&) = delete;
    SitePublishing& operator=(const SitePublishing&) = delete;

    // Builds the site and publishes it to where it names, as the Send tab's
    // Export does (every file, or only the changes); how it ended, or
    // nothing when it did not end in time.
    const PublishObserver::Ending* publish(bool changesOnly)
    {
        sender.cancel();
        return reports.endingOf([&] { publisher.publish(PublishRequest::fromLocation(*document.location(), generated(), changesOnly)); });
    }
    // Sends the generated site as it is, without a build, as Retry does.
    const PublishObserver::Ending* send(bool changesOnly)
    {
        sender.cancel();
        return reports.endingOf([&] { publisher.send(PublishRequest::fromLocation(*document.location(), generated(), changesOnly)); });
    }
    QString generated() const { return document.fileName() + QStringLiteral("/homepage"); }

    MyDocument& document;
    RecordingPublishObserver reports;
    SendController sender;
    DocumentSiteBuilder builder;
    Publisher publisher;
};

// A starter site, published by the tests' own hands, and the roads'
// servers (RoadServers), the folder road publishing into "published" of
// the test's folder. The destination cases' fixture, and the base of the
// publisher's own cases, which take one road or another case by case.
class StarterSiteRoadsTest : public StarterSiteTest, public RoadServers {
protected:
    StarterSiteRoadsTest()
        : StarterSiteTest(QStringLiteral("Site.lqxl"))
    {
        exportFolder = work.filePath(QStringLiteral("published"));
    }

    void SetUp() override
    {
        useBuiltHelperTools();
        StarterSiteTest::SetUp();
        if (HasFatalFailure())
            return;
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        // Every test's SFTP server has a host key of its own.
        QFile::remove(knownHosts());
    }
    void TearDown() override { lq::setOpenURLHandler({}); }

    // Starts the road's server as its members were told to answer, and
    // makes it the site's destination; false, with `why`, when it cannot
    // run here. A folder needs no server.
    bool startRoad(Road road)
    {
        if (!startServerTrusted(road))
            return false;
        destine(road, *document.location());
        return true;
    }
};

// The fixture of the destination cases: a starter site and the road's
// server, the site's destination once started. The road is the test's
// parameter; a case the road cannot meet, by what the case and its suite
// need (support/RoadCapabilities.h), is skipped there, with why.
class DestinationRoadTest : public ::testing::WithParamInterface<Road>, public StarterSiteRoadsTest {
protected:
    DestinationRoadTest()
        : road(GetParam())
    {
    }

    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // "Roads/Suite" and "Case/Road", as the instantiation names them.
        std::string suite = test->test_suite_name();
        suite = suite.substr(suite.find('/') + 1);
        std::string testCase = test->name();
        testCase = testCase.substr(0, testCase.find('/'));
        static const std::vector<std::string> astray = declarationsOfNoCase();
        for (const std::string& declared : astray)
            ADD_FAILURE() << "What " << declared << " needs of its road is declared, but no case of that name runs on the roads";
        if (const std::optional<std::string> cannot = whyRoadCannotMeet(suite, testCase, road))
            GTEST_SKIP() << roadName(road) << " cannot meet this case: " << *cannot;
        StarterSiteRoadsTest::SetUp();
    }

    using StarterSiteRoadsTest::startRoad;
    // Starts the road's server and makes it the site's destination.
    bool startRoad() { return startRoad(road); }
    // The same, with the destination reached through the relay, started in
    // front of the server (it refuses connections beyond `atMost` open at
    // once; 0: none).
    bool startRoadThrough(CountingProxy& relay, int atMost = 0)
    {
        if (!startServer())
            return false;
        if (!relay.start(serverPort(), atMost)) {
            why = relay.why;
            return false;
        }
        if (road == Road::SFTP && !trustHostKeyAt(relay.port)) {
            why = QStringLiteral("the server's host key could not be trusted");
            return false;
        }
        destine(document, QStringLiteral("127.0.0.1"), QString(), relay.port);
        return true;
    }
    // Starts the road's server alone; over SFTP the user trusted its host
    // key at its first connection.
    bool startServer() { return startServerTrusted(road); }

    // The port the road's server listens on (0 for a folder).
    int serverPort() const { return RoadServers::serverPort(road); }

    // Points the site's destination at the road's server, as the Send tab
    // stores what the user typed: the host spelled as given, the account
    // (the road's test account when none is given), reached on the port
    // (the server's own when none is given), into its folder "site".
    void destine(MyDocument& site, const QString& host = QStringLiteral("127.0.0.1"), const QString& user = QString(), int port = 0)
    {
        RoadServers::destine(road, *site.location(), host, user, port);
    }

    // Where the destination's files are on this disk: the folder "site" of
    // the account (the road's test account when none is given).
    QString served(const QString& user = QString()) const { return RoadServers::served(road, user); }

    // Gives the files below the path on the server to the account the
    // server writes them as, as files the account put there itself.
    void ownedByTheServer(const QString& path) const { RoadServers::ownedByTheServer(road, path); }

    // A file the destination's owner put there by other means, beside the site's.
    void placeOnTheServer(const QString& path, const QByteArray& bytes) const
    {
        writeAll(served() + QLatin1Char('/') + path, bytes);
        ownedByTheServer(served());
    }

    // Has the FTP server, or the relay of the SFTP server (started
    // `sftp.relayed`), lie about the file of the name ("" for none; see
    // testservers::FTPServer::lieAbout and SFTPServer::lieAbout).
    void lieAbout(const QString& name, const QString& lie) const
    {
        if (road == Road::SFTP)
            sftp.lieAbout(name, lie);
        else
            ftp.lieAbout(name, lie);
    }

    // A publication of the site with its new file `name` is killed as the
    // file's transfer begins, and the state it left put back: the record
    // holds the file on proof of the bytes the run was sending. `sent` then
    // puts it on the server as the run would have sent it, a while ago (a
    // WebDAV server then tags it for good), and the site drops it.
    void sentByAKilledRunThenDropped(const QString& name, const std::function<void(const QString& path)>& sent)
    {
        KilledState killed;
        KillOnceAFileStarts watch;
        watch.path = name;
        watch.kill = [&] { killed.take(folder, served()); };
        publisher.addObserver(&watch);
        const PublishObserver::Ending* ending = publish(true);
        publisher.removeObserver(&watch);
        ASSERT_TRUE(ending);
        ASSERT_TRUE(killed.taken) << reports.events.join(QLatin1Char('\n')).toStdString();
        killed.putBack(folder, served());
        sent(served() + QLatin1Char('/') + name);
        QFile file(served() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        file.close();
        ownedByTheServer(served());
        ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + name));
    }

    // The site built and published as the Send tab's Export does (every
    // file, or only the changes); how it ended.
    const PublishObserver::Ending* publish(bool changesOnly = false) { return publishing.publish(changesOnly); }
    // The generated site sent as it is, as Retry does; how it ended.
    const PublishObserver::Ending* send(bool changesOnly = true) { return publishing.send(changesOnly); }

    const Road road;
    SitePublishing publishing { document };
    RecordingPublishObserver& reports = publishing.reports;
    SendController& sender = publishing.sender;
    Publisher& publisher = publishing.publisher;
};
