// A record of the last publication is used only while the destination
// shows the mark that publication left there. On every road, a site made
// from the shipped starter, with a note of the user's own among its files,
// is built and published; then the destination changes by another road
// than the record's: the same server spelled another way, a copy of the
// site folder publishing there, an older site folder restored from a
// backup, an earlier release's record, a key others could read. Each time
// the next publication sends what the destination needs, and never removes
// a file it was not told of.
#include "platform/FileHelpers.h"
#include "publish/RecordSeal.h"
#include "publish/XmlD.h"

#include "support/DestinationRoads.h"
#include "support/SiteBuildRun.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

const QByteArray NoteBefore = "The note: 10.00 EUR";
const QByteArray NoteAfter = "The note: 12.50 EUR";

class StaleRecords : public DestinationRoadTest {
protected:
    void TearDown() override
    {
        reopened.reset();
        others.clear();
        DestinationRoadTest::TearDown();
    }

    // The note among the user's own files of the site in the folder.
    static void writeNote(const QString& site, const QByteArray& text) { writeAll(site + QStringLiteral("/files/note.txt"), text); }

    // Another document on a site folder, opened as the program opens it.
    MyDocument& open(const QString& path)
    {
        others.push_back(std::make_unique<MyDocument>());
        EXPECT_TRUE(others.back()->readFromFile(path)) << others.back()->lastError().toStdString();
        return *others.back();
    }

    // The site publishes its note (10.00), then the destination gets 12.50
    // by another road (`meanwhile`, given the site's document), and the
    // site it hands back, holding 10.00 again, publishes only the changes.
    // Its record says the destination holds 10.00, but the mark there is
    // another publication's: every file goes again, and the note says
    // 10.00.
    void expectEveryFileSentAgainAfter(const std::function<void(MyDocument*&, SitePublishing*&)>& meanwhile)
    {
        if (!startRoad())
            GTEST_SKIP() << why.toStdString();
        writeNote(folder, NoteBefore);
        const PublishObserver::Ending* first = publish(false);
        ASSERT_TRUE(first) << reports.story().toStdString();
        ASSERT_EQ(first->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        ASSERT_EQ(readAll(served() + QStringLiteral("/note.txt")), NoteBefore);
        ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("published"))) << document.lastError().toStdString();

        MyDocument* site = &document;
        SitePublishing* sent = &publishing;
        meanwhile(site, sent);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(readAll(served() + QStringLiteral("/note.txt")), NoteAfter);

        const PublishObserver::Ending* last = sent->publish(true);
        ASSERT_TRUE(last) << sent->reports.story().toStdString();
        EXPECT_EQ(last->outcome, PublishObserver::Outcome::Published) << sent->reports.story().toStdString();
        EXPECT_EQ(readAll(served() + QStringLiteral("/note.txt")), NoteBefore);
        const QString built = site->fileName() + QStringLiteral("/homepage");
        EXPECT_TRUE(last->line.startsWith(QStringLiteral("Published ") + QString::number(filesBelow(built).size()) + QStringLiteral(" files")))
            << last->line.toStdString();
        EXPECT_TRUE(sent->reports.activity.join(QLatin1Char('\n')).contains(QStringLiteral("every file is sent and none is removed")))
            << sent->reports.story().toStdString();
        EXPECT_EQ(filesBelow(served()), withMark(filesBelow(built)));
        EXPECT_TRUE(sameFiles(built, served()));

        // Now the destination shows the record's mark again: only changes go.
        const PublishObserver::Ending* again = sent->publish(true);
        ASSERT_TRUE(again) << sent->reports.story().toStdString();
        EXPECT_EQ(again->line, QStringLiteral("Nothing changed since the last publication")) << sent->reports.story().toStdString();
    }

    std::vector<std::unique_ptr<MyDocument>> others;
    std::unique_ptr<SitePublishing> reopened;
};

} // namespace

LQ_NEEDS(StaleRecords, SendsEveryFileAgainAfterTheSameServerSpelledAnotherWayPublishedThere, Can::HostName, Can::AnotherSpellingUnasked);
TEST_P(StaleRecords, SendsEveryFileAgainAfterTheSameServerSpelledAnotherWayPublishedThere)
{
    expectEveryFileSentAgainAfter([&](MyDocument*&, SitePublishing*&) {
        // "LOCALHOST" is the same server; there the note becomes 12.50.
        destine(document, QStringLiteral("LOCALHOST"));
        writeNote(folder, NoteAfter);
        ASSERT_EQ(publish(true)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        destine(document);
        writeNote(folder, NoteBefore);
    });
}

TEST_P(StaleRecords, SendsEveryFileAgainAfterACopyOfTheSitePublishedThere)
{
    expectEveryFileSentAgainAfter([&](MyDocument*&, SitePublishing*&) {
        // The site folder copied (to another computer, a synced folder):
        // the copy publishes 12.50 to the same destination.
        const QString copy = work.filePath(QStringLiteral("Copy.lqxl"));
        ASSERT_TRUE(lq::copyItem(folder, copy));
        MyDocument& other = open(copy);
        destine(other);
        writeNote(copy, NoteAfter);
        SitePublishing otherPublishing(other);
        ASSERT_EQ(otherPublishing.publish(true)->outcome, PublishObserver::Outcome::Published) << otherPublishing.reports.story().toStdString();
    });
}

TEST_P(StaleRecords, SendsEveryFileAgainFromASiteFolderRestoredFromABackup)
{
    expectEveryFileSentAgainAfter([&](MyDocument*& site, SitePublishing*& sent) {
        // A backup of the site folder; the site publishes 12.50, then the
        // backup is put back in its place and opened.
        const QString backup = work.filePath(QStringLiteral("Backup.lqxl"));
        ASSERT_TRUE(lq::copyItem(folder, backup));
        writeNote(folder, NoteAfter);
        ASSERT_EQ(publish(true)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
        const QString moved = work.filePath(QStringLiteral("Replaced.lqxl"));
        ASSERT_TRUE(QDir().rename(folder, moved));
        ASSERT_TRUE(lq::copyItem(backup, folder));
        site = &open(folder);
        destine(*site);
        reopened = std::make_unique<SitePublishing>(*site);
        sent = reopened.get();
    });
}

// A site never published anywhere, with the one record an earlier release
// kept ("lastbom.xmlbase", here naming every file the site makes, as a
// planted one would). Opened by this release, the site counts as published,
// but no destination shows a mark of that record: the first publication of
// the changes sends every file to the empty destination.
TEST_P(StaleRecords, AnEarlierReleasesRecordSendsEveryFile)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    {
        SiteBuildRun build(document);
        ASSERT_TRUE(build.wait()) << build.why.toStdString();
    }
    const std::shared_ptr<XmlD> made = document.createXmlD(QString());
    ASSERT_TRUE(made);
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("before"))) << document.lastError().toStdString();
    writeAll(folder + QStringLiteral("/lastbom.xmlbase"), made->createXml().toUtf8());
    const QString reopenedAt = work.filePath(QStringLiteral("Opened.lqxl"));
    ASSERT_TRUE(lq::copyItem(folder, reopenedAt));
    MyDocument& site = open(reopenedAt);
    EXPECT_TRUE(site.wasPublished());
    EXPECT_TRUE(site.activityText().contains(QStringLiteral("was kept by an earlier release"))) << site.activityText().toStdString();
    SitePublishing publishingThere(site);
    const PublishObserver::Ending* ending = publishingThere.publish(true);
    ASSERT_TRUE(ending) << publishingThere.reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << publishingThere.reports.story().toStdString();
    const QString built = reopenedAt + QStringLiteral("/homepage");
    EXPECT_EQ(filesBelow(served()), withMark(filesBelow(built)));
    EXPECT_TRUE(sameFiles(built, served()));
    EXPECT_TRUE(publishingThere.reports.activity.join(QLatin1Char('\n')).contains(QStringLiteral("was kept by an earlier release, which left no mark there")))
        << publishingThere.reports.story().toStdString();
}

// The key that seals the records is made readable by everyone: anyone could
// have sealed a record with it. It is replaced at the next publication, and
// the record sealed under it counts as another's: every file goes again.
TEST_P(StaleRecords, ARecordSealedUnderAKeyOthersCouldReadIsNoRecord)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    const QString key = lq::supportFolder() + QLatin1Char('/') + RecordSeal::keyFileName();
    const QByteArray before = readAll(key);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(key, QFile::Permissions(0x6666)));

    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    EXPECT_TRUE(ending->line.startsWith(QStringLiteral("Published ") + QString::number(filesBelow(homepage()).size()) + QStringLiteral(" files")))
        << ending->line.toStdString();
    EXPECT_TRUE(document.activityText().contains(QStringLiteral("was not made by this user's copy of the program")))
        << document.activityText().toStdString();
    EXPECT_NE(readAll(key), before);
    EXPECT_EQ(unixMode(key), 0600);
}

LQ_ON_EVERY_ROAD(StaleRecords);
