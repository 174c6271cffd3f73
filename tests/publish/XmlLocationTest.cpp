#include "model/core/ElementFiles.h"
#include "publish/XmlLocation.h"
#include "application/MyApplication.h"
#include "platform/Escaping.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<XmlLocation> readBack(XmlLocation& location)
{
    return std::dynamic_pointer_cast<XmlLocation>(XmlBase::createWithXmlRootDir(location.createXml(), QString()));
}

} // namespace

TEST(XmlLocation, ANewDestinationWritesItsDefaultsInOrder)
{
    auto location = XmlLocation::create();
    const QString xml = location->createXml();
    const QStringList order { QStringLiteral(" location=\"\""), QStringLiteral(" username=\""), QStringLiteral(" password=\""),
        QStringLiteral(" serverType=\"0\""), QStringLiteral(" exportType=\"0\""),
        QStringLiteral(" exportFolder=\"") + lq::escape(QDir::homePath()) + QLatin1Char('"'), QStringLiteral(" digest=\"0\""),
        QStringLiteral(" ftpApp=\"0\" ftpType=\"0\" ftpPort=\"\" ftpDefault=\"0\" ftpFolder=\"\"") };
    qsizetype at = 0;
    for (const QString& part : order) {
        const qsizetype found = xml.indexOf(part, at);
        ASSERT_GE(found, at) << part.toStdString() << " in " << xml.toStdString();
        at = found + part.size();
    }
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<QZlocation ")));
    EXPECT_EQ(location->exportFolder(), QDir::homePath());
    EXPECT_FALSE(location->canYouBeMyParent(XmlLocation::create().get()));

    // The stored account is enciphered, and reads back as the empty texts.
    const auto again = readBack(*location);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->username(), QStringLiteral(""));
    EXPECT_EQ(again->password(), QStringLiteral(""));
}

TEST(XmlLocation, EveryFieldSurvivesAFileRoundTrip)
{
    QTemporaryDir dir;
    auto location = XmlLocation::create();
    location->setServerType(XmlLocation::FTPServer);
    location->setExportType(1);
    location->setLocation(QStringLiteral("ftp.example.org"));
    location->setUsername(QStringLiteral("bob"));
    location->setPassword(QStringLiteral("p:w"));
    location->setExportFolder(QStringLiteral("/srv/out <&>"));
    location->setDigest(1);
    location->setFtpApp(1);
    location->setFtpType(2);
    location->setFtpPort(QStringLiteral("2\"1"));
    location->setFtpDefault(0);
    location->setFtpFolder(QStringLiteral("a\"b&c"));
    const QString xml = location->createXml();
    EXPECT_FALSE(xml.contains(QStringLiteral("bob")));
    EXPECT_FALSE(xml.contains(QStringLiteral("p:w")));

    const QString path = dir.filePath(QStringLiteral("location.xmlbase"));
    ASSERT_TRUE(lq::saveToFile(*location, path));
    const auto again = std::dynamic_pointer_cast<XmlLocation>(lq::createWithFile(path));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->serverType(), 3);
    EXPECT_EQ(again->exportType(), 1);
    EXPECT_EQ(again->location(), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(again->username(), QStringLiteral("bob"));
    EXPECT_EQ(again->password(), QStringLiteral("p:w"));
    EXPECT_EQ(again->exportFolder(), QStringLiteral("/srv/out <&>"));
    EXPECT_EQ(again->digest(), 1);
    EXPECT_EQ(again->ftpApp(), 1);
    EXPECT_EQ(again->ftpType(), 2);
    EXPECT_EQ(again->ftpPort(), QStringLiteral("2\"1"));
    EXPECT_EQ(again->ftpDefault(), 0);
    EXPECT_EQ(again->ftpFolder(), QStringLiteral("a\"b&c"));
}

TEST(XmlLocation, AttributesReadAsTheirKinds)
{
    auto location = XmlLocation::create();
    location->setAttributeTo(QStringLiteral("serverType"), QStringLiteral("x"));
    location->setAttributeTo(QStringLiteral("digest"), QStringLiteral("7"));
    location->setAttributeTo(QStringLiteral("username"), QStringLiteral("not a stored form"));
    location->setAttributeTo(QStringLiteral("password"), location->encodedUsername()); // the wrong key
    EXPECT_EQ(location->serverType(), 0);
    EXPECT_EQ(location->digest(), 7);
    EXPECT_EQ(location->username(), QStringLiteral(""));
    EXPECT_EQ(location->password(), QStringLiteral(""));
}

TEST(XmlLocation, PortAndBaseAddress)
{
    struct Case {
        int ftpDefault;
        QString port;
        QString expected;
    };
    for (const Case& c : { Case { 1, QStringLiteral("2121"), QStringLiteral("21") }, Case { 0, QString(), QStringLiteral("21") },
             Case { 0, QStringLiteral("2121"), QStringLiteral("2121") } }) {
        auto location = XmlLocation::create();
        location->setFtpDefault(c.ftpDefault);
        location->setFtpPort(c.port);
        EXPECT_EQ(location->effectiveFtpPort(), c.expected);
    }

    auto location = XmlLocation::create();
    location->setLocation(QStringLiteral("https://dav.example.org/site"));
    location->setServerType(XmlLocation::WebDAV);
    EXPECT_EQ(location->baseURL(), QStringLiteral("https://dav.example.org/site"));
    location->setServerType(XmlLocation::LocalFolder);
    EXPECT_EQ(location->baseURL(), QStringLiteral(""));
    location->setServerType(XmlLocation::FTPServer);
    EXPECT_EQ(location->baseURL(), QStringLiteral(""));
    location->setServerType(XmlLocation::MacAccount);
    EXPECT_EQ(location->baseURL(), QStringLiteral(""));
    location->setUsername(QStringLiteral("bob"));
    location->setLocation(QStringLiteral("travel"));
    // The .Mac service closed: without a configured host there is no address.
    MyApplication::shared().setMacHomePageHost(QString());
    EXPECT_EQ(location->baseURL(), QStringLiteral(""));
    MyApplication::shared().setMacHomePageHost(QStringLiteral("homepage.example.org"));
    EXPECT_EQ(location->baseURL(), QStringLiteral("http://homepage.example.org/bob/travel/"));
    location->setLocation(QString());
    EXPECT_EQ(location->baseURL(), QStringLiteral("http://homepage.example.org/bob/"));
    MyApplication::shared().setMacHomePageHost(QString());
}

TEST(XmlLocation, TransferHostTakesThePortField)
{
    struct Case {
        const char* server;
        const char* port;
        int ftpDefault;
        const char* host;
    };
    const Case cases[] = {
        {"127.0.0.1", "2121", 0, "127.0.0.1:2121"},
        {" ftp.example.org ", " 2121 ", 0, "ftp.example.org:2121"},
        {"127.0.0.1", "", 0, "127.0.0.1"},
        {"127.0.0.1", "2121", 1, "127.0.0.1"},
        // A port typed with the server wins.
        {"127.0.0.1:21", "2121", 0, "127.0.0.1:21"},
    };
    for (const Case& c : cases) {
        auto location = XmlLocation::create();
        location->setLocation(QString::fromUtf8(c.server));
        location->setFtpPort(QString::fromUtf8(c.port));
        location->setFtpDefault(c.ftpDefault);
        EXPECT_EQ(location->transferHost(), QString::fromUtf8(c.host)) << c.server << " " << c.port;
    }
}

TEST(XmlLocation, EachKindOfServerKeepsItsOwnAccount)
{
    using Account = XmlLocation::Account;
    auto location = XmlLocation::create();
    struct Case {
        int serverType;
        int ftpType;
        Account account;
    };
    const Case typed[] = {
        {XmlLocation::WebDAV, 0, {QStringLiteral("https://dav.example.org:8443/site"), QStringLiteral("ann"), QStringLiteral("dav pw"), QString()}},
        {XmlLocation::FTPServer, 0, {QStringLiteral("ftp.example.org"), QStringLiteral("bob"), QStringLiteral("ftp pw"), QStringLiteral("2121")}},
        {XmlLocation::FTPServer, 1, {QStringLiteral("ssh.example.org"), QStringLiteral("carol"), QStringLiteral("ssh pw"), QStringLiteral("2222")}},
    };
    // Each kind, chosen for the first time, has no account of its own: an
    // account never goes to a server it was not typed for. But SFTP chosen
    // in the FTP tab keeps what was typed there for FTP (its port 2121 is
    // not FTP's default, so it stays).
    for (const Case& c : typed) {
        location->chooseServerType(c.serverType, c.ftpType);
        const bool sftpAfterFtp = c.serverType == XmlLocation::FTPServer && c.ftpType == 1;
        EXPECT_EQ(location->username(), sftpAfterFtp ? typed[1].account.username : QString()) << c.account.username.toStdString();
        EXPECT_EQ(location->password(), sftpAfterFtp ? typed[1].account.password : QString());
        EXPECT_EQ(location->ftpPort(), sftpAfterFtp ? typed[1].account.port : QString());
        location->setLocation(c.account.location);
        location->setUsername(c.account.username);
        location->setPassword(c.account.password);
        location->setFtpPort(c.account.port);
    }
    // Through the folder and back, in every order: each comes back as typed.
    const auto expectAll = [&](XmlLocation& where, const char* when) {
        for (const Case& c : {typed[1], typed[0], typed[2], typed[0]}) {
            where.chooseServerType(XmlLocation::LocalFolder, where.ftpType());
            where.chooseServerType(c.serverType, c.ftpType);
            EXPECT_EQ(where.account(XmlLocation::accountKind(c.serverType, c.ftpType)), c.account) << when;
            EXPECT_EQ(where.location(), c.account.location) << when;
            EXPECT_EQ(where.username(), c.account.username) << when;
            EXPECT_EQ(where.password(), c.account.password) << when;
            EXPECT_EQ(where.ftpPort(), c.account.port) << when;
            EXPECT_EQ(where.serverType(), c.serverType) << when;
        }
    };
    expectAll(*location, "in memory");

    // Stored: the fields older releases read hold the account in use, the
    // others follow under names of their own, every password enciphered.
    location->chooseServerType(XmlLocation::FTPServer, 1);
    const QString xml = location->createXml();
    for (const char* secret : {"dav pw", "ftp pw", "ssh pw", "ann", "bob", "carol"})
        EXPECT_FALSE(xml.contains(QLatin1String(secret))) << secret;
    EXPECT_TRUE(xml.contains(QStringLiteral(" location=\"ssh.example.org\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral(" ftpPort=\"2222\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral(" portFTP=\"2121\""))) << xml.toStdString();
    const auto again = readBack(*location);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->username(), QStringLiteral("carol"));
    expectAll(*again, "read back");
}

TEST(XmlLocation, AFileOfAnOlderReleaseReadsAsItWas)
{
    // One account for every server, as older releases stored it.
    auto older = XmlLocation::create();
    older->setServerType(XmlLocation::FTPServer);
    older->setLocation(QStringLiteral("ftp.example.org"));
    older->setUsername(QStringLiteral("bob"));
    older->setPassword(QStringLiteral("pw"));
    older->setFtpPort(QStringLiteral("2121"));
    QString xml = older->createXml();
    xml.remove(QRegularExpression(QStringLiteral(" (location|username|password|port)(Mac|WebDAV|FTP|SFTP)=\"[^\"]*\"")));
    const auto read = std::dynamic_pointer_cast<XmlLocation>(XmlBase::createWithXmlRootDir(xml, QString()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->account(QStringLiteral("FTP")), (XmlLocation::Account{QStringLiteral("ftp.example.org"), QStringLiteral("bob"), QStringLiteral("pw"), QStringLiteral("2121")}));
    EXPECT_TRUE(read->account(QStringLiteral("WebDAV")).isEmpty());
    // Another kind starts from the same server, with no account; the FTP one stays.
    read->chooseServerType(XmlLocation::WebDAV, 0);
    EXPECT_EQ(read->location(), QStringLiteral("http://ftp.example.org/"));
    EXPECT_EQ(read->username(), QString());
    read->chooseServerType(XmlLocation::FTPServer, 0);
    EXPECT_EQ(read->username(), QStringLiteral("bob"));
    EXPECT_EQ(read->ftpPort(), QStringLiteral("2121"));

    // A folder destination keeps the account of the server it was typed for.
    older->setServerType(XmlLocation::LocalFolder);
    const auto folder = readBack(*older);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->accountKindInUse(), QStringLiteral("FTP"));
    folder->chooseServerType(XmlLocation::WebDAV, 0);
    folder->chooseServerType(XmlLocation::FTPServer, 0);
    EXPECT_EQ(folder->username(), QStringLiteral("bob"));
}

TEST(XmlLocation, APasswordTypedIntoTheAddressNeverReachesTheFile)
{
    struct Case {
        int serverType;
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {XmlLocation::WebDAV, "http://ann:secret@dav.example.org/site", "http://dav.example.org/site"},
        {XmlLocation::WebDAV, "http:/ann:secret@dav.example.org/site", "http://dav.example.org/site"},
        {XmlLocation::WebDAV, "http:\\\\ann:secret@dav.example.org", "http://dav.example.org"},
        {XmlLocation::WebDAV, "ann:secret@dav.example.org:8080/site", "dav.example.org:8080/site"},
        {XmlLocation::FTPServer, "ftp://ann:secret@ftp.example.org/site", "ftp://ftp.example.org/site"},
        {XmlLocation::FTPServer, "ann:secret@ftp.example.org", "ftp.example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto location = XmlLocation::create();
        location->setServerType(c.serverType);
        location->setLocation(QString::fromUtf8(c.typed));
        const QString xml = location->createXml();
        EXPECT_FALSE(xml.contains(QStringLiteral("secret"))) << xml.toStdString();
        EXPECT_FALSE(xml.contains(QStringLiteral("ann"))) << xml.toStdString();
        const auto again = readBack(*location);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->location(), QString::fromUtf8(c.stored));
        EXPECT_EQ(again->username(), QStringLiteral("ann"));
        EXPECT_EQ(again->password(), QStringLiteral("secret"));
    }
}

TEST(XmlLocation, ANewSiteExportsToAFolderOfItsOwn)
{
    QTemporaryDir dir;
    const QString site = dir.filePath(QStringLiteral("Holiday.lqxl"));
    auto where = XmlLocation::forNewSite(site);
    EXPECT_EQ(where->serverType(), XmlLocation::LocalFolder);
    EXPECT_EQ(QUrl(where->exportFolder()).toLocalFile(), dir.filePath(QStringLiteral("Holiday")));
    // Never into what is there already.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Holiday")));
    writeAll(dir.filePath(QStringLiteral("Holiday 2")), "a file of the user's");
    EXPECT_EQ(XmlLocation::newSiteExportFolder(site), dir.filePath(QStringLiteral("Holiday 3")));
}
