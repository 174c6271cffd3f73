// How the WebDAV road makes the folders of a first publication: the starter
// site made by MyDocument::newDocument, with many new folders of the user's
// own, built by the document's own build and sent by the Publisher to
// apache2 on 127.0.0.1 through a relay that notes when the server worked on
// each request. A folder is made while nothing else is under way, nothing
// goes into it before it was made, and the site arrives whole.
#include "document/DocumentSiteBuilder.h"
#include "platform/Workspace.h"
#include "publish/Publisher.h"
#include "publish/SendController.h"
#include "publish/XmlD.h"
#include "publish/XmlLocation.h"

#include "support/CountingProxy.h"
#include "support/HelperTools.h"
#include "support/PublishSite.h"
#include "support/RecordingPublishObserver.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestServers.h"

#include <QDirIterator>
#include <QMap>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class WebDAVFolders : public StarterSiteTest {
protected:
    WebDAVFolders()
        : StarterSiteTest(QStringLiteral("Site.lqxl"))
    {
    }

    // Starts apache2 and the relay before it, and makes the relay the
    // destination; false when they cannot run here.
    bool startServer()
    {
        useBuiltHelperTools();
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        if (!server.start(false) || !relay.start(server.port))
            return false;
        XmlLocation& where = *document.location();
        where.setServerType(XmlLocation::WebDAV);
        where.setLocation(QStringLiteral("http://127.0.0.1:") + QString::number(relay.port) + QStringLiteral("/site"));
        where.setUsername(QStringLiteral("tester"));
        where.setPassword(QStringLiteral("secret"));
        publisher.setSiteBuilder(&builder);
        publisher.addObserver(&reports);
        return true;
    }

    void TearDown() override { lq::setOpenURLHandler({}); }

    // The address of every folder the built site has, as the server is
    // asked to make it ("/site/" and below).
    QStringList builtFolders() const
    {
        QStringList folders = { QStringLiteral("/site/") };
        QDirIterator it(homepage(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders.append(QStringLiteral("/site/") + QString::fromUtf8(QUrl::toPercentEncoding(QDir(homepage()).relativeFilePath(it.next()), "/")) + QLatin1Char('/'));
        folders.sort();
        return folders;
    }

    testservers::WebDAVServer server;
    CountingProxy relay;
    RecordingPublishObserver reports;
    SendController sender { &document };
    DocumentSiteBuilder builder { document };
    Publisher publisher { document, sender };
};

std::string described(const CountingProxy::Exchange& exchange)
{
    return exchange.method.toStdString() + " " + exchange.path.toStdString() + " on connection " + std::to_string(exchange.connection);
}

} // namespace

TEST_F(WebDAVFolders, EachFolderIsMadeAloneBeforeAnythingGoesIntoIt)
{
    if (!startServer())
        GTEST_SKIP() << "server unavailable: " << server.why.toStdString() << relay.why.toStdString();
    // Shelves of boxes of the user's own files, beside files at the top:
    // a first publication that makes many folders on several connections.
    for (int shelf = 0; shelf < 6; ++shelf) {
        for (int box = 0; box < 2; ++box) {
            for (int item = 0; item < 5; ++item)
                writeAll(folder + QStringLiteral("/files/shelf-%1/box-%2/item-%3.txt").arg(shelf).arg(box).arg(item),
                    "item " + QByteArray::number(item) + QByteArray(1500 + shelf * 10 + box, 'i'));
        }
    }
    for (int i = 0; i < 24; ++i)
        writeAll(folder + QStringLiteral("/files/top-%1.txt").arg(i), "top " + QByteArray::number(i) + QByteArray(2000, 't'));

    const PublishObserver::Ending* ending
        = reports.endingOf([&] { publisher.publish(PublishRequest::fromLocation(*document.location(), homepage(), false)); });
    ASSERT_TRUE(ending) << reports.events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << sender.debugLog().toStdString();
    EXPECT_TRUE(ending->failures.isEmpty());

    // The site arrived whole, and the record claims exactly what arrived.
    const QString held = server.davRoot() + QStringLiteral("/site");
    const QStringList built = filesBelow(homepage());
    EXPECT_EQ(filesBelow(held), built);
    for (const QString& path : built)
        EXPECT_EQ(readAll(held + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();
    std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    QStringList claimed = stored->filePaths();
    claimed.sort();
    EXPECT_EQ(claimed, built);

    const QList<CountingProxy::Exchange> exchanges = relay.exchanges();
    QMap<QString, CountingProxy::Exchange> made;
    for (const CountingProxy::Exchange& exchange : exchanges) {
        if (exchange.method == QStringLiteral("MKCOL"))
            made.insert(exchange.path, exchange);
    }
    // Every folder was made, once.
    EXPECT_EQ(made.keys(), builtFolders());
    qsizetype makings = 0;
    for (const CountingProxy::Exchange& exchange : exchanges)
        makings += exchange.method == QStringLiteral("MKCOL") ? 1 : 0;
    EXPECT_EQ(makings, made.size());

    // While the server made a folder it worked on nothing else, and nothing
    // went into a folder before the server had made it.
    bool filesOverlapped = false;
    for (qsizetype i = 0; i < exchanges.size(); ++i) {
        const CountingProxy::Exchange& one = exchanges[i];
        for (qsizetype j = i + 1; j < exchanges.size(); ++j) {
            const CountingProxy::Exchange& other = exchanges[j];
            if (!one.overlaps(other))
                continue;
            EXPECT_FALSE(one.method == QStringLiteral("MKCOL") || other.method == QStringLiteral("MKCOL"))
                << described(one) << " while " << described(other);
            filesOverlapped = filesOverlapped || (one.method == QStringLiteral("PUT") && other.method == QStringLiteral("PUT"));
        }
        for (auto folder = made.cbegin(); folder != made.cend(); ++folder) {
            if (one.path != folder.key() && one.path.startsWith(folder.key()))
                EXPECT_GT(one.asked, folder->answered) << described(one) << " before " << described(*folder);
        }
    }
    // The files did go on several connections at once: the folders had
    // others to wait for.
    EXPECT_GE(relay.mostOpen(), 2);
    EXPECT_TRUE(filesOverlapped) << relay.logText().toStdString();
}
