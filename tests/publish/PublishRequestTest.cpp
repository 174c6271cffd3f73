#include "publish/PublishDestination.h"
#include "publish/PublishRequest.h"

#include "application/MyApplication.h"
#include "publish/XmlLocation.h"

#include <QDir>
#include <QUrl>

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

namespace {

// A destination as the Send tab stores it: the server type, the address or
// host, the Port field (FTP) or the folder chosen (a folder), the user.
struct Typed {
    int serverType;
    int ftpType;
    const char* location;
    const char* port;       // FTP and SFTP; "" for the default port
    const char* folder;     // the FTP folder, or the export folder
    const char* user;
};

PublishDestination destinationOf(const Typed& typed)
{
    auto where = XmlLocation::create();
    where->setServerType(typed.serverType);
    where->setFtpType(typed.ftpType);
    where->setLocation(QString::fromUtf8(typed.location));
    where->setFtpPort(QString::fromUtf8(typed.port));
    where->setFtpDefault(*typed.port ? 0 : 1);
    if (typed.serverType == XmlLocation::LocalFolder)
        where->setExportFolder(QString::fromUtf8(typed.folder));
    else
        where->setFtpFolder(QString::fromUtf8(typed.folder));
    where->setUsername(QString::fromUtf8(typed.user));
    where->setPassword(QStringLiteral("secret"));
    return PublishDestination::of(*where);
}

} // namespace

// One place is one destination, however it is spelled: its records are
// found again and no spelling sends the whole site needlessly. The account
// is part of it for every kind of server (many services give each account
// a folder of its own under one address), and never the password.
TEST(PublishDestination, OnePlaceIsOneDestinationWhateverItsSpelling)
{
    const QString home = QDir::homePath();
    struct Case {
        const char* what;
        Typed one;
        Typed other;
        bool same;
    };
    const Case cases[] = {
        { "WebDAV: host case, scheme case, a default port, a trailing slash",
            { XmlLocation::WebDAV, 0, "http://Example.COM/site", "", "", "ann" }, { XmlLocation::WebDAV, 0, "HTTP://example.com:80/site/", "", "", "ann" }, true },
        { "WebDAV: https's default port", { XmlLocation::WebDAV, 0, "https://example.com/site", "", "", "ann" },
            { XmlLocation::WebDAV, 0, "https://example.com:443/site", "", "", "ann" }, true },
        { "WebDAV: no scheme is http", { XmlLocation::WebDAV, 0, "example.com/site", "", "", "ann" },
            { XmlLocation::WebDAV, 0, "http://example.com/site", "", "", "ann" }, true },
        { "WebDAV: escaped and plain names, empty and dot names",
            { XmlLocation::WebDAV, 0, "http://example.com/my site/~ann", "", "", "ann" },
            { XmlLocation::WebDAV, 0, "http://example.com//my%20site/./%7Eann/", "", "", "ann" }, true },
        { "WebDAV: a host in Unicode and in its ASCII form", { XmlLocation::WebDAV, 0, "http://bücher.example/site", "", "", "ann" },
            { XmlLocation::WebDAV, 0, "http://xn--bcher-kva.example/site", "", "", "ann" }, true },
        { "WebDAV: the account typed into the address", { XmlLocation::WebDAV, 0, "http://ann:pw@example.com/site", "", "", "" },
            { XmlLocation::WebDAV, 0, "http://example.com/site", "", "", "ann" }, true },
        { "WebDAV: another account at one address", { XmlLocation::WebDAV, 0, "http://example.com/files/site", "", "", "ann" },
            { XmlLocation::WebDAV, 0, "http://example.com/files/site", "", "", "bob" }, false },
        { "WebDAV: another port", { XmlLocation::WebDAV, 0, "http://example.com:8080/site", "", "", "ann" },
            { XmlLocation::WebDAV, 0, "http://example.com/site", "", "", "ann" }, false },
        { "WebDAV: https is another server", { XmlLocation::WebDAV, 0, "https://example.com/site", "", "", "ann" },
            { XmlLocation::WebDAV, 0, "http://example.com/site", "", "", "ann" }, false },
        { "WebDAV: a folder's name in another case", { XmlLocation::WebDAV, 0, "http://example.com/Site", "", "", "ann" },
            { XmlLocation::WebDAV, 0, "http://example.com/site", "", "", "ann" }, false },
        { "FTP: host case, the default port typed or not, slashes around the folder",
            { XmlLocation::FTPServer, 0, "FTP.Example.com", "", "www/site", "ann" }, { XmlLocation::FTPServer, 0, "ftp.example.com", "21", "www//site/", "ann" },
            true },
        { "FTP: the port in the server's field or in the Port field", { XmlLocation::FTPServer, 0, "ftp.example.com:2121", "", "site", "ann" },
            { XmlLocation::FTPServer, 0, "ftp.example.com", "2121", "site", "ann" }, true },
        { "SFTP: its default port", { XmlLocation::FTPServer, 1, "host.example", "22", "site", "ann" },
            { XmlLocation::FTPServer, 1, "host.example", "", "./site", "ann" }, true },
        { "FTP: a host in Unicode and in its ASCII form", { XmlLocation::FTPServer, 0, "bücher.example", "", "site", "ann" },
            { XmlLocation::FTPServer, 0, "xn--bcher-kva.example", "", "site", "ann" }, true },
        { "FTP: another user", { XmlLocation::FTPServer, 0, "ftp.example.com", "", "site", "ann" },
            { XmlLocation::FTPServer, 0, "ftp.example.com", "", "site", "bob" }, false },
        { "FTP and SFTP", { XmlLocation::FTPServer, 0, "host.example", "", "site", "ann" },
            { XmlLocation::FTPServer, 1, "host.example", "", "site", "ann" }, false },
        { "FTP: below the login's folder or the server's root", { XmlLocation::FTPServer, 0, "host.example", "", "site", "ann" },
            { XmlLocation::FTPServer, 0, "host.example", "", "/site", "ann" }, false },
        { "FTP: SFTP's port is not FTP's default", { XmlLocation::FTPServer, 0, "host.example", "22", "site", "ann" },
            { XmlLocation::FTPServer, 0, "host.example", "", "site", "ann" }, false },
        { "a folder below home, stored relative or in full", { XmlLocation::LocalFolder, 0, "", "", "/Sites/mine", "" },
            { XmlLocation::LocalFolder, 0, "", "", nullptr, "" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Typed other = c.other;
        // The folder chosen outside the program's own spelling: a file address below home.
        const QByteArray fileAddress = QUrl::fromLocalFile(home + QStringLiteral("/Sites/mine/")).toString().toUtf8();
        if (!other.folder)
            other.folder = fileAddress.constData();
        const PublishDestination one = destinationOf(c.one);
        const PublishDestination two = destinationOf(other);
        EXPECT_EQ(one == two, c.same) << one.identity().toStdString() << " / " << two.identity().toStdString();
        EXPECT_FALSE(one.identity().contains(QStringLiteral("secret")));
        EXPECT_FALSE(one.identity().contains(QStringLiteral("pw")));
        // The line the user reads names the place without the account.
        EXPECT_FALSE(one.shown().contains(QStringLiteral("ann@"))) << one.shown().toStdString();
    }
}
