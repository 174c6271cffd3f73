// The one run of a publication's steps, whatever stops it: at each step (the
// mark read, the record of the new id stored, the mark written, each file's
// transfer or removal started and made, the end), a kill, Cancel, a server's
// refusal and a failure each leave a record the destination's mark
// confirms, that claims no bytes the destination does not hold and forgets
// no file the run may have put there; the next run then leaves the
// destination holding the site exactly (what the site dropped removed,
// the rest sent), and an owner's file at a name the stopped run may have
// written is left. Played by a road of the test's own (ScriptedRoad),
// through the run's real interface, with the site folder's real records.
#include "publish/PublicationRun.h"

#include "support/OtherHome.h"
#include "support/ScriptedRoad.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Step = ScriptedRoad::Step;
using Stop = ScriptedRoad::Stop;

const PublishDestination ScriptedPlace = PublishDestination::named(QStringLiteral("3|0|tester@127.0.0.1:2121|site"));

const char* nameOf(Step step)
{
    switch (step) {
    case Step::MarkRead: return "mark read";
    case Step::RecordBefore: return "record before the changes";
    case Step::MarkWritten: return "mark written";
    case Step::Started: return "started";
    case Step::Arrived: return "made";
    case Step::End: return "end";
    }
    return "";
}

const char* nameOf(Stop stop)
{
    switch (stop) {
    case Stop::None: return "none";
    case Stop::Kill: return "kill";
    case Stop::Cancel: return "Cancel";
    case Stop::Refusal: return "refusal";
    case Stop::Failure: return "failure";
    }
    return "";
}

class PublicationRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("Site.lqxl"))));
        folder = lq::ConfinedFolder::open(work.filePath(QStringLiteral("Site.lqxl")));
        ASSERT_TRUE(folder);
        document = std::make_unique<RecordsDocument>(folder);
    }

    // The site as built: its files' digest tree.
    static std::shared_ptr<XmlD> treeOf(const QMap<QString, QByteArray>& site)
    {
        auto tree = XmlD::create();
        for (auto it = site.cbegin(); it != site.cend(); ++it)
            tree->addFileMd5(it.key(), ScriptedRoad::digestOf(it.value()));
        return tree;
    }

    // One run of the site's changes ("Only the changes"), as the publisher
    // makes them from the record, stopped where the script says.
    ScriptedRoad& runOf(const QMap<QString, QByteArray>& site, Step step = Step::End, int count = 0, Stop stop = Stop::None)
    {
        built = site;
        ChangeSet changes;
        changes.current = treeOf(site);
        changes.lastPublished = document->lastXmlD(ScriptedPlace.identity(), nullptr, &changes.lastMark);
        changes.made = XmlBom::createWithSourceDest(changes.current.get(), changes.lastPublished.get());
        changes.bom = changes.made.get();
        road = std::make_unique<ScriptedRoad>(run, destination, built);
        road->stopAt(step, count, stop);
        PublicationRun::Records records;
        records.document = document.get();
        records.destination = ScriptedPlace;
        records.shown = QStringLiteral("the destination");
        records.teller = road.get();
        run.begin(*road, changes, records);
        return *road;
    }

    // Why the stored record is not true of the destination ("" when it is):
    // the destination's mark confirms it, every digest it holds is of the
    // bytes there, and every file the site's runs may have put there is on it.
    QString untrueRecord(const QStringList& owners) const
    {
        QString mark;
        const std::shared_ptr<XmlD> record = document->lastXmlD(ScriptedPlace.identity(), nullptr, &mark);
        if (!record)
            return QStringLiteral("no record");
        const PublicationMark::Reading reading = destination.mark ? PublicationMark::read(*destination.mark) : PublicationMark::Reading();
        if (!PublicationMark::confirms(mark, reading))
            return QStringLiteral("the mark does not confirm the record");
        QString why;
        record->forEachEntry([&](const DigestEntry& entry) {
            if (!entry.file || entry.file->contentUnknown())
                return;
            const auto there = destination.files.constFind(entry.path);
            if (there == destination.files.cend() || ScriptedRoad::digestOf(*there) != entry.file->md5())
                why += QStringLiteral(" claims ") + entry.path;
        });
        for (auto it = destination.files.cbegin(); it != destination.files.cend(); ++it)
            if (!owners.contains(it.key()) && !record->fileAt(it.key()))
                why += QStringLiteral(" forgets ") + it.key();
        return why;
    }

    OtherHome home;
    QTemporaryDir work;
    std::shared_ptr<lq::ConfinedFolder> folder;
    std::unique_ptr<RecordsDocument> document;
    PublicationRun run;
    ScriptedDestination destination;
    QMap<QString, QByteArray> built;
    std::unique_ptr<ScriptedRoad> road;
};

const QMap<QString, QByteArray> FirstSite {
    { QStringLiteral("index.html"), "the home page" },
    { QStringLiteral("kept.html"), "a page kept" },
    { QStringLiteral("changed.html"), "a page, first version" },
    { QStringLiteral("dropped.html"), "a page dropped" },
};
// The site the stopped run publishes: a page changed, one dropped, two new.
const QMap<QString, QByteArray> SecondSite {
    { QStringLiteral("index.html"), "the home page" },
    { QStringLiteral("kept.html"), "a page kept" },
    { QStringLiteral("changed.html"), "a page, second version" },
    { QStringLiteral("new1.html"), "a new page" },
    { QStringLiteral("new2.html"), "another new page" },
};
// The site of the next run: a new page and a page kept dropped.
const QMap<QString, QByteArray> ThirdSite {
    { QStringLiteral("index.html"), "the home page" },
    { QStringLiteral("changed.html"), "a page, second version" },
    { QStringLiteral("new2.html"), "another new page" },
};

} // namespace

// Each step of a run, each way to stop it there: what is stored is true of
// the destination, and the next run leaves it holding the site exactly.
TEST_F(PublicationRunTest, WhateverStopsTheRunTheNextOneLeavesTheDestinationHoldingTheSite)
{
    // The files in the order the run takes them: the removal, then the sends.
    const struct {
        Step step;
        int count;
    } steps[] = { { Step::MarkRead, 1 }, { Step::RecordBefore, 1 }, { Step::MarkWritten, 1 }, { Step::Started, 1 }, { Step::Arrived, 1 },
        { Step::Started, 2 }, { Step::Arrived, 2 }, { Step::Started, 3 }, { Step::Arrived, 3 }, { Step::Started, 4 }, { Step::Arrived, 4 },
        { Step::End, 1 } };
    const QStringList owners { QStringLiteral("owner.txt") };
    for (const auto& at : steps) {
        for (const Stop stop : { Stop::Kill, Stop::Cancel, Stop::Refusal, Stop::Failure }) {
            SCOPED_TRACE(std::string(nameOf(at.step)) + " " + std::to_string(at.count) + ", " + nameOf(stop));
            // Published whole once, and the owner's own file beside it.
            ASSERT_TRUE(QDir(work.filePath(QStringLiteral("Site.lqxl/lastboms"))).removeRecursively());
            destination = ScriptedDestination();
            runOf(FirstSite);
            ASSERT_TRUE(road->ended());
            ASSERT_EQ(destination.files, FirstSite);
            destination.files.insert(QStringLiteral("owner.txt"), "the owner's own");

            // The run stopped there.
            runOf(SecondSite, at.step, at.count, stop);
            ASSERT_TRUE(road->stopped());
            // Every stop but a kill ends the run (a refused file's run goes on to its end).
            EXPECT_EQ(road->ended(), stop != Stop::Kill);
            EXPECT_EQ(untrueRecord(owners), QString());
            // A kill tells nothing more: the run is gone with the program.
            if (stop == Stop::Kill)
                EXPECT_FALSE(run.isRunning());

            // The next run, of the site as it is then.
            runOf(ThirdSite);
            ASSERT_TRUE(road->ended());
            EXPECT_EQ(road->end().how, PublicationRun::How::Through);
            QMap<QString, QByteArray> expected = ThirdSite;
            expected.insert(QStringLiteral("owner.txt"), "the owner's own");
            EXPECT_EQ(destination.files, expected);
            EXPECT_TRUE(run.leftThere().isEmpty()) << run.leftThere().join(QLatin1Char(' ')).toStdString();
            // Its record is the site, every file with its digest.
            const std::shared_ptr<XmlD> record = document->lastXmlD(ScriptedPlace.identity());
            ASSERT_TRUE(record);
            EXPECT_EQ(record->filePaths().size(), ThirdSite.size());
            for (auto it = ThirdSite.cbegin(); it != ThirdSite.cend(); ++it) {
                const XmlF* held = record->fileAt(it.key());
                ASSERT_TRUE(held) << it.key().toStdString();
                EXPECT_EQ(held->md5(), ScriptedRoad::digestOf(it.value())) << it.key().toStdString();
            }
            EXPECT_EQ(untrueRecord(owners), QString());
        }
    }
}

// A run killed after a new page arrived and before its record said so: the
// page is on the record on proof of the bytes sent. The owner then puts a
// file of their own at that name (of the same size, or another) and the
// site drops the page: the next run leaves the owner's file and says so,
// and forgets the name; the page the run did put there goes.
TEST_F(PublicationRunTest, AFileHeldOnProofGoesOnlyWhereTheDestinationShowsTheBytesSent)
{
    for (const QByteArray& owners : { QByteArray("owner's pg"), QByteArray("the owner's own page, longer") }) {
        SCOPED_TRACE(owners.toStdString());
        ASSERT_TRUE(QDir(work.filePath(QStringLiteral("Site.lqxl/lastboms"))).removeRecursively());
        destination = ScriptedDestination();
        runOf(FirstSite);
        ASSERT_TRUE(road->ended());
        ASSERT_EQ(QByteArray("a new page").size(), QByteArray("owner's pg").size());

        // Killed once both new pages arrived, before the end's record.
        runOf(SecondSite, Step::End, 1, Stop::Kill);
        ASSERT_TRUE(road->stopped());
        const std::shared_ptr<XmlD> killed = document->lastXmlD(ScriptedPlace.identity());
        ASSERT_TRUE(killed);
        for (const char* page : { "new1.html", "new2.html" }) {
            const XmlF* held = killed->fileAt(QString::fromLatin1(page));
            ASSERT_TRUE(held) << page;
            EXPECT_TRUE(held->heldOnProof() || held->md5() == ScriptedRoad::digestOf(SecondSite.value(QString::fromLatin1(page)))) << page;
        }
        destination.files.insert(QStringLiteral("new1.html"), owners);

        QMap<QString, QByteArray> dropped = SecondSite;
        dropped.remove(QStringLiteral("new1.html"));
        dropped.remove(QStringLiteral("new2.html"));
        runOf(dropped);
        ASSERT_TRUE(road->ended());
        EXPECT_EQ(road->end().how, PublicationRun::How::Through);
        EXPECT_EQ(destination.files.value(QStringLiteral("new1.html")), owners);
        EXPECT_FALSE(destination.files.contains(QStringLiteral("new2.html")));
        EXPECT_EQ(run.leftThere(), QStringList { QStringLiteral("new1.html") });
        const std::shared_ptr<XmlD> record = document->lastXmlD(ScriptedPlace.identity());
        ASSERT_TRUE(record);
        EXPECT_FALSE(record->fileAt(QStringLiteral("new1.html")));
        // And the run after leaves it alone for good.
        runOf(dropped);
        ASSERT_TRUE(road->ended());
        EXPECT_EQ(destination.files.value(QStringLiteral("new1.html")), owners);
    }
}

// A file held on proof whose bytes the destination could not give back is
// neither the run's nor someone else's: it stays there and on the record,
// on proof, the run is not taken as whole, and the next run that reads
// its bytes removes it.
TEST_F(PublicationRunTest, AFileHeldOnProofThatCouldNotBeReadBackStaysOnRecordUntilItIs)
{
    runOf(FirstSite);
    ASSERT_TRUE(road->ended());
    runOf(SecondSite, Step::End, 1, Stop::Kill);
    ASSERT_TRUE(road->stopped());
    ASSERT_TRUE(destination.files.contains(QStringLiteral("new1.html")));
    destination.unreadable.insert(QStringLiteral("new1.html"));

    QMap<QString, QByteArray> dropped = SecondSite;
    dropped.remove(QStringLiteral("new1.html"));
    runOf(dropped);
    ASSERT_TRUE(road->ended());
    EXPECT_FALSE(road->end().whole);
    EXPECT_TRUE(destination.files.contains(QStringLiteral("new1.html")));
    EXPECT_EQ(run.leftThere(), QStringList());
    ASSERT_EQ(run.failures().size(), 1);
    EXPECT_EQ(run.failures().first().path, QStringLiteral("new1.html"));
    EXPECT_TRUE(run.failures().first().why.contains(QStringLiteral("could not be read back"))) << run.failures().first().why.toStdString();
    std::shared_ptr<XmlD> record = document->lastXmlD(ScriptedPlace.identity());
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->fileAt(QStringLiteral("new1.html")));
    EXPECT_TRUE(record->fileAt(QStringLiteral("new1.html"))->heldOnProof());

    destination.unreadable.clear();
    runOf(dropped);
    ASSERT_TRUE(road->ended());
    EXPECT_TRUE(road->end().whole);
    EXPECT_FALSE(destination.files.contains(QStringLiteral("new1.html")));
    record = document->lastXmlD(ScriptedPlace.identity());
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->fileAt(QStringLiteral("new1.html")));
}

// What arrived is on the record on disk soon after it arrived: a run
// killed after many files arrived, before its end, resends few of them.
TEST_F(PublicationRunTest, WhatArrivedIsStoredAsTheRunGoesOn)
{
    QMap<QString, QByteArray> many = FirstSite;
    for (int i = 0; i < 3 * PublicationRun::filesPerStore + 5; ++i)
        many.insert(QStringLiteral("data/file%1.txt").arg(i, 3, 10, QLatin1Char('0')), QByteArray("file ") + QByteArray::number(i));
    runOf(many, Step::End, 1, Stop::Kill);
    ASSERT_TRUE(road->stopped());
    const std::shared_ptr<XmlD> killed = document->lastXmlD(ScriptedPlace.identity());
    ASSERT_TRUE(killed);
    int confirmed = 0;
    killed->forEachEntry([&](const DigestEntry& entry) { confirmed += entry.file && !entry.file->contentUnknown() ? 1 : 0; });
    // All but the last few, arrived since the last record was stored.
    EXPECT_GT(confirmed, many.size() - PublicationRun::filesPerStore);
    EXPECT_EQ(untrueRecord({}), QString());
}
