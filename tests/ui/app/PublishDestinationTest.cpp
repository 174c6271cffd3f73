// Where a site made from the shipped starter goes, as the user sets it on
// the publish panel of its window: each kind of server keeps its own
// address and account, a password typed into an address is never stored
// whatever the user does next, another FTP user is another destination,
// and a new site's first export goes to a folder of its own.
#include "model/core/ElementFiles.h"
#include "ui/app/ExportController.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/SendPanel.h"
#include "application/MyApplication.h"
#include "document/MyDocument.h"
#include "platform/Workspace.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyMatrix.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"
#include "support/EventLoop.h"
#include "support/HelperTools.h"
#include "support/PublishSite.h"
#include "support/RecordingPublishObserver.h"
#include "support/TestFiles.h"
#include "support/TestServers.h"
#include "support/ui/PublishPanelHands.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/SheetButtons.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class PublishDestinationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        oldHome = qgetenv("HOME");
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("home"))));
        qputenv("HOME", work.filePath(QStringLiteral("home")).toUtf8());
        useBuiltHelperTools();
        lq::setOpenURLHandler([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        folder = work.filePath(QStringLiteral("Holiday.lqxl"));
        ASSERT_TRUE(document.newDocument(folder)) << document.lastError().toStdString();
        openWindow();
    }
    void TearDown() override
    {
        window.reset();
        lq::setOpenURLHandler({});
        qputenv("HOME", oldHome);
    }

    void openWindow()
    {
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        window->sender()->addObserver(&reports);
        window->setMainTab(QStringLiteral("Send"));
        window->show();
        QApplication::processEvents();
    }
    ExportController& panel() { return *window->exportController(); }
    QString field(int tag) { return publishFieldText(panel(), tag); }
    // The server type as the user chooses it: the tab, and for FTP the pop-up's FTP or SFTP.
    void chooseServer(const char* tab, int ftpType)
    {
        clickServerTab(panel(), tab);
        if (qstrcmp(tab, "ftp") == 0)
            choosePublishItem(panel(), PublishTag::FtpType, ftpType);
    }
    bool exportAndWait()
    {
        const qsizetype before = reports.endings.size();
        buttonTitled(panel().exportview(), QStringLiteral("Export"))->click();
        return reports.waitForEnding(before, 300000);
    }
    QString storedLocation() const { return QString::fromUtf8(readAll(folder + QStringLiteral("/location.xmlbase"))); }

    QTemporaryDir work;
    QByteArray oldHome;
    QString folder;
    QList<QUrl> opened;
    ScopedModalHandler modal;
    MyDocument document;
    RecordingPublishObserver reports;
    std::unique_ptr<MyDocumentWindow> window;
};

struct TypedAccount {
    const char* tab;
    int ftpType;
    const char* user;
    const char* password;
    const char* address;
    const char* port; // FTP and SFTP
};

const TypedAccount typedAccounts[] = {
    {"webdav", 0, "ann", "dav-secret", "https://dav.example.org:8443/site", ""},
    {"ftp", 0, "bob", "ftp-secret", "ftp.example.org", "2121"},
    {"ftp", 1, "carol", "ssh-secret", "ssh.example.org", "2222"},
};

int userTag(const TypedAccount& account)
{
    return qstrcmp(account.tab, "webdav") == 0 ? PublishTag::WebDAVUser : PublishTag::FtpUser;
}

int passwordTag(const TypedAccount& account)
{
    return qstrcmp(account.tab, "webdav") == 0 ? PublishTag::WebDAVPassword : PublishTag::FtpPassword;
}

int addressTag(const TypedAccount& account)
{
    return qstrcmp(account.tab, "webdav") == 0 ? PublishTag::WebDAVAddress : PublishTag::FtpServer;
}

} // namespace

TEST_F(PublishDestinationTest, SwitchingServerTypesKeepsEachAccount)
{
    // Each typed on its own; a kind never used shows no account of another
    // kind's tab (SFTP, chosen in the FTP tab, keeps what was typed there:
    // SwitchingBetweenFTPAndSFTPKeepsWhatWasTyped).
    for (const TypedAccount& account : typedAccounts) {
        SCOPED_TRACE(account.user);
        chooseServer(account.tab, account.ftpType);
        const bool sftpAfterFtp = qstrcmp(account.tab, "ftp") == 0 && account.ftpType == 1;
        EXPECT_EQ(field(userTag(account)), sftpAfterFtp ? QString::fromLatin1(typedAccounts[1].user) : QString());
        EXPECT_EQ(field(passwordTag(account)), sftpAfterFtp ? QString::fromLatin1(typedAccounts[1].password) : QString());
        typeIntoPublishField(panel(), userTag(account), QString::fromLatin1(account.user));
        typeIntoPublishField(panel(), passwordTag(account), QString::fromLatin1(account.password));
        typeIntoPublishField(panel(), addressTag(account), QString::fromLatin1(account.address));
        if (*account.port) {
            EXPECT_EQ(field(PublishTag::FtpPort), sftpAfterFtp ? QString::fromLatin1(typedAccounts[1].port) : QString());
            typeIntoPublishField(panel(), PublishTag::FtpPort, QString::fromLatin1(account.port));
        }
    }
    const auto expectEachAsTyped = [&](const char* when) {
        for (const TypedAccount& account : {typedAccounts[1], typedAccounts[0], typedAccounts[2], typedAccounts[0], typedAccounts[1]}) {
            SCOPED_TRACE(std::string(when) + ": " + account.user);
            clickServerTab(panel(), "folder");
            chooseServer(account.tab, account.ftpType);
            EXPECT_EQ(field(userTag(account)), QString::fromLatin1(account.user));
            EXPECT_EQ(field(passwordTag(account)), QString::fromLatin1(account.password));
            EXPECT_EQ(field(addressTag(account)), QString::fromLatin1(account.address));
            if (*account.port)
                EXPECT_EQ(field(PublishTag::FtpPort), QString::fromLatin1(account.port));
            // What a publication would use is the account on screen.
            EXPECT_EQ(document.location()->username(), QString::fromLatin1(account.user));
            EXPECT_EQ(document.location()->password(), QString::fromLatin1(account.password));
        }
    };
    expectEachAsTyped("in the window");

    // Saved, and read again into a new window: the same, and no account in clear in the file.
    ASSERT_TRUE(window->saveDocument());
    for (const TypedAccount& account : typedAccounts) {
        EXPECT_FALSE(storedLocation().contains(QString::fromLatin1(account.password))) << account.password;
        EXPECT_FALSE(storedLocation().contains(QString::fromLatin1(account.user))) << account.user;
    }
    window.reset();
    ASSERT_TRUE(document.readFromFile(folder)) << document.lastError().toStdString();
    openWindow();
    expectEachAsTyped("read again");
}

// FTP and SFTP are chosen in one tab, in the same fields: switching the
// Type keeps what the user typed there (the server, user, password and
// folder), the port following the type only where it was the other's
// default. (A kind used before brings back its own account:
// SwitchingServerTypesKeepsEachAccount.)
TEST_F(PublishDestinationTest, SwitchingBetweenFTPAndSFTPKeepsWhatWasTyped)
{
    struct Case {
        const char* what;
        int typedFor;        // 0 FTP, 1 SFTP; the other is chosen next
        const char* server;
        const char* port;
        const char* serverAfter;
        const char* portAfter;
    };
    const Case cases[] = {
        { "a port of its own", 0, "ftp.example.org", "2121", "ftp.example.org", "2121" },
        { "FTP's default port", 0, "ftp.example.org", "21", "ftp.example.org", "22" },
        { "no port", 0, "ftp.example.org", "", "ftp.example.org", "" },
        { "FTP's default port after the server's name", 0, "ftp.example.org:21", "", "ftp.example.org:22", "" },
        { "SFTP's default port, then FTP", 1, "ssh.example.org", "22", "ssh.example.org", "21" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every kind starts without an account.
        XmlLocation& where = *document.location();
        for (const QString& kind : XmlLocation::accountKinds())
            where.keepAccount(kind, {});
        panel().updateGUI();
        chooseServer("ftp", c.typedFor);
        typeIntoPublishField(panel(), PublishTag::FtpServer, QString::fromLatin1(c.server));
        typeIntoPublishField(panel(), PublishTag::FtpUser, QStringLiteral("bob"));
        typeIntoPublishField(panel(), PublishTag::FtpPassword, QStringLiteral("the secret"));
        typeIntoPublishField(panel(), PublishTag::FtpPort, QString::fromLatin1(c.port));
        typeIntoPublishField(panel(), PublishTag::FtpFolder, QStringLiteral("www/site"));
        choosePublishItem(panel(), PublishTag::FtpType, 1 - c.typedFor);
        EXPECT_EQ(field(PublishTag::FtpServer), QString::fromLatin1(c.serverAfter));
        EXPECT_EQ(field(PublishTag::FtpUser), QStringLiteral("bob"));
        EXPECT_EQ(field(PublishTag::FtpPassword), QStringLiteral("the secret"));
        EXPECT_EQ(field(PublishTag::FtpPort), QString::fromLatin1(c.portAfter));
        EXPECT_EQ(field(PublishTag::FtpFolder), QStringLiteral("www/site"));
        // What a publication uses is what the fields show.
        EXPECT_EQ(where.ftpType(), 1 - c.typedFor);
        EXPECT_EQ(where.username(), QStringLiteral("bob"));
        EXPECT_EQ(where.password(), QStringLiteral("the secret"));
        EXPECT_EQ(where.ftpPort(), QString::fromLatin1(c.portAfter));
    }
}

// Typed for FTP, then switched to SFTP: Export reaches the SFTP server
// with the account and port the user typed, not port 22 with no user.
TEST_F(PublishDestinationTest, ExportAfterSwitchingToSFTPUsesTheAccountTypedForFTP)
{
    testservers::SFTPServer server;
    if (!server.start())
        GTEST_SKIP() << server.why.toStdString();
    // The server's new host key is trusted when asked.
    modal.state->alertAnswer = 0;
    chooseServer("ftp", 0);
    typeIntoPublishField(panel(), PublishTag::FtpServer, QStringLiteral("127.0.0.1"));
    typeIntoPublishField(panel(), PublishTag::FtpUser, server.user);
    typeIntoPublishField(panel(), PublishTag::FtpPassword, QStringLiteral("secret"));
    typeIntoPublishField(panel(), PublishTag::FtpPort, QString::number(server.port));
    typeIntoPublishField(panel(), PublishTag::FtpFolder, QStringLiteral("www/site"));
    choosePublishItem(panel(), PublishTag::FtpType, 1);
    ASSERT_TRUE(exportAndWait());
    ASSERT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(filesBelow(server.root() + QStringLiteral("/www/site")), withMark(filesBelow(folder + QStringLiteral("/homepage"))));
}

TEST_F(PublishDestinationTest, APasswordTypedIntoAnAddressIsNeverStored)
{
    struct Case {
        const char* what;
        const char* tab;
        int tag;
        const char* typed;
        std::function<void()> next;
        const char* kind;
        const char* stored;
    };
    // Save's command writes the files on a thread of its own: the test reads
    // them once the writing is over.
    const auto save = [&] {
        window->menuClicked(MenuTag::Save);
        EXPECT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    };
    const Case cases[] = {
        {"saved without leaving the field", "webdav", PublishTag::WebDAVAddress, "http://ann:secret@dav.example.org/site", save, "WebDAV",
            "http://dav.example.org/site"},
        {"another server type chosen before the field is left", "webdav", PublishTag::WebDAVAddress,
            "http://ann:secret@dav.example.org/site",
            [&] {
                choosePublishItem(panel(), PublishTag::ServerType, XmlLocation::FTPServer);
                save();
            },
            "WebDAV", "http://dav.example.org/site"},
        {"another tab clicked before the field is left", "webdav", PublishTag::WebDAVAddress, "http://ann:secret@dav.example.org/site",
            [&] {
                clickServerTab(panel(), "folder");
                save();
            },
            "WebDAV", "http://dav.example.org/site"},
        {"one slash after the scheme", "webdav", PublishTag::WebDAVAddress, "http:/ann:secret@dav.example.org/site", save, "WebDAV",
            "http://dav.example.org/site"},
        {"backslashes after the scheme", "webdav", PublishTag::WebDAVAddress, "http:\\\\ann:secret@dav.example.org", save, "WebDAV",
            "http://dav.example.org"},
        {"an FTP server with its account", "ftp", PublishTag::FtpServer, "ann:secret@ftp.example.org", save, "FTP", "ftp.example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every kind starts without an account.
        XmlLocation& where = *document.location();
        for (const QString& kind : XmlLocation::accountKinds())
            where.keepAccount(kind, {});
        panel().updateGUI();
        clickServerTab(panel(), c.tab);
        typeIntoPublishField(panel(), c.tag, QString::fromLatin1(c.typed), false);
        c.next();
        ASSERT_FALSE(document.isDocumentEdited()) << document.lastError().toStdString();
        const QString stored = storedLocation();
        EXPECT_FALSE(stored.contains(QStringLiteral("secret"))) << stored.toStdString();
        EXPECT_FALSE(stored.contains(QStringLiteral("ann"))) << stored.toStdString();
        // The account was kept, enciphered, for its kind of server.
        const auto read = std::dynamic_pointer_cast<XmlLocation>(lq::createWithFile(folder + QStringLiteral("/location.xmlbase")));
        ASSERT_TRUE(read);
        const XmlLocation::Account account = read->account(QString::fromLatin1(c.kind));
        EXPECT_EQ(account.location, QString::fromLatin1(c.stored));
        EXPECT_EQ(account.username, QStringLiteral("ann"));
        EXPECT_EQ(account.password, QStringLiteral("secret"));
    }
}

TEST_F(PublishDestinationTest, AnotherFtpUserIsAnotherDestinationThatGetsEveryFile)
{
    testservers::FTPServer server;
    if (!server.start())
        GTEST_SKIP() << server.why.toStdString();
    chooseServer("ftp", 0);
    typeIntoPublishField(panel(), PublishTag::FtpServer, QStringLiteral("127.0.0.1"));
    typeIntoPublishField(panel(), PublishTag::FtpPort, QString::number(server.port));
    typeIntoPublishField(panel(), PublishTag::FtpFolder, QStringLiteral("site"));
    typeIntoPublishField(panel(), PublishTag::FtpUser, QStringLiteral("tester"));
    typeIntoPublishField(panel(), PublishTag::FtpPassword, QStringLiteral("secret"));
    publishControl<MyMatrix>(panel(), PublishTag::ExportType)->selectCellWithTag(1);
    ASSERT_TRUE(exportAndWait());
    ASSERT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    const QString built = folder + QStringLiteral("/homepage");
    EXPECT_EQ(filesBelow(server.root() + QStringLiteral("/site")), withMark(filesBelow(built)));
    window->sender()->cancel();

    // The same folder, relative to another login's home: another place.
    typeIntoPublishField(panel(), PublishTag::FtpUser, QStringLiteral("visitor"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/lastbom.xmlbase")));
    EXPECT_EQ(panel().notice()->text(), QStringLiteral("The destination changed: the next publication sends the whole site."));
    ASSERT_TRUE(exportAndWait());
    ASSERT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(filesBelow(server.root() + QStringLiteral("/visitor/site")), withMark(filesBelow(built)));
    EXPECT_TRUE(sameFiles(built, server.root() + QStringLiteral("/visitor/site")));
}

TEST_F(PublishDestinationTest, ANewSitesFirstExportGoesToAFolderOfItsOwn)
{
    // The folder beside the site, named after it, shown before it exists.
    const QString destination = work.filePath(QStringLiteral("Holiday"));
    ASSERT_FALSE(QFileInfo::exists(destination));
    clickServerTab(panel(), "folder");
    QStringList labels;
    for (const QLabel* label : panel().exportview()->findChildren<QLabel*>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains(QStringLiteral("Export to: ") + destination + QStringLiteral(" (a new folder, made by the export)")))
        << labels.join(QLatin1Char('\n')).toStdString();

    // The first Export, as a new user gives it: straight away, with the
    // published site opened in the browser, as a new user's program does.
    const bool asked = MyApplication::shared().autoLaunchBrowser();
    MyApplication::shared().setAutoLaunchBrowser(true);
    ASSERT_TRUE(exportAndWait());
    MyApplication::shared().setAutoLaunchBrowser(asked);
    const PublishObserver::Ending& end = *reports.lastEnding();
    ASSERT_EQ(end.outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).title.toStdString();
    EXPECT_EQ(filesBelow(destination), withMark(filesBelow(folder + QStringLiteral("/homepage"))));
    EXPECT_TRUE(sameFiles(folder + QStringLiteral("/homepage"), destination));
    EXPECT_TRUE(end.line.contains(QStringLiteral(" to ") + destination + QStringLiteral(" in "))) << end.line.toStdString();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(destination + QStringLiteral("/index.html"))});
    labels.clear();
    for (const QLabel* label : panel().exportview()->findChildren<QLabel*>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains(QStringLiteral("Export to: ") + destination)) << labels.join(QLatin1Char('\n')).toStdString();
}
