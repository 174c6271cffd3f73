#include "publish/PublishRequest.h"

#include "application/MyApplication.h"
#include "publish/XmlLocation.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using RequestRoad = PublishRequest::Road;

struct Destination {
    const char* name;
    int serverType;
    const char* location;
    const char* exportFolder;
    int digest;
    // What the request holds.
    RequestRoad road;
    const char* baseURL;
    const char* openURL;
    const char* passPhrase;
    const char* folder; // below the home folder when it begins with "~"
    const char* errorTitle; // "" when the destination can be used
};

QString expanded(const char* path)
{
    const QString text = QString::fromUtf8(path);
    return text.startsWith(QLatin1Char('~')) ? QDir::homePath() + text.mid(1) : text;
}

} // namespace

TEST(PublishRequest, EachServerTypeTakesItsRoadWithItsAddresses)
{
    MyApplication::shared().setMacWebDAVHost(QStringLiteral("dav.example.org"));
    MyApplication::shared().setMacHomePageHost(QStringLiteral("homepage.example.org"));
    const Destination destinations[] = {
        {"a WebDAV address as typed", XmlLocation::WebDAV, "127.0.0.1:8080/my site", "", 1,
            RequestRoad::WebDAV, "http://127.0.0.1:8080/my%20site", "", "ann:pa:ss", "", ""},
        {"an FTP address as WebDAV", XmlLocation::WebDAV, "ftp://127.0.0.1/site", "", 0,
            RequestRoad::WebDAV, "", "", "", "", "The WebDAV address cannot be used"},
        {"an FTP server", XmlLocation::FTPServer, "127.0.0.1:2121", "", 1,
            RequestRoad::FTP, "", "", "", "", ""},
        {"no FTP server", XmlLocation::FTPServer, "", "", 0,
            RequestRoad::FTP, "", "", "", "", "The FTP server cannot be used"},
        {"a folder below home", XmlLocation::LocalFolder, "", "/Sites/mine", 0,
            RequestRoad::Folder, "", "", "", "~/Sites/mine", ""},
        {"a folder elsewhere", XmlLocation::LocalFolder, "", "file:///srv/my%20site", 0,
            RequestRoad::Folder, "", "", "", "/srv/my site", ""},
        {".Mac", XmlLocation::MacAccount, "my site", "", 1,
            RequestRoad::WebDAV, "http://dav.example.org/ann/Sites/my%20site", "http://homepage.example.org/ann/my%20site/", "ann:pa:ss", "", ""},
        {"a type this version does not know", 7, "127.0.0.1", "", 0,
            RequestRoad::None, "", "", "", "", "The destination cannot be used"},
    };
    for (const Destination& d : destinations) {
        SCOPED_TRACE(d.name);
        auto where = XmlLocation::create();
        where->setServerType(d.serverType);
        where->setLocation(QString::fromUtf8(d.location));
        where->setExportFolder(QString::fromUtf8(d.exportFolder));
        where->setDigest(d.digest);
        where->setUsername(QStringLiteral("ann"));
        where->setPassword(QStringLiteral("pa:ss"));
        for (bool changesOnly : {true, false}) {
            const PublishRequest request = PublishRequest::fromLocation(*where, QStringLiteral("/sites/Mine.lqxl/homepage"), changesOnly);
            EXPECT_EQ(request.road, d.road);
            EXPECT_EQ(request.errorTitle, QString::fromUtf8(d.errorTitle));
            EXPECT_EQ(request.isValid(), !*d.errorTitle);
            EXPECT_EQ(request.error.isEmpty(), !*d.errorTitle) << request.error.toStdString();
            if (!request.isValid())
                continue;
            EXPECT_EQ(request.pathName, QStringLiteral("/sites/Mine.lqxl/homepage"));
            EXPECT_EQ(request.changesOnly, changesOnly);
            EXPECT_EQ(request.baseURL, QString::fromUtf8(d.baseURL));
            EXPECT_EQ(request.openURL, QString::fromUtf8(d.openURL));
            EXPECT_EQ(request.passPhrase, QString::fromUtf8(d.passPhrase));
            EXPECT_EQ(request.digest, d.road == RequestRoad::WebDAV && d.serverType == XmlLocation::WebDAV ? d.digest : 0);
            EXPECT_EQ(request.folder, expanded(d.folder));
            // Only the FTP road reads the destination itself.
            EXPECT_EQ(request.location, d.road == RequestRoad::FTP ? where.get() : nullptr);
        }
    }

    // Without its host, the .Mac service names the settings that give one.
    MyApplication::shared().setMacWebDAVHost(QString());
    MyApplication::shared().setMacHomePageHost(QString());
    auto mac = XmlLocation::create();
    mac->setServerType(XmlLocation::MacAccount);
    const PublishRequest refused = PublishRequest::fromLocation(*mac, QString(), true);
    EXPECT_FALSE(refused.isValid());
    EXPECT_EQ(refused.errorTitle, QStringLiteral("The .Mac service is not set up"));
    EXPECT_TRUE(refused.error.contains(QStringLiteral("MacWebDAVHost"))) << refused.error.toStdString();
}

TEST(PublishRequest, AnAccountTypedIntoTheAddressGoesToTheAccountFirst)
{
    struct Case {
        int serverType;
        const char* typed;
        const char* baseURL;
        const char* stored;
        const char* ftpPort;
        const char* ftpFolder;
    };
    const Case cases[] = {
        {XmlLocation::WebDAV, "http://ann:s%40cret@127.0.0.1:8080/site", "http://127.0.0.1:8080/site", "http://127.0.0.1:8080/site", "", ""},
        {XmlLocation::FTPServer, "ftp://ann:s%40cret@127.0.0.1:2121/holiday/", "", "127.0.0.1", "2121", "holiday"},
        // Typed with one slash or with backslashes: read as meant, the account never in the address.
        {XmlLocation::WebDAV, "http:/ann:s%40cret@127.0.0.1:8080/site", "http://127.0.0.1:8080/site", "http://127.0.0.1:8080/site", "", ""},
        {XmlLocation::WebDAV, "http:\\\\ann:s%40cret@127.0.0.1", "http://127.0.0.1", "http://127.0.0.1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto where = XmlLocation::create();
        where->setServerType(c.serverType);
        where->setLocation(QString::fromUtf8(c.typed));
        where->setUsername(QStringLiteral("old"));
        const PublishRequest request = PublishRequest::fromLocation(*where, QString(), true);
        ASSERT_TRUE(request.isValid()) << request.error.toStdString();
        EXPECT_TRUE(request.destinationChanged);
        EXPECT_EQ(where->location(), QString::fromUtf8(c.stored));
        EXPECT_EQ(where->username(), QStringLiteral("ann"));
        EXPECT_EQ(where->password(), QStringLiteral("s@cret"));
        EXPECT_EQ(where->ftpPort(), QString::fromUtf8(c.ftpPort));
        EXPECT_EQ(where->ftpFolder(), QString::fromUtf8(c.ftpFolder));
        EXPECT_EQ(request.baseURL, QString::fromUtf8(c.baseURL));
        if (c.serverType == XmlLocation::WebDAV) {
            EXPECT_EQ(request.passPhrase, QStringLiteral("ann:s@cret"));
        }
        // Taken once: the next request changes nothing.
        EXPECT_FALSE(PublishRequest::fromLocation(*where, QString(), true).destinationChanged);
    }
}

TEST(PublishRequest, AnFtpPortIsANumberOrItsReasonIsGiven)
{
    struct Case {
        const char* port;
        int ftpDefault;
        bool taken;
    };
    const Case cases[] = {{"2121", 0, true}, {" 2121 ", 0, true}, {"", 0, true}, {"21a", 0, false}, {"0", 0, false}, {"70000", 0, false},
        // The default port chosen: whatever the field holds is not used.
        {"21a", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        auto where = XmlLocation::create();
        where->setServerType(XmlLocation::FTPServer);
        where->setLocation(QStringLiteral("ftp.example.org"));
        where->setFtpPort(QString::fromUtf8(c.port));
        where->setFtpDefault(c.ftpDefault);
        const PublishRequest request = PublishRequest::fromLocation(*where, QString(), true);
        EXPECT_EQ(request.isValid(), c.taken) << request.error.toStdString();
        if (!c.taken) {
            EXPECT_EQ(request.errorTitle, QStringLiteral("The FTP server cannot be used"));
            EXPECT_TRUE(request.error.contains(QStringLiteral("The Port field holds \"") + QString::fromUtf8(c.port).trimmed() + QStringLiteral("\"")))
                << request.error.toStdString();
        }
    }
}
