// Addresses as typed into the publish panel: WebDAV addresses lose any user
// and password and refuse FTP ones, FTP servers give their host, port and
// folder, and one converts into the other when the server type changes.
#include "publish/PublishAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(PublishAddress, WebDAVAddressesKeepNoCredentials)
{
    struct Case {
        const char* typed;
        const char* address;
        const char* user;     // nullptr: none typed
        const char* password;
        const char* host;
        const char* folder;
    };
    const Case cases[] = {
        {"http://ann:secret@127.0.0.1:8080/site", "http://127.0.0.1:8080/site", "ann", "secret", "127.0.0.1", "site"},
        {"ann:s%40cr%3At@host.example/dav/", "http://host.example/dav", "ann", "s@cr:t", "host.example", "dav"},
        {"https://ann@host.example", "https://host.example", "ann", "", "host.example", ""},
        {"http://@host/", "http://host", "", "", "host", ""},
        {"https://Host.Example:8443/my dav/", "https://host.example:8443/my%20dav", nullptr, nullptr, "host.example", "my dav"},
        {"[::1]:8080/site", "http://[::1]:8080/site", nullptr, nullptr, "[::1]", "site"},
        // The scheme as the user meant it: one slash, or backslashes.
        {"http:/ann:secret@host.example/site", "http://host.example/site", "ann", "secret", "host.example", "site"},
        {"http:\\\\ann:secret@host.example", "http://host.example", "ann", "secret", "host.example", ""},
        {"HTTPS:host.example/dav", "https://host.example/dav", nullptr, nullptr, "host.example", "dav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const PublishAddress address = PublishAddress::fromWebDAV(QString::fromUtf8(c.typed));
        ASSERT_TRUE(address.isValid()) << address.error().toStdString();
        EXPECT_EQ(address.webDAVAddress(), QString::fromUtf8(c.address));
        EXPECT_EQ(address.hasCredentials(), c.user != nullptr);
        if (c.user) {
            EXPECT_EQ(address.user(), QString::fromUtf8(c.user));
            EXPECT_EQ(address.password(), QString::fromUtf8(c.password));
        }
        EXPECT_EQ(address.host(), QString::fromUtf8(c.host));
        EXPECT_EQ(address.folder(), QString::fromUtf8(c.folder));
        // What the road is given is the same address.
        EXPECT_EQ(PublishAddress::webDAVAddressOf(QString::fromUtf8(c.typed)), QString::fromUtf8(c.address));
    }
}

TEST(PublishAddress, WebDAVRefusesWhatItCannotReachAndSaysWhy)
{
    struct Case {
        const char* typed;
        const char* reason; // a part of the message
    };
    const Case cases[] = {
        {"ftp://host/site", "Choose \"FTP\" as the server type"},
        {"FTP://ann:pw@host:21/site", "is the address of an FTP server"},
        {"sftp://host/site", "\"SFTP\" as its type"},
        {"file:///srv/site", "a WebDAV address begins with http:// or https://"},
        {"", "No WebDAV address is set"},
        {"   ", "No WebDAV address is set"},
        {"http://", "names no server"},
        {"http://host/site\nDELETE", "control character"},
        {"http://host/site?x=1", "\"?\" or \"#\""},
        {"http://host:0/site", "names port 0"},
        {"ann:secret@host:0", "names port 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const PublishAddress address = PublishAddress::fromWebDAV(QString::fromUtf8(c.typed));
        EXPECT_FALSE(address.isValid());
        EXPECT_TRUE(address.error().contains(QString::fromUtf8(c.reason))) << address.error().toStdString();
        EXPECT_TRUE(address.webDAVAddress().isEmpty());
        // Never "http://ftp//host/site": the road gets no address at all.
        EXPECT_TRUE(PublishAddress::webDAVAddressOf(QString::fromUtf8(c.typed)).isEmpty());
    }
}

TEST(PublishAddress, FtpServersGiveTheirHostPortAndFolder)
{
    struct Case {
        const char* typed;
        const char* host; // nullptr: refused
        int port;
        const char* folder;
        const char* user;
    };
    const Case cases[] = {
        {"ftp.example.com", "ftp.example.com", -1, "", nullptr},
        {" 127.0.0.1:18521 ", "127.0.0.1", 18521, "", nullptr},
        {"[::1]:2121", "[::1]", 2121, "", nullptr},
        {"ftp://ann:pw@127.0.0.1:2121/holiday/", "127.0.0.1", 2121, "holiday", "ann"},
        {"http://127.0.0.1:8080/dav/site", "127.0.0.1", 8080, "dav/site", nullptr},
        {"sftp://host.example/home/ann/www", "host.example", -1, "home/ann/www", nullptr},
        {"", nullptr, 0, "", nullptr},
        {"host:0", nullptr, 0, "", nullptr},
        {"host:99999", nullptr, 0, "", nullptr},
        {"mailto://host", nullptr, 0, "", nullptr},
        {"host\r\nCONNECT", nullptr, 0, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const PublishAddress server = PublishAddress::fromFtpHost(QString::fromUtf8(c.typed));
        if (!c.host) {
            EXPECT_FALSE(server.isValid());
            EXPECT_FALSE(server.error().isEmpty());
            continue;
        }
        ASSERT_TRUE(server.isValid()) << server.error().toStdString();
        EXPECT_EQ(server.host(), QString::fromUtf8(c.host));
        EXPECT_EQ(server.port(), c.port);
        EXPECT_EQ(server.folder(), QString::fromUtf8(c.folder));
        EXPECT_EQ(server.hasCredentials(), c.user != nullptr);
        if (c.user)
            EXPECT_EQ(server.user(), QString::fromUtf8(c.user));
    }
}

TEST(PublishAddress, AnFtpServerBecomesAWebDAVAddressOfTheSameHost)
{
    struct Case {
        const char* host;
        const char* folder;
        const char* address;
    };
    const Case cases[] = {
        {"127.0.0.1", "holiday", "http://127.0.0.1/holiday"},
        // The FTP port is no web server's port.
        {"127.0.0.1:18521", "/public_html/site/", "http://127.0.0.1/public_html/site"},
        {"ftp.example.com", "", "http://ftp.example.com/"},
        {"[::1]:21", "my site", "http://[::1]/my site"},
        {"", "holiday", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const QString address = PublishAddress::webDAVOfFtp(QString::fromUtf8(c.host), QString::fromUtf8(c.folder));
        EXPECT_EQ(address, QString::fromUtf8(c.address));
        if (!address.isEmpty())
            EXPECT_TRUE(PublishAddress::fromWebDAV(address).isValid());
    }
}

TEST(PublishAddress, CredentialsAreTakenOutOfAnyAddress)
{
    const char* const cases[][2] = {
        {"http://ann:secret@host/site/a@b.html", "http://host/site/a@b.html"},
        {"https://a@b@host:8443/", "https://host:8443/"},
        {"http://host/site", "http://host/site"},
        {"ann:pw@host/site", "host/site"},
        {"http:///x@y", "http:///x@y"},
        {"http:/ann:pw@host/site", "http://host/site"},
        {"http:\\\\ann:pw@host", "http://host"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PublishAddress::withoutCredentials(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

TEST(PublishAddress, APasswordIsNeverQuotedInAReason)
{
    for (const char* typed : {"ftp://ann:secret@host/site", "http:/ann:secret@host:0/site", "mailto://ann:secret@host"}) {
        const PublishAddress address = PublishAddress::fromWebDAV(QString::fromUtf8(typed));
        ASSERT_FALSE(address.isValid()) << typed;
        EXPECT_FALSE(address.error().contains(QStringLiteral("secret"))) << address.error().toStdString();
        EXPECT_TRUE(address.error().contains(QStringLiteral("host"))) << address.error().toStdString();
    }
}

TEST(PublishAddress, APortFieldTakesANumberFromOneTo65535)
{
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"21", true}, {" 2121 ", true}, {"65535", true}, {"0", false}, {"65536", false}, {"-1", false}, {"21a", false}, {"ftp", false}};
    for (const auto& c : cases)
        EXPECT_EQ(PublishAddress::portRefusal(QString::fromUtf8(c.typed)).isEmpty(), c.taken) << c.typed;
}

} // namespace
