#pragma once

// The destination cases every road runs. A case is written once, as a
// TEST_P of a suite derived from DestinationRoadTest, and the suite runs on
// each road of a publication (LQ_ON_EVERY_ROAD: "<Case>/Folder", "/WebDAV",
// "/FTP", "/SFTP"): a folder on this computer, apache2 (WebDAV), pyftpdlib
// (FTP) and sshd (SFTP), each started on 127.0.0.1 by the test itself
// (support/TestServers.h), for a site made from the shipped starter by
// MyDocument::newDocument and published by the Publisher, the road the Send
// tab's Export takes. What a road cannot meet is said in one place, the
// table of whyRoadCannotMeet below: the case is skipped there, by its name,
// with why. The cases of one road's own protocol (a suite named for the
// road: FTPServerAnswers, SFTPHostKeys) run on that road alone
// (LQ_ON_ROAD).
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
#include "support/PublishSite.h"
#include "support/RecordingPublishObserver.h"
#include "support/Roads.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestServers.h"

#include <QFile>
#include <QUrl>

#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

// Why the road cannot meet the case ("Suite.Case", or "Suite.*" for each
// case of the suite), or nothing when it can. A case a road cannot meet
// gets its row here, and nowhere else; so does a fault of a road still to
// be mended, named as such, whose row goes once it is.
inline const char* whyRoadCannotMeet(const std::string& suite, const std::string& testCase, Road road)
{
    struct CannotMeet {
        const char* test;
        Road road;
        const char* why;
    };
    static const CannotMeet table[] = {
        // Marks and records.
        { "StaleRecords.SendsEveryFileAgainAfterTheSameServerSpelledAnotherWayPublishedThere", Road::Folder, "a folder has one spelling here" },
        { "StaleRecords.SendsEveryFileAgainAfterTheSameServerSpelledAnotherWayPublishedThere", Road::SFTP,
            "SFTP asks about the server's host key for each spelling of its name" },
        { "DestinationMarks.NothingChangedIsOneReadOfTheMark", Road::Folder, "the server's log tells each command over WebDAV and FTP" },
        { "DestinationMarks.NothingChangedIsOneReadOfTheMark", Road::SFTP, "the server's log tells each command over WebDAV and FTP" },
        { "DestinationMarks.AnotherAccountAtTheSameAddressIsAnotherDestination", Road::Folder, "a folder has no accounts" },
        { "DestinationMarks.AnotherAccountAtTheSameAddressIsAnotherDestination", Road::SFTP, "the SFTP server here has one account" },
        { "DestinationMarks.TheSamePlaceSpelledAnotherWaySendsNothingAgain", Road::SFTP,
            "SFTP asks about the server's host key for each spelling of its name" },
        // Publications spread over several connections.
        { "SeveralConnections.APublicationGoesOverSeveralConnectionsAndArrivesWhole", Road::Folder, "a folder is written without connections" },
        { "SeveralConnections.APublicationGoesOverSeveralConnectionsAndArrivesWhole", Road::WebDAV,
            "the case counts the sessions the FTP and SFTP servers log" },
        { "SeveralConnections.AServerTakingOneConnectionGetsEverythingOverOne", Road::Folder, "a folder is written without connections" },
        { "SeveralConnections.AServerTakingOneConnectionGetsEverythingOverOne", Road::WebDAV, "the case counts the sessions the FTP and SFTP servers log" },
        { "SeveralConnections.AChangedFileTakesTheOldOnesPlaceInOneStep", Road::Folder, "the case reads the SFTP server's log of each request" },
        { "SeveralConnections.AChangedFileTakesTheOldOnesPlaceInOneStep", Road::WebDAV, "the WebDAV road writes each file with one PUT and renames nothing" },
        { "SeveralConnections.AChangedFileTakesTheOldOnesPlaceInOneStep", Road::FTP, "a rename that replaces a file is asked of SFTP servers" },
        { "SeveralConnections.ConnectionsPutInPlaceOfFailedOnesNeverMakeMoreThanTheMostOpenAtOnce", Road::Folder, "a folder is written without connections" },
        { "SeveralConnections.ConnectionsPutInPlaceOfFailedOnesNeverMakeMoreThanTheMostOpenAtOnce", Road::WebDAV,
            "the case drives the FTP and SFTP tool by hand" },
        { "SeveralConnections.ConnectionsPutInPlaceOfFailedOnesNeverMakeMoreThanTheMostOpenAtOnce", Road::FTP,
            "connections put in place of failed ones are an SFTP matter" },
        { "SeveralConnections.QuitEndsTheToolOnceItsFilesAreAnsweredWithoutWaitingForLoginsNoFileNeeds", Road::Folder,
            "a folder is written without connections" },
        { "SeveralConnections.QuitEndsTheToolOnceItsFilesAreAnsweredWithoutWaitingForLoginsNoFileNeeds", Road::WebDAV,
            "the case drives the FTP and SFTP tool by hand" },
        // Publications stopped part way.
        { "KilledTransfers.*", Road::Folder, "the folder road copies the change set in one step, with no tool to kill part way" },
        { "PartialRecords.*", Road::Folder, "the folder road copies the change set in one step, with no tool to kill part way" },
        { "CancelledRuns.*", Road::Folder, "the folder road copies the change set in one step, which Cancel does not stop part way" },
        { "KilledTransfers.ATransferStoppedPartWayLeavesATemporaryFileTheNextPublicationRemoves", Road::WebDAV,
            "the WebDAV road sends each file in one PUT, which the server keeps apart until it is whole: no temporary file of ours is left" },
        { "KilledTransfers.AKillWhileTheOldFileIsAsideNeverDeletesItsLastCopy", Road::WebDAV,
            "the WebDAV road writes each file with one PUT and moves no old file aside" },
        { "KilledPublications.*", Road::WebDAV, "the second program killed here publishes into a folder only" },
        { "KilledPublications.*", Road::FTP, "the second program killed here publishes into a folder only" },
        { "KilledPublications.*", Road::SFTP, "the second program killed here publishes into a folder only" },
        // What a run tells.
        { "PublicationRuns.SendsEveryFileAndKeepsThePasswordOutOfTheLogs", Road::Folder, "the case reads the FTP and SFTP tool's talk in the debug log" },
        { "PublicationRuns.SendsEveryFileAndKeepsThePasswordOutOfTheLogs", Road::WebDAV, "the case reads the FTP and SFTP tool's talk in the debug log" },
        { "PublicationRuns.ATestOfTheConnectionSaysWhatItFound", Road::Folder, "a folder has no connection to test" },
        { "PublicationRuns.RetryAfterAFailedEveryFileRunSendsEveryFile", Road::Folder, "a folder has no server to go away and come back" },
        { "PublicationRuns.ATestOfTheConnectionSaysWhatItFound", Road::WebDAV, "the case is written with the words of the FTP and SFTP test" },
        { "RunsWhileTheSiteIsBuilt.ARunStoppedBeforeItsSendLeavesNoToolBehind", Road::Folder, "the folder road starts no tool" },
        { "RunsWhileTheSiteIsBuilt.AConnectionTheServerClosedWhileTheSiteWasBuiltIsOpenedAgainForTheSend", Road::Folder,
            "a folder has no connection a server could close" },
        { "RunsWhileTheSiteIsBuilt.AConnectionTheServerClosedWhileTheSiteWasBuiltIsOpenedAgainForTheSend", Road::SFTP,
            "the SFTP server here cannot be told to close an idle connection" },
        // The FTP and SFTP tool's own commands.
        { "TransferTool.*", Road::Folder, "a folder is written without the FTP and SFTP tool" },
        { "TransferTool.*", Road::WebDAV, "the case speaks the FTP and SFTP tool's own commands" },
        { "TransferTool.FilesGivenAtOnceEachFindASessionWhileFurtherConnectionsStillOpen", Road::FTP,
            "sessions sharing a connection are an SFTP matter" },
        // Refusals.
        { "RefusedAccounts.AWrongPasswordEndsTheRunWithAFailureThatSaysWhy", Road::Folder, "a folder asks for no password" },
        { "RefusedAccounts.AServerThatIsNotThereSaysNoServerAnswered", Road::Folder, "a folder has no server that could be away" },
        { "RefusedAccounts.AMissingToolStopsTheRunAndNamesIt", Road::Folder, "the folder road needs no tool" },
        { "RefusingServers.ARefusedFileStoresThePartialTreeAndRetrySendsTheRest", Road::Folder,
            "the case reads the FTP and SFTP tool's commands in the debug log" },
        { "RefusingServers.ARefusedFileStoresThePartialTreeAndRetrySendsTheRest", Road::WebDAV,
            "the case reads the FTP and SFTP tool's commands in the debug log" },
        { "RefusingServers.AFolderTheAccountCannotWriteFailsItsFilesOnlyAndSaysWhy", Road::Folder,
            "the folder road writes as the test's own account, which a folder the test made cannot keep out" },
        { "RefusingServers.AFileTheServerRefusesIsQuotedWithTheServersWords", Road::Folder, "a folder has no words of a server to quote" },
        { "RefusingServers.AFileTheServerRefusesIsQuotedWithTheServersWords", Road::WebDAV, "only the FTP server here can be told to refuse one file" },
        { "RefusingServers.AFileTheServerRefusesIsQuotedWithTheServersWords", Road::SFTP, "only the FTP server here can be told to refuse one file" },
        { "RefusingServers.ARefusedRenameNeverTakesAwayThePublishedFile", Road::Folder,
            "the folder road renames on this computer, which cannot be told to refuse a rename" },
        { "RefusingServers.ARefusedRenameNeverTakesAwayThePublishedFile", Road::WebDAV, "the WebDAV road writes each file with one PUT and renames nothing" },
        { "RefusingServers.ARenameRefusedOverAFileGoesThroughOnceTheOldFileIsAside", Road::Folder,
            "the folder road renames on this computer, which cannot be told to refuse a rename" },
        { "RefusingServers.ARenameRefusedOverAFileGoesThroughOnceTheOldFileIsAside", Road::WebDAV,
            "the WebDAV road writes each file with one PUT and renames nothing" },
        { "RefusingServers.ANameTheServerRefusesIsToldAsThatNameRefusedNotItsFolder", Road::Folder,
            "the folder road renames on this computer, which cannot be told to refuse a name" },
        { "RefusingServers.ANameTheServerRefusesIsToldAsThatNameRefusedNotItsFolder", Road::WebDAV,
            "the WebDAV road writes each file with one PUT and renames nothing" },
        // How the mark is written.
        { "MarkWrites.AServerThatNeverOverwritesAFileTakesEveryPublicationsMarkAndPage", Road::Folder,
            "a folder on this computer cannot be told to refuse overwriting a file" },
        { "MarkWrites.AServerThatNeverOverwritesAFileTakesEveryPublicationsMarkAndPage", Road::WebDAV,
            "apache2 here cannot be told to refuse overwriting a file" },
        { "MarkWrites.AMarkTheAccountCannotWriteIsReplacedWhereTheFolderLetsItRename", Road::Folder,
            "the folder road writes as the test's own account, root, which no file's mode keeps out" },
        { "MarkWrites.AMarkTheAccountCannotWriteIsReplacedWhereTheFolderLetsItRename", Road::FTP,
            "pyftpdlib here writes as the test's own account, root, which no file's mode keeps out" },
        { "MarkWrites.ARenameRefusedOntoOneNameNeverDeletesThePagesLastCopy", Road::Folder,
            "the folder road renames on this computer, which cannot be told to refuse a rename" },
        { "MarkWrites.ARenameRefusedOntoOneNameNeverDeletesThePagesLastCopy", Road::WebDAV, "the WebDAV road writes each file with one PUT and renames nothing" },
        { "MarkWrites.APageWhoseRenameWasRefusedThenDroppedLeavesTheDestination", Road::Folder,
            "the folder road renames on this computer, which cannot be told to refuse a rename" },
        { "MarkWrites.APageWhoseRenameWasRefusedThenDroppedLeavesTheDestination", Road::WebDAV,
            "the WebDAV road writes each file with one PUT and renames nothing" },
        { "MarkWrites.AMarkLeftAsideGoesBackBeforeTheMarkIsRead", Road::Folder,
            "the folder road renames on this computer, which cannot be told to refuse a rename" },
        { "MarkWrites.AMarkLeftAsideGoesBackBeforeTheMarkIsRead", Road::WebDAV,
            "the WebDAV road moves the new mark over the old one in one request and sets nothing aside" },
        // Servers that answer otherwise than they do.
        { "UntrueServers.*", Road::Folder, "a folder is written on this computer, with no server to say what it stored" },
        { "UntrueServers.*", Road::WebDAV, "apache2 here cannot be told to answer otherwise than it does" },
        { "UntrueServers.AFileTheServerKeptHalfOfIsANamedFailureAndSentAgain", Road::SFTP, "only the FTP server here can be told to keep half of a file" },
        { "UntrueServers.AFileTheServerCouldNotCloseIsANamedFailureAndSentAgain", Road::FTP,
            "only the SFTP relay here can be told to fail the close of a file" },
        { "UntrueServers.AByteTheServerChangedIsFoundByItsSHA256", Road::SFTP, "SFTP servers offer no digest of a file" },
        { "UntrueServers.AByteTheServerChangedIsFoundByItsMD5", Road::SFTP, "SFTP servers offer no digest of a file" },
        { "UntrueServers.AByteTheServerChangedIsFoundByItsHASH", Road::SFTP, "SFTP servers offer no digest of a file" },
    };
    for (const CannotMeet& row : table) {
        if (row.road == road && (row.test == suite + '.' + testCase || row.test == suite + ".*"))
            return row.why;
    }
    return nullptr;
}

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

// The fixture of the destination cases: a starter site and the road's
// server, the site's destination once started. The road is the test's
// parameter; a case the table says the road cannot meet is skipped there,
// with why.
class DestinationRoadTest : public ::testing::WithParamInterface<Road>, public StarterSiteTest {
protected:
    DestinationRoadTest()
        : StarterSiteTest(QStringLiteral("Site.lqxl"))
        , road(GetParam())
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
        if (const char* cannot = whyRoadCannotMeet(suite, testCase, road))
            GTEST_SKIP() << roadName(road) << " cannot meet this case: " << cannot;
        useBuiltHelperTools();
        StarterSiteTest::SetUp();
        if (HasFatalFailure())
            return;
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        // Every test's SFTP server has a host key of its own.
        QFile::remove(knownHosts());
    }
    void TearDown() override { lq::setOpenURLHandler({}); }

    static QString knownHosts() { return lq::supportFolder() + QStringLiteral("/known_hosts"); }

    // Starts the road's server as its members were told to answer, and
    // makes it the site's destination; false, with `why`, when it cannot
    // run here. A folder needs no server.
    bool startRoad()
    {
        if (!startServer())
            return false;
        destine(document);
        return true;
    }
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
    bool startServer()
    {
        switch (road) {
        case Road::Folder: return true;
        case Road::WebDAV: return webdav.start(false) || (why = webdav.why, false);
        case Road::FTP: return ftp.start() || (why = ftp.why, false);
        case Road::SFTP:
            if (!sftp.start())
                return (why = sftp.why, false);
            return trustHostKeyAt(sftp.port) || (why = QStringLiteral("the server's host key could not be trusted"), false);
        }
        return false;
    }

    // Adds the SFTP server's key, as the server at the port on 127.0.0.1,
    // to the keys the user trusted.
    bool trustHostKeyAt(int port) const
    {
        const QByteArray key = sftp.hostKey();
        if (key.isEmpty())
            return false;
        QFile file(knownHosts());
        if (!file.open(QIODevice::Append))
            return false;
        file.write("127.0.0.1:" + QByteArray::number(port) + " 5 " + key.toHex() + "\n");
        return file.error() == QFileDevice::NoError;
    }

    // The port the road's server listens on (0 for a folder).
    int serverPort() const
    {
        switch (road) {
        case Road::Folder: return 0;
        case Road::WebDAV: return webdav.port;
        case Road::FTP: return ftp.port;
        case Road::SFTP: return sftp.port;
        }
        return 0;
    }

    // Points the site's destination at the road's server, as the Send tab
    // stores what the user typed: the host spelled as given, the account
    // (the road's test account when none is given), reached on the port
    // (the server's own when none is given), into its folder "site".
    void destine(MyDocument& site, const QString& host = QStringLiteral("127.0.0.1"), const QString& user = QString(), int port = 0)
    {
        XmlLocation& where = *site.location();
        const QString at = host + QLatin1Char(':') + QString::number(port ? port : serverPort());
        switch (road) {
        case Road::Folder:
            where.setServerType(XmlLocation::LocalFolder);
            where.setExportFolder(QUrl::fromLocalFile(served()).toString());
            break;
        case Road::WebDAV:
            where.setServerType(XmlLocation::WebDAV);
            where.setLocation(QStringLiteral("http://") + at + (webdav.accountFolders ? QStringLiteral("/files/site") : QStringLiteral("/site")));
            where.setUsername(user.isEmpty() ? QStringLiteral("tester") : user);
            where.setPassword(QStringLiteral("secret"));
            break;
        case Road::FTP:
        case Road::SFTP:
            where.setServerType(XmlLocation::FTPServer);
            where.setFtpType(road == Road::SFTP ? 1 : 0);
            where.setLocation(at);
            where.setUsername(!user.isEmpty() ? user : road == Road::SFTP ? sftp.user : QStringLiteral("tester"));
            where.setPassword(QStringLiteral("secret"));
            where.setFtpFolder(QStringLiteral("site"));
            break;
        }
    }

    // Where the destination's files are on this disk: the folder "site" of
    // the account (the road's test account when none is given).
    QString served(const QString& user = QString()) const
    {
        switch (road) {
        case Road::Folder: return work.filePath(QStringLiteral("published"));
        case Road::WebDAV:
            return (webdav.accountFolders ? webdav.accountRoot(user.isEmpty() ? QStringLiteral("tester") : user) : webdav.davRoot()) + QStringLiteral("/site");
        case Road::FTP: return ftp.root() + (user.isEmpty() || user == QStringLiteral("tester") ? QString() : QLatin1Char('/') + user) + QStringLiteral("/site");
        case Road::SFTP: return sftp.root() + QStringLiteral("/site");
        }
        return QString();
    }

    // Gives the files below the path on the server to the account the
    // server writes them as (the server's own account for WebDAV, the test
    // account for SFTP), as files the account put there itself.
    void ownedByTheServer(const QString& path) const
    {
        if (::geteuid() != 0)
            return;
        if (road == Road::WebDAV)
            testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), QStringLiteral("www-data:www-data"), path });
        if (road == Road::SFTP)
            testservers::runQuietly(QStringLiteral("/bin/chown"), { QStringLiteral("-R"), sftp.user + QLatin1Char(':'), path });
    }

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

    // The site built and published as the Send tab's Export does (every
    // file, or only the changes); how it ended.
    const PublishObserver::Ending* publish(bool changesOnly = false) { return publishing.publish(changesOnly); }
    // The generated site sent as it is, as Retry does; how it ended.
    const PublishObserver::Ending* send(bool changesOnly = true) { return publishing.send(changesOnly); }

    const Road road;
    QString why;
    testservers::WebDAVServer webdav;
    testservers::FTPServer ftp;
    testservers::SFTPServer sftp;
    SitePublishing publishing { document };
    RecordingPublishObserver& reports = publishing.reports;
    SendController& sender = publishing.sender;
    Publisher& publisher = publishing.publisher;
};
