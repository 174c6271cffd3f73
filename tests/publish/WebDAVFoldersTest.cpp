// How the WebDAV road makes the folders of a first publication: the starter
// site made by MyDocument::newDocument, with many new folders of the user's
// own, built by the document's own build and sent by the Publisher to
// apache2 on 127.0.0.1 through a relay that notes when the server worked on
// each request. A folder is made while nothing else is under way, nothing
// goes into it before it was made, and the site arrives whole; a later
// publication asks only for the folders that take a file.
#include "publish/XmlD.h"

#include "support/CountingProxy.h"
#include "support/DestinationRoads.h"

#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class WebDAVFolders : public DestinationRoadTest {
protected:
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

    // Shelves of boxes of the user's own files, beside files at the top:
    // a first publication that makes many folders on several connections.
    void writeShelves()
    {
        for (int shelf = 0; shelf < 6; ++shelf) {
            for (int box = 0; box < 2; ++box) {
                for (int item = 0; item < 5; ++item)
                    writeAll(folder + QStringLiteral("/files/shelf-%1/box-%2/item-%3.txt").arg(shelf).arg(box).arg(item),
                        "item " + QByteArray::number(item) + QByteArray(1500 + shelf * 10 + box, 'i'));
            }
        }
        for (int i = 0; i < 24; ++i)
            writeAll(folder + QStringLiteral("/files/top-%1.txt").arg(i), "top " + QByteArray::number(i) + QByteArray(2000, 't'));
    }

    // Publishes the whole site as the publish panel does, or the changes
    // as the Publish command does later; everything arrives.
    void publishWhole(bool changesOnly = false)
    {
        const PublishObserver::Ending* ending = reports.endingOf([&] {
            if (changesOnly)
                publisher.sendChanges();
            else
                publisher.publish(PublishRequest::fromLocation(*document.location(), publishing.generated(), false));
        });
        ASSERT_TRUE(ending) << reports.events.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << sender.debugLog().toStdString();
        EXPECT_TRUE(ending->failures.isEmpty());
    }

    // The requests the server answered since it had answered that many.
    QStringList requestsSince(qsizetype count) const { return webdav.requests().mid(count); }

    CountingProxy relay;
};

std::string described(const CountingProxy::Exchange& exchange)
{
    return exchange.method.toStdString() + " " + exchange.path.toStdString() + " on connection " + std::to_string(exchange.connection);
}

} // namespace

TEST_P(WebDAVFolders, EachFolderIsMadeAloneBeforeAnythingGoesIntoIt)
{
    if (!startRoadThrough(relay))
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    writeShelves();
    publishWhole();

    // The site arrived whole, and the record claims exactly what arrived.
    const QString held = webdav.davRoot() + QStringLiteral("/site");
    const QStringList built = filesBelow(homepage());
    EXPECT_EQ(filesBelow(held), withMark(built));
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
        // (The mark at the top is read first, where no folder may be yet.)
        for (auto folder = made.cbegin(); folder != made.cend(); ++folder) {
            if (one.method != QStringLiteral("GET") && one.path != folder.key() && one.path.startsWith(folder.key()))
                EXPECT_GT(one.asked, folder->answered) << described(one) << " before " << described(*folder);
        }
    }
    // The files did go on several connections at once: the folders had
    // others to wait for.
    EXPECT_GE(relay.mostOpen(), 2);
    EXPECT_TRUE(filesOverlapped) << relay.logText().toStdString();
}

TEST_P(WebDAVFolders, OnlyTheFoldersThatTakeAFileAreAskedFor)
{
    if (!startRoadThrough(relay))
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    writeShelves();
    publishWhole();
    const QStringList folders = builtFolders();
    const auto folderOf = [&](const QString& end) {
        const QStringList found = folders.filter(QRegularExpression(QRegularExpression::escape(end) + QLatin1Char('$')));
        return found.size() == 1 ? found.first() : QString();
    };
    const QString kept = folderOf(QStringLiteral("/shelf-2/box-1/"));
    const QString lost = folderOf(QStringLiteral("/shelf-4/box-0/"));
    ASSERT_FALSE(kept.isEmpty()) << folders.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(lost.isEmpty()) << folders.join(QLatin1Char(' ')).toStdString();

    // Nothing changed: the mark of the site's folder is read, and nothing else.
    qsizetype before = webdav.requests().size();
    publishWhole(true);
    EXPECT_EQ(requestsSince(before), QStringList({ QStringLiteral("GET /site/.lq-publication 200") }));

    // A file changed in a folder the server holds, another in a folder
    // someone took off the server: those two folders are asked for (the
    // site's folder, which shows the mark, is not), the lost one is made
    // again from the folder above it, and the two files (and nothing else)
    // arrive.
    writeAll(folder + QStringLiteral("/files/shelf-2/box-1/item-3.txt"), "item 3, edited");
    writeAll(folder + QStringLiteral("/files/shelf-4/box-0/item-1.txt"), "item 1, edited");
    const QString held = webdav.davRoot() + QStringLiteral("/site");
    ASSERT_TRUE(QDir(held + lost.mid(qstrlen("/site"))).removeRecursively());
    before = webdav.requests().size();
    publishWhole(true);
    const QString shelf = lost.left(lost.size() - qstrlen("box-0/"));
    EXPECT_EQ(requestsSince(before).filter(QRegularExpression(QStringLiteral("^(PROPFIND|MKCOL) "))),
        QStringList({ QStringLiteral("PROPFIND ") + kept + QStringLiteral(" 207"),
            QStringLiteral("PROPFIND ") + lost + QStringLiteral(" 404"), QStringLiteral("PROPFIND ") + shelf + QStringLiteral(" 207"),
            QStringLiteral("MKCOL ") + lost + QStringLiteral(" 201") }))
        << requestsSince(before).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readAll(held + kept.mid(qstrlen("/site")) + QStringLiteral("item-3.txt")), QByteArray("item 3, edited"));
    EXPECT_EQ(readAll(held + lost.mid(qstrlen("/site")) + QStringLiteral("item-1.txt")), QByteArray("item 1, edited"));
    // The two files, after the mark.
    EXPECT_EQ(requestsSince(before).filter(QRegularExpression(QStringLiteral("^PUT "))).size(), 3);
}

LQ_ON_ROAD(WebDAVFolders, Road::WebDAV);
