// The mark a publication leaves at the top of its destination tells one
// destination from another. On every road, a site made from the shipped
// starter is published; with nothing changed the next publication only
// reads the mark; the same place spelled another way is the same
// destination, and another account at the same address is another one.
#include "publish/PublicationMark.h"

#include "support/DestinationRoads.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

class DestinationMarks : public DestinationRoadTest {
};

} // namespace

// With nothing to send and nothing to remove, the publication reads the
// destination's mark and does nothing else there: no listing, no folder
// asked for, no mark written, nothing stored.
LQ_NEEDS(DestinationMarks, NothingChangedIsOneReadOfTheMark, Can::LogEachCommand);
TEST_P(DestinationMarks, NothingChangedIsOneReadOfTheMark)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    const QByteArray mark = readAll(served() + QLatin1Char('/') + PublicationMark::fileName());
    const qsizetype davRequests = road == Road::WebDAV ? webdav.requestsOnceLogged().size() : 0;
    const qsizetype ftpLog = ftp.log().size();

    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->line, QStringLiteral("Nothing changed since the last publication")) << reports.story().toStdString();
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + PublicationMark::fileName()), mark);
    if (road == Road::WebDAV) {
        EXPECT_EQ(webdav.requestsOnceLogged().mid(davRequests), QStringList { QStringLiteral("GET /site/.lq-publication 200") });
    } else {
        // One session, logged in while the site was built; the mark read, nothing else.
        const QString talk = ftp.log().mid(ftpLog);
        EXPECT_EQ(talk.count(QStringLiteral("FTP session opened")), 1) << talk.toStdString();
        EXPECT_TRUE(talk.contains(QStringLiteral("/site/.lq-publication"))) << talk.toStdString();
        const QRegularExpression changes(QStringLiteral("\\] (STOR|DELE|MKD|RNFR|RNTO|LIST|MLSD|NLST) "));
        EXPECT_FALSE(changes.match(talk).hasMatch()) << talk.toStdString();
    }
}

// A page deleted at the destination by hand, the mark left in place: only
// the changes finds nothing to send, and the panel says that "Every file"
// sends what changed there by other means; it does.
TEST_P(DestinationMarks, NothingChangedSaysThatEveryFileSendsWhatChangedAtTheDestination)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    writeAll(folder + QStringLiteral("/files/extras.html"), QByteArray("the extras page"));
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    ASSERT_TRUE(QFile::remove(served() + QStringLiteral("/extras.html")));

    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->line, QStringLiteral("Nothing changed since the last publication")) << reports.story().toStdString();
    EXPECT_EQ(ending->detail, QStringLiteral("Files changed or deleted at the destination by other means are sent again by \"Every file\"."));
    EXPECT_FALSE(QFile::exists(served() + QStringLiteral("/extras.html")));

    ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(readAll(served() + QStringLiteral("/extras.html")), QByteArray("the extras page"));
    EXPECT_TRUE(sameFiles(homepage(), served()));
}

// Many services give each account a folder of its own under one address.
// One account publishes the site, whose offer page then leaves it; a
// second account, holding a page of that name of its own, publishes only
// the changes to the same address: its folder gets the whole site, and its
// own page stays.
LQ_NEEDS(DestinationMarks, AnotherAccountAtTheSameAddressIsAnotherDestination, Can::SeveralAccounts, Can::LogEachCommand);
TEST_P(DestinationMarks, AnotherAccountAtTheSameAddressIsAnotherDestination)
{
    webdav.accountFolders = true;
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    writeAll(folder + QStringLiteral("/files/offer.html"), "the site's offer");
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    const QString first = served();
    ASSERT_EQ(filesBelow(first), withMark(filesBelow(homepage())));

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/offer.html")));
    const QString visitor = QStringLiteral("visitor");
    const QString second = served(visitor);
    writeAll(second + QStringLiteral("/offer.html"), "the second account's own offer");
    ownedByTheServer(second);
    destine(document, QStringLiteral("127.0.0.1"), visitor);
    // What the server was asked to remove: none of the second account's files.
    const qsizetype before = road == Road::WebDAV ? webdav.requestsOnceLogged().size() : ftp.log().size();
    const auto removalsAsked = [&] {
        if (road == Road::WebDAV)
            return webdav.requestsOnceLogged().mid(before).filter(QStringLiteral("DELETE"));
        return ftp.log().mid(before).split(QLatin1Char('\n')).filter(QStringLiteral("] DELE "));
    };
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(readAll(second + QStringLiteral("/offer.html")), QByteArray("the second account's own offer"));
    QStringList expected = withMark(filesBelow(homepage()));
    expected.append(QStringLiteral("offer.html"));
    expected.sort();
    EXPECT_EQ(filesBelow(second), expected);
    EXPECT_TRUE(removalsAsked().isEmpty()) << removalsAsked().join(QLatin1Char('\n')).toStdString();
    // The first account's folder is as that account left it.
    EXPECT_EQ(readAll(first + QStringLiteral("/offer.html")), QByteArray("the site's offer"));
}

// The same place spelled another way is the same destination: its record
// is found, the destination shows its mark, and nothing is sent again.
LQ_NEEDS(DestinationMarks, TheSamePlaceSpelledAnotherWaySendsNothingAgain, Can::AnotherSpellingUnasked);
TEST_P(DestinationMarks, TheSamePlaceSpelledAnotherWaySendsNothingAgain)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    XmlLocation& where = *document.location();
    // Each spelling as the user may type it: the host in capitals, the
    // folder with a slash after it; then in lower case, the folder under
    // "." or without its slash.
    const auto spell = [&](bool first) {
        destine(document, first ? QStringLiteral("LOCALHOST") : QStringLiteral("localhost"));
        if (road == Road::Folder)
            where.setExportFolder(QUrl::fromLocalFile(served() + (first ? QStringLiteral("/") : QString())).toString());
        else if (road == Road::WebDAV)
            where.setLocation(where.location() + (first ? QStringLiteral("/") : QString()));
        else
            where.setFtpFolder(first ? QStringLiteral("site/") : QStringLiteral("./site"));
    };
    spell(true);
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    spell(false);
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->line, QStringLiteral("Nothing changed since the last publication")) << reports.story().toStdString();
}

// Site A publishes to "site" with a blog page of its own; site B then
// publishes to "site/blog", its home page taking the place of A's page
// there. A drops its blog and publishes the changes: the folder holds B's
// mark, so A leaves it and everything in it as it is, and one Activity
// line names it; B's page stays, and B's next run finds nothing changed.
TEST_P(DestinationMarks, AnotherPublicationsFolderBelowIsLeftAlone)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    writeAll(folder + QStringLiteral("/files/blog/index.html"), "site A's blog page");
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    ASSERT_EQ(readAll(served() + QStringLiteral("/blog/index.html")), "site A's blog page");

    MyDocument blog;
    ASSERT_TRUE(blog.newDocument(work.filePath(QStringLiteral("Blog.lqxl")))) << blog.lastError().toStdString();
    destine(blog);
    XmlLocation& where = *blog.location();
    if (road == Road::Folder)
        where.setExportFolder(QUrl::fromLocalFile(served() + QStringLiteral("/blog")).toString());
    else if (road == Road::WebDAV)
        where.setLocation(where.location() + QStringLiteral("/blog"));
    else
        where.setFtpFolder(QStringLiteral("site/blog"));
    SitePublishing blogPublishing(blog);
    const PublishObserver::Ending* ending = blogPublishing.publish(false);
    ASSERT_TRUE(ending) << blogPublishing.reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << blogPublishing.reports.story().toStdString();
    const QByteArray blogPage = readAll(blog.fileName() + QStringLiteral("/homepage/index.html"));
    ASSERT_FALSE(blogPage.isEmpty());
    ASSERT_EQ(readAll(served() + QStringLiteral("/blog/index.html")), blogPage);
    const QByteArray blogMark = readAll(served() + QStringLiteral("/blog/") + PublicationMark::fileName());

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/blog/index.html")));
    const qsizetype told = reports.activity.size();
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_EQ(readAll(served() + QStringLiteral("/blog/index.html")), blogPage);
    EXPECT_EQ(readAll(served() + QStringLiteral("/blog/") + PublicationMark::fileName()), blogMark);
    const QStringList leftAlone = reports.activity.mid(told).filter(QStringLiteral("holds the mark of another publication"));
    ASSERT_EQ(leftAlone.size(), 1) << reports.story().toStdString();
    EXPECT_TRUE(leftAlone.first().startsWith(QStringLiteral("The folder blog at "))) << leftAlone.first().toStdString();

    ending = blogPublishing.publish(true);
    ASSERT_TRUE(ending) << blogPublishing.reports.story().toStdString();
    EXPECT_EQ(ending->line, QStringLiteral("Nothing changed since the last publication")) << blogPublishing.reports.story().toStdString();
}

// A folder stands at the mark's name, with files in it: whatever the road,
// the publication leaves it with what it holds, changes nothing and says so.
TEST_P(DestinationMarks, AFolderAtTheMarksNameIsLeftWithWhatItHoldsAndNothingChanges)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    writeAll(folder + QStringLiteral("/files/prices.html"), "<p>10.00 EUR</p>");
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    const QString mark = served() + QLatin1Char('/') + PublicationMark::fileName();
    ASSERT_TRUE(QFile::remove(mark));
    placeOnTheServer(PublicationMark::fileName() + QStringLiteral("/notes.txt"), "the owner's notes");
    placeOnTheServer(PublicationMark::fileName() + QStringLiteral("/old/page.html"), "<p>an old page</p>");

    writeAll(folder + QStringLiteral("/files/prices.html"), "<p>12.50 EUR</p>");
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed) << ending->detail.toStdString();
    EXPECT_TRUE(ending->detail.contains(QStringLiteral("so nothing was changed"))) << ending->detail.toStdString();
    EXPECT_TRUE(QFileInfo(mark).isDir());
    EXPECT_EQ(readAll(mark + QStringLiteral("/notes.txt")), QByteArray("the owner's notes"));
    EXPECT_EQ(readAll(mark + QStringLiteral("/old/page.html")), QByteArray("<p>an old page</p>"));
    EXPECT_EQ(readAll(served() + QStringLiteral("/prices.html")), QByteArray("<p>10.00 EUR</p>"));
}

LQ_ON_EVERY_ROAD(DestinationMarks);

// Anyone who may write the destination's folder can put a link under the
// mark's name to a file elsewhere: the publication writes its mark as it
// writes every file, never through the link, and that file keeps its bytes.
TEST_P(DestinationMarks, ALinkUnderTheMarksNameLeavesTheFileItLeadsToAsItWas)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    // A file beside the destination that the server's account may write,
    // and a link to it under the mark's name: "../notes.txt".
    const QString notes = QFileInfo(served()).dir().filePath(QStringLiteral("notes.txt"));
    writeAll(notes, "the owner's notes");
    QFile::setPermissions(notes, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    ownedByTheServer(notes);
    const QString mark = served() + QLatin1Char('/') + PublicationMark::fileName();
    ASSERT_TRUE(QFile::remove(mark));
    ASSERT_TRUE(QFile::link(QStringLiteral("../notes.txt"), mark));

    writeAll(folder + QStringLiteral("/files/changed.txt"), "a change to publish");
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
    EXPECT_EQ(readAll(notes), QByteArray("the owner's notes"));
    // The mark is a file of its own again, with the run's id, and no
    // temporary name of ours is left beside it.
    EXPECT_FALSE(QFileInfo(mark).isSymLink());
    EXPECT_EQ(PublicationMark::read(readAll(mark)).shown, PublicationMark::Shown::Id);
    EXPECT_EQ(filesBelow(served()).filter(QRegularExpression(QStringLiteral("(^|/)\\.lq-(?!publication$)"))), QStringList());
    EXPECT_EQ(readAll(served() + QStringLiteral("/changed.txt")), QByteArray("a change to publish"));
}
