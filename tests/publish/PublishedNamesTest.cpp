// Files under every name a file can have, put in the site's own "files"
// folder and published on every road as the program publishes them: what
// arrives is compared byte for byte with the built folder. A name no road
// can carry is named with why and the rest arrives; files named like the
// program's own temporary files are the site's like any other.
#include "platform/ConfinedFolder.h"
#include "publish/DestinationRecords.h"
#include "publish/XmlD.h"

#include "support/DestinationRoads.h"
#include "support/HostileNames.h"
#include "support/SiteBuildRun.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

QStringList sortedNames(QStringList items)
{
    items.sort();
    return items;
}

QStringList namesLeftOut(QStringList items, const QStringList& left)
{
    for (const QString& item : left)
        items.removeAll(item);
    return items;
}

class PublishedNames : public DestinationRoadTest {
protected:
    // The files of the built site whose names the road cannot carry: FTP's
    // commands are lines, so no name of it can hold a line end.
    QStringList uncarried()
    {
        if (road != Road::FTP)
            return {};
        QStringList paths;
        for (const QString& path : filesBelow(homepage()))
            if (path.contains(QLatin1Char('\n')))
                paths.append(path);
        return paths;
    }

    // Whether the server holds the built site as it is, less the files
    // that could not go and besides the files named, byte for byte, and
    // nothing else.
    void expectTheBuiltSiteOnTheServer(const QStringList& left, const QStringList& besides = {})
    {
        const QStringList expected = namesLeftOut(filesBelow(homepage()), left);
        EXPECT_EQ(namesLeftOut(filesBelow(served()), besides), withMark(expected)) << reports.story().toStdString();
        for (const QString& path : expected)
            EXPECT_EQ(readAll(served() + QLatin1Char('/') + path), readAll(homepage(path))) << XmlD::shownName(path).toStdString();
    }

    // The text of the site's record of temporary files left on servers.
    QString leftoverRecord() const
    {
        const std::optional<QByteArray> text
            = DestinationRecords(lq::ConfinedFolder::open(folder)).temporaries(DestinationRecords::Temporaries::Server, QString());
        return text ? QString::fromUtf8(*text) : QString();
    }
};

} // namespace

TEST_P(PublishedNames, EveryFileArrivesUnderItsOwnNameAndNothingIsSentTwice)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    // Each name as a file of the site's own, and as a folder holding a
    // file of the same name; every file of its own length.
    int length = 0;
    for (const QString& name : hostileNames()) {
        writeAll(folder + QStringLiteral("/files/") + name, "named " + name.toUtf8() + QByteArray(length += 700, 'n'));
        writeAll(folder + QStringLiteral("/files/in ") + name + QLatin1Char('/') + name, "inside " + name.toUtf8() + QByteArray(length += 700, 'i'));
    }
    const PublishObserver::Ending* first = publish(false);
    ASSERT_TRUE(first) << reports.story().toStdString();
    const QStringList left = uncarried();
    ASSERT_GT(filesBelow(homepage()).size(), 2 * hostileNames().size());
    // What could not go is named, with why; everything else went.
    QStringList failed;
    for (const FileFailure& failure : first->failures) {
        failed.append(failure.path);
        EXPECT_TRUE(failure.why.contains(QLatin1Char('"') + XmlD::shownName(failure.path) + QLatin1Char('"'))) << failure.why.toStdString();
    }
    EXPECT_EQ(sortedNames(failed), left) << reports.story().toStdString();
    EXPECT_EQ(first->outcome, left.isEmpty() ? PublishObserver::Outcome::Published : PublishObserver::Outcome::Failed)
        << reports.story().toStdString();
    expectTheBuiltSiteOnTheServer(left);
    // The record of the publication holds what arrived, under its own names.
    std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    EXPECT_EQ(sortedNames(stored->filePaths()), namesLeftOut(filesBelow(homepage()), left));

    // Published again unchanged: nothing is sent again.
    const qsizetype seen = reports.events.size();
    const PublishObserver::Ending* second = publish(true);
    ASSERT_TRUE(second) << reports.story().toStdString();
    EXPECT_TRUE(reports.events.mid(seen).filter(QStringLiteral("| Sending ")).isEmpty()) << reports.story().toStdString();
    if (left.isEmpty())
        EXPECT_EQ(second->line, QStringLiteral("Nothing changed since the last publication"));
    EXPECT_EQ(second->failures.size(), left.size());
    expectTheBuiltSiteOnTheServer(left);

    // Files of such names taken out of the site go from the server too.
    for (const QString& name : hostileNames().mid(0, 6)) {
        ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + name)) << name.toStdString();
        ASSERT_TRUE(QDir(folder + QStringLiteral("/files/in ") + name).removeRecursively()) << name.toStdString();
    }
    const PublishObserver::Ending* third = publish(true);
    ASSERT_TRUE(third) << reports.story().toStdString();
    EXPECT_EQ(third->failures.size(), left.size()) << reports.story().toStdString();
    expectTheBuiltSiteOnTheServer(left);
}

// A name in the built folder that is not UTF-8 text (a file from an old
// archive, in Latin-1): no road can name it as the site's other files are
// named, so it is named with why and the rest of the site arrives.
TEST_P(PublishedNames, ANameThatIsNotUtf8IsNamedAndTheRestArrives)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    {
        SiteBuildRun build(document);
        ASSERT_TRUE(build.wait(120000)) << build.why.toStdString();
    }
    QDir().mkpath(served());
    ownedByTheServer(served());
    const QStringList named = filesBelow(homepage());
    const QByteArray latin1 = QFile::encodeName(homepage(QStringLiteral("caf"))) + "\xe9.txt";
    const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "latin", 5), 5);
    ::close(fd);

    const PublishObserver::Ending* ending = send(false);
    ::unlink(latin1.constData());
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    ASSERT_EQ(ending->failures.size(), 1) << reports.story().toStdString();
    EXPECT_EQ(ending->failures.first().path, QStringLiteral("caf\\xE9.txt")) << reports.story().toStdString();
    EXPECT_EQ(ending->failures.first().why, QStringLiteral("\"caf\\xE9.txt\" could not be read on this computer: its name is not UTF-8 text."));
    EXPECT_TRUE(ending->detail.contains(ending->failures.first().why)) << ending->detail.toStdString();
    EXPECT_EQ(filesBelow(served()), withMark(named));
    for (const QString& path : named)
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();
    std::shared_ptr<XmlD> stored = document.lastXmlD();
    ASSERT_TRUE(stored);
    EXPECT_EQ(sortedNames(stored->filePaths()), named);
}

// Site files named like the program's temporary files (a folder export's
// ".lqpart", a server upload's ".lq-<hex>.tmp"), and the owner's own files
// of such names on the server: the site's are published, kept and removed
// like any other, and the owner's stay.
TEST_P(PublishedNames, SiteFilesNamedLikeTemporaryFilesArePublishedKeptAndRemovedLikeAnyOther)
{
    sftp.relayed = true;
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const QStringList names { QStringLiteral("notes.lqpart"), QStringLiteral(".x.lqpart"), QStringLiteral("x"), QStringLiteral("x.lqpart"),
        QStringLiteral("a.txt"), QStringLiteral("a.txt.lqpart"), QStringLiteral(".lq-0000000000000000.tmp") };
    // The user's own files on the server, named like temporary files.
    const QStringList mine { QStringLiteral("files/.mine.lqpart"), QStringLiteral("files/.lq-1111111111111111.tmp"), QStringLiteral("y.lqpart") };
    for (const QString& path : mine)
        placeOnTheServer(path, "the user's own " + path.toUtf8());

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Each of its own length, changed at every round.
        int length = 0;
        for (const QString& name : names)
            writeAll(folder + QStringLiteral("/files/") + name, "round " + QByteArray::number(round) + " " + name.toUtf8() + QByteArray(length += 300 * round, 'n'));
        const PublishObserver::Ending* ending = publish(round > 1);
        ASSERT_TRUE(ending) << reports.story().toStdString();
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
        EXPECT_TRUE(ending->failures.isEmpty()) << ending->failures.value(0).why.toStdString();
        expectTheBuiltSiteOnTheServer({}, mine);
        for (const QString& path : mine)
            EXPECT_EQ(readAll(served() + QLatin1Char('/') + path), "the user's own " + path.toUtf8()) << path.toStdString();
        // Nothing was left behind to remember.
        EXPECT_EQ(leftoverRecord(), QString());
    }

    // "x" taken out of the site goes from the server alone.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/x")));
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_FALSE(QFileInfo::exists(served() + QStringLiteral("/x")));
    expectTheBuiltSiteOnTheServer({}, mine);
    ASSERT_TRUE(QFileInfo::exists(homepage(QStringLiteral(".x.lqpart"))));
    EXPECT_EQ(readAll(served() + QStringLiteral("/.x.lqpart")), readAll(homepage(QStringLiteral(".x.lqpart"))));
}

LQ_ON_EVERY_ROAD(PublishedNames);

// The owner put a file by hand at the name a page of the site then gets:
// publishing the page puts it in that file's place on every road, as it
// would over any file there, and the run's line and the Activity log name
// the file replaced. Files the site published there before and sends
// again replace only its own, and are not named, whatever is sent.
TEST_P(PublishedNames, AFileTheSiteHadNotPublishedThatAPageTakesThePlaceOfIsNamed)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    const PublishObserver::Ending* first = publish(false);
    ASSERT_TRUE(first) << reports.story().toStdString();
    ASSERT_EQ(first->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    placeOnTheServer(QStringLiteral("page7.html"), "the owner's own page");
    addPage(home(), 1, QStringLiteral("Seventh"))->setFileName(QStringLiteral("page7.html"));

    const QString replaced = QStringLiteral("; replaced page7.html, which this site had not published there");
    struct Case {
        const char* what;
        bool changesOnly;
        bool named;
    };
    const Case cases[] = { { "the new page sent with the changes", true, true }, { "every file sent again", false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = document.activityText();
        const PublishObserver::Ending* end = publish(c.changesOnly);
        ASSERT_TRUE(end) << reports.story().toStdString();
        ASSERT_EQ(end->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        EXPECT_EQ(readAll(served() + QStringLiteral("/page7.html")), readAll(homepage(QStringLiteral("page7.html"))));
        EXPECT_EQ(end->line.endsWith(replaced), c.named) << end->line.toStdString();
        EXPECT_EQ(end->line.contains(QStringLiteral("replaced")), c.named) << end->line.toStdString();
        EXPECT_EQ(document.activityText().mid(before.size()).contains(replaced), c.named) << document.activityText().mid(before.size()).toStdString();
    }
}
