// What a publication over WebDAV makes of a server that answers otherwise
// than it does: the question a removal asks first refused or garbled, a
// MOVE of the mark answered and not made. The starter site, with pages of
// the user's own, built and sent by the Publisher to apache2 on 127.0.0.1
// behind a relay that answers those requests as told.
#include "platform/ConfinedFolder.h"
#include "publish/DestinationRecords.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include "support/AnsweringRelay.h"
#include "support/DestinationRoads.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class WebDAVServerAnswers : public DestinationRoadTest {
protected:
    // The server, reached through the relay; false, with `why`, when it
    // cannot run here.
    bool startRelayed()
    {
        if (!startServer())
            return false;
        if (!relay.start(webdav.port)) {
            why = relay.why;
            return false;
        }
        destine(document, QStringLiteral("127.0.0.1"), QString(), relay.port);
        return true;
    }

    // The text of the site's record of temporary files left on servers.
    QString leftoverRecord() const
    {
        const std::optional<QByteArray> text
            = DestinationRecords(lq::ConfinedFolder::open(folder)).temporaries(DestinationRecords::Temporaries::Server, QString());
        return text ? QString::fromUtf8(*text) : QString();
    }

    // The names of ours on the server (".lq-<hex>.tmp").
    QStringList temporariesOnTheServer() const
    {
        return filesBelow(served()).filter(QRegularExpression(QStringLiteral("^\\.lq-[0-9a-f]{16}\\.tmp$")));
    }

    AnsweringRelay relay;
};

} // namespace

// A removal asks first what the path is: a PROPFIND of it alone. Only a
// path the server describes as a file, in one answer about that very path,
// is deleted; a server that refuses the question or answers it otherwise
// (a refusal of any code, a 200, a description too long to be about one
// path, or one about another path) has the path left as it is, with why.
// Where the record has the dropped page, the server holds a folder with
// another publication in it.
TEST_P(WebDAVServerAnswers, APathTheServerWillNotDescribeIsNeverDeleted)
{
    if (!startRelayed())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const QString dropped = QStringLiteral("dropped.txt");
    writeAll(folder + QStringLiteral("/files/") + dropped, "a page the site drops later");
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();

    // The site drops the page; on the server a folder stands at its name,
    // with pages and another publication's mark.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + dropped));
    ASSERT_TRUE(QFile::remove(served() + QLatin1Char('/') + dropped));
    const QByteArray otherMark = readAll(served() + QStringLiteral("/.lq-publication"));
    ASSERT_FALSE(otherMark.isEmpty());
    placeOnTheServer(dropped + QStringLiteral("/index.html"), "<p>another publication's page</p>");
    placeOnTheServer(dropped + QStringLiteral("/.lq-publication"), otherMark);

    const struct {
        const char* mode;
        QString says;
    } cases[] = {
        { "403", QStringLiteral("\"403 Forbidden\"") },
        { "401", QStringLiteral("\"401 Unauthorized\"") },
        { "405", QStringLiteral("\"405 Method Not Allowed\"") },
        { "500", QStringLiteral("\"500 Internal Server Error\"") },
        { "200", QStringLiteral("\"200 OK\"") },
        { "long", QStringLiteral("longer than 64 KB") },
        { "other", QStringLiteral("another path, \"/site/other.txt\"") },
    };
    const QString path = QStringLiteral("/site/") + dropped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const qsizetype before = relay.said().size();
        relay.set(QString::fromLatin1(c.mode), path);
        ending = publish(true);
        ASSERT_TRUE(ending) << reports.story().toStdString();
        const QString said = relay.said().mid(before);
        // The question went, was answered as told, and no DELETE followed.
        EXPECT_TRUE(said.contains(QStringLiteral("PROPFIND ") + path + QStringLiteral("\nanswered ") + QString::fromLatin1(c.mode)))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("DELETE ") + path)) << said.toStdString();
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + dropped + QStringLiteral("/index.html")), "<p>another publication's page</p>");
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + dropped + QStringLiteral("/.lq-publication")), otherMark);
        // The path is a failure of its own, which says why; the run's Activity line tells it.
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed) << ending->detail.toStdString();
        ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
        const QString why = ending->failures.first().why;
        EXPECT_EQ(ending->failures.first().path, dropped);
        EXPECT_TRUE(why.startsWith(QStringLiteral("The server would not say what \"dropped.txt\" is"))) << why.toStdString();
        EXPECT_TRUE(why.contains(c.says)) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("not removed"))) << why.toStdString();
        EXPECT_TRUE(std::any_of(reports.activity.cbegin(), reports.activity.cend(), [&](const QString& line) { return line.contains(why); }))
            << reports.activity.join(QLatin1Char('\n')).toStdString();
    }
    // The path stays on the record: a server that answers the question
    // truthfully has the folder left as the folder it is.
    relay.set(QStringLiteral("pass"), path);
    ending = publish(true);
    ASSERT_TRUE(ending);
    ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString();
    EXPECT_EQ(ending->failures.first().why, QStringLiteral("\"dropped.txt\" is a folder on the server, not a file, so it was not removed."));
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + dropped + QStringLiteral("/index.html")), "<p>another publication's page</p>");
}

// A MOVE of the new mark over the old one, answered 201 and not made: the
// run stops, as the mark reads back without the run's id, and the
// temporary name the new mark was written to stays on the record, so the
// next publication removes it.
TEST_P(WebDAVServerAnswers, AMarkMoveAnsweredButNotMadeKeepsItsTemporaryNameOnTheRecord)
{
    if (!startRelayed())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    writeAll(folder + QStringLiteral("/files/prices.html"), "<p>10.00 EUR</p>");
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    const QByteArray firstMark = readAll(served() + QStringLiteral("/.lq-publication"));

    writeAll(folder + QStringLiteral("/files/prices.html"), "<p>12.50 EUR</p>");
    relay.set(QStringLiteral("moved"), QString());
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    EXPECT_TRUE(ending->detail.contains(QStringLiteral("did not keep the publication's mark"))) << ending->detail.toStdString();
    EXPECT_TRUE(relay.said().contains(QStringLiteral("answered moved"))) << relay.said().toStdString();
    EXPECT_EQ(readAll(served() + QStringLiteral("/.lq-publication")), firstMark);
    EXPECT_EQ(readAll(served() + QStringLiteral("/prices.html")), "<p>10.00 EUR</p>");
    const QStringList left = temporariesOnTheServer();
    ASSERT_EQ(left.size(), 1) << filesBelow(served()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(leftoverRecord().contains(left.first())) << leftoverRecord().toStdString();

    // The server moves again: the next publication takes the name away.
    relay.set(QStringLiteral("pass"), QString());
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(readAll(served() + QStringLiteral("/prices.html")), "<p>12.50 EUR</p>");
    EXPECT_EQ(temporariesOnTheServer(), QStringList());
    EXPECT_EQ(leftoverRecord(), QString());
}

// Cancel while the server holds back its answer to a new page's PUT, which
// it stored: the road waits a few seconds for the answer, then ends the run
// cancelled. The page the server may hold stays on the record, on proof of
// the bytes sent, so that once the site drops it the next publication
// removes it.
TEST_P(WebDAVServerAnswers, CancelWhileTheAnswerToANewPageIsHeldBackKeepsThePageOnRecord)
{
    if (!startRelayed())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();

    const QString page = QStringLiteral("held.html");
    writeAll(folder + QStringLiteral("/files/") + page, "a new page whose answer is held back");
    relay.set(QStringLiteral("held"), QStringLiteral("/site/") + page);
    sender.cancel();
    const qsizetype before = reports.endings.size();
    publisher.publish(PublishRequest::fromLocation(*document.location(), folder + QStringLiteral("/homepage"), true));
    ASSERT_TRUE(processEventsUntil([&] { return relay.said().contains(QStringLiteral("held PUT /site/") + page) || reports.endings.size() > before; }, 120000))
        << relay.said().toStdString();
    ASSERT_EQ(reports.endings.size(), before) << reports.story().toStdString();
    // The server holds the page; its answer has not come.
    ASSERT_EQ(readAll(served() + QLatin1Char('/') + page), "a new page whose answer is held back");
    sender.cancel();
    ASSERT_TRUE(reports.waitForEnding(before, 60000)) << reports.story().toStdString();
    EXPECT_EQ(reports.lastEnding()->outcome, PublishObserver::Outcome::Cancelled) << reports.story().toStdString();
    const std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    const XmlF* held = stored->fileAt(page);
    ASSERT_TRUE(held) << "the record forgot the page the server may hold";
    EXPECT_TRUE(held->heldOnProof());
    sender.cancel();

    // The site drops the page: the next publication removes it, and
    // nothing else is left behind.
    relay.set(QStringLiteral("pass"), QString());
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + page));
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_FALSE(QFileInfo::exists(served() + QLatin1Char('/') + page));
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
}

// A page a killed run sent is dropped by the site, and the read-back that
// comes before its removal is answered otherwise than with its bytes as
// the server keeps them: coded unasked, a part of them, without end, the
// bytes and tag of another file. Nothing then tells what the file is: it
// stays, and on the record, and the words say it could not be read back;
// the next publication, answered plainly, removes it, naming the tag of
// what it read.
TEST_P(WebDAVServerAnswers, AReadBackThatIsNotTheFilesBytesLeavesTheFileOnRecordAndSaysSo)
{
    if (!startRelayed())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    const struct {
        const char* mode;
        const char* why;
    } cases[] = {
        { "gzip", "the server sent it coded (gzip), which was not asked for" },
        { "part", "the server answered with a part of the file (206), which was not asked for" },
        { "endless", "the server sent more bytes than the" },
        { "otherfile", "the server answered with the bytes of another file than the one it described" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const QString name = QStringLiteral("page-%1.html").arg(QString::fromLatin1(c.mode));
        const QByteArray page = "the page " + name.toUtf8() + ", as the site made it";
        writeAll(folder + QStringLiteral("/files/") + name, page);
        sentByAKilledRunThenDropped(name, [&](const QString& path) { writeAll(path, page); });
        relay.set(QString::fromLatin1(c.mode), QStringLiteral("/site/") + name);
        ending = publish(true);
        ASSERT_TRUE(ending) << reports.story().toStdString();
        const QString told = ending->line + QLatin1Char('\n') + ending->detail;
        EXPECT_TRUE(relay.said().contains(QStringLiteral("answered ") + QString::fromLatin1(c.mode))) << relay.said().toStdString();
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + name), page);
        EXPECT_TRUE(told.contains(QStringLiteral("could not be read back")) && told.contains(QString::fromLatin1(c.why))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("someone else"))) << told.toStdString();
        const std::shared_ptr<XmlD> stored = document.lastXmlD();
        ASSERT_TRUE(stored);
        ASSERT_TRUE(stored->fileAt(name)) << "the record forgot a file that may be the site's";
        EXPECT_TRUE(stored->fileAt(name)->heldOnProof());

        relay.set(QStringLiteral("pass"), QString());
        ending = publish(true);
        ASSERT_TRUE(ending) << reports.story().toStdString();
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
        EXPECT_FALSE(QFileInfo::exists(served() + QLatin1Char('/') + name));
        EXPECT_TRUE(relay.said().contains(QStringLiteral("DELETE /site/") + name + QStringLiteral(" If-Match: \""))) << relay.said().toStdString();
    }
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
}

// Where the read-back's reply gives no strong tag for the DELETE to name,
// the file is locked, read back again under the lock and removed with the
// lock's token: another WebDAV client that would put its own file there
// meanwhile is refused (423), and the file removed is the one read.
TEST_P(WebDAVServerAnswers, WithoutATagTheFileIsReadAndRemovedUnderALock)
{
    if (!startRelayed())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    const QString name = QStringLiteral("new1.html");
    const QByteArray page = "the page new1.html, as the site made it";
    writeAll(folder + QStringLiteral("/files/") + name, page);
    sentByAKilledRunThenDropped(name, [&](const QString& path) { writeAll(path, page); });
    relay.swapAfterTheLook(QStringLiteral("swap locked"), QStringLiteral("/site/") + name, served() + QLatin1Char('/') + name, "the owner's own page");

    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << relay.said().toStdString();
    const QString said = relay.said();
    EXPECT_TRUE(said.contains(QStringLiteral("LOCK /site/") + name)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("swap answered 423"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("DELETE /site/") + name + QStringLiteral(" If: <"))) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(served() + QLatin1Char('/') + name));
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
}

// A removal the server answers with a redirect removed nothing: the file
// stays, and the words say so of a removal.
TEST_P(WebDAVServerAnswers, ARemovalAnsweredWithARedirectIsSaidAsARemoval)
{
    if (!startRelayed())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    writeAll(folder + QStringLiteral("/files/dropped.html"), "a page the site drops later");
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/dropped.html")));
    relay.set(QStringLiteral("redirect"), QStringLiteral("/site/dropped.html"));
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    const QString told = ending->line + QLatin1Char('\n') + ending->detail;
    EXPECT_TRUE(told.contains(QStringLiteral("The server answered the request to remove \"dropped.html\" with a redirect (302) instead of removing it")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("instead of storing it"))) << told.toStdString();
    EXPECT_TRUE(QFileInfo::exists(served() + QStringLiteral("/dropped.html")));
}

// A server that answers every PUT as one that made its file (rclone's
// answers 201 where others answer 204 to a PUT over a file) still has a new
// page that took the place of the owner's file named in the run's line:
// the folder's listing, read before the page went, showed the name. A
// page new to the server too is not named.
TEST_P(WebDAVServerAnswers, ANewPageOverAnOwnersFileIsNamedWhereTheServerAnswersEveryPutAsMade)
{
    if (!startRelayed())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    placeOnTheServer(QStringLiteral("extra.html"), "the owner's own page");
    writeAll(folder + QStringLiteral("/files/extra.html"), "the site's new page");
    writeAll(folder + QStringLiteral("/files/fresh.html"), "a page new to the server too");
    relay.set(QStringLiteral("created"), QStringLiteral("/site/extra.html"));
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_TRUE(relay.said().contains(QStringLiteral("answered created"))) << relay.said().toStdString();
    EXPECT_EQ(readAll(served() + QStringLiteral("/extra.html")), "the site's new page");
    EXPECT_TRUE(ending->line.endsWith(QStringLiteral("; replaced extra.html, which this site had not published there"))) << ending->line.toStdString();
}

LQ_ON_ROAD(WebDAVServerAnswers, Road::WebDAV);
