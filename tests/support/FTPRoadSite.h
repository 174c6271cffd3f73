#pragma once

// The starter site published over the FTP or SFTP road: pyftpdlib and sshd
// started on 127.0.0.1 by the test, the Publisher that sends the site built
// by the document's own build, and what it tells of each run.
#include "document/DocumentSiteBuilder.h"
#include "platform/SupportPaths.h"
#include "platform/Workspace.h"
#include "publish/Publisher.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"

#include "support/HelperTools.h"
#include "support/RecordingPublishObserver.h"
#include "support/StarterSite.h"
#include "support/TestServers.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

class FTPRoadSiteTest : public StarterSiteTest {
protected:
    FTPRoadSiteTest()
        : StarterSiteTest(QStringLiteral("Site.lqxl"))
    {
    }

    // Before a server starts: the tools built with the tests, links opened
    // nowhere, no host known yet.
    void prepareRoad()
    {
        useBuiltHelperTools();
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        QFile::remove(lq::supportFolder() + QStringLiteral("/known_hosts"));
    }

    // Makes the road's server, reached on the port, the site's destination
    // (its folder "site"); over SFTP the user trusted the server's key at
    // its first connection, unless told otherwise.
    void makeDestination(bool overSFTP, int port, bool keyTrusted = true)
    {
        if (overSFTP && keyTrusted) {
            sftpServer.port = port;
            EXPECT_TRUE(sftpServer.trustHostKey(lq::supportFolder() + QStringLiteral("/known_hosts")));
        }
        XmlLocation& where = *document.location();
        where.setServerType(XmlLocation::FTPServer);
        where.setFtpType(overSFTP ? 1 : 0);
        where.setLocation(QStringLiteral("127.0.0.1:") + QString::number(port));
        where.setUsername(overSFTP ? sftpServer.user : QStringLiteral("tester"));
        where.setPassword(QStringLiteral("secret"));
        where.setFtpFolder(QStringLiteral("site"));
        publisher.setSiteBuilder(&builder);
        publisher.addObserver(&reports);
    }

    void TearDown() override { lq::setOpenURLHandler({}); }

    // Why the road's server could not start.
    QString whyNotStarted(bool overSFTP) const { return overSFTP ? sftpServer.why : ftpServer.why; }
    // The site's folder on the road's server.
    QString serverFolderOf(bool overSFTP) const { return (overSFTP ? sftpServer.root() : ftpServer.root()) + QStringLiteral("/site"); }

    testservers::FTPServer ftpServer;
    testservers::SFTPServer sftpServer;
    RecordingPublishObserver reports;
    SendController sender { &document };
    DocumentSiteBuilder builder { document };
    Publisher publisher { document, sender };
};
