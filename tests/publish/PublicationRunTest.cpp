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
#include "support/Printers.h"
#include "support/ScriptedRoad.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <iostream>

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

const QMap<QString, QByteArray> HomeAlone { { QStringLiteral("index.html"), "the home page" } };
const QMap<QString, QByteArray> NotesAsAFile { { QStringLiteral("index.html"), "the home page" }, { QStringLiteral("notes"), "our notes" } };
const QMap<QString, QByteArray> NotesAsAFolder { { QStringLiteral("index.html"), "the home page" }, { QStringLiteral("notes/a.html"), "a page of notes" } };

// How a site comes to the destination before the run the test stops: its
// runs in turn, each killed at a step (its changes may be on their way or
// made, the record of them not stored), and files the destination's owner
// puts there of their own.
struct Story {
    const char* what;
    // Published whole, then the owner's files put beside it.
    QMap<QString, QByteArray> first;
    QMap<QString, QByteArray> owners;
    // Runs killed at a step, in turn.
    struct Killed {
        QMap<QString, QByteArray> site;
        Step at;
    };
    QList<Killed> killed;
    // The run stopped at each step by each way, then the next run, twice.
    QMap<QString, QByteArray> stopped;
    QMap<QString, QByteArray> next;
    // What the destination holds after the next run: the next site, unless
    // an owner's file stands in the way of one of its files.
    QMap<QString, QByteArray> after;
    // The owner's files the runs leave there, and say so.
    QStringList left;
};

const Story Stories[] = {
    { "a page changed, one dropped, two new", FirstSite, { { QStringLiteral("owner.txt"), "the owner's own" } }, {}, SecondSite, ThirdSite, {}, {} },
    // A file the site sends may be there when the site makes its name a
    // folder (and the other way round): it is removed where it is the one
    // sent, else left and said.
    { "a folder where the site's file on proof was", HomeAlone, {}, { { NotesAsAFile, Step::End } }, NotesAsAFolder, NotesAsAFolder, {}, {} },
    { "a folder where an owner's file is on proof", HomeAlone, { { QStringLiteral("notes"), "the owner's notes" } },
        { { NotesAsAFile, Step::Started } }, NotesAsAFolder, NotesAsAFolder,
        { { QStringLiteral("index.html"), "the home page" }, { QStringLiteral("notes"), "the owner's notes" } }, { QStringLiteral("notes") } },
    { "a folder where the site's file on proof was, twice stopped", HomeAlone, {},
        { { NotesAsAFile, Step::End }, { NotesAsAFolder, Step::Started } }, NotesAsAFolder, NotesAsAFolder, {}, {} },
    { "a folder where an owner's file is on proof, twice stopped", HomeAlone, { { QStringLiteral("notes"), "the owner's notes" } },
        { { NotesAsAFile, Step::Started }, { NotesAsAFolder, Step::Started } }, NotesAsAFolder, NotesAsAFolder,
        { { QStringLiteral("index.html"), "the home page" }, { QStringLiteral("notes"), "the owner's notes" } }, { QStringLiteral("notes") } },
    { "a file where the site's folder on proof was", HomeAlone, {}, { { NotesAsAFolder, Step::End } }, NotesAsAFile, NotesAsAFile, {}, {} },
    { "a file where an owner's folder is on proof", HomeAlone, { { QStringLiteral("notes/a.html"), "the owner's page" } },
        { { NotesAsAFolder, Step::Started } }, NotesAsAFile, NotesAsAFile,
        { { QStringLiteral("index.html"), "the home page" }, { QStringLiteral("notes/a.html"), "the owner's page" } },
        { QStringLiteral("notes/a.html") } },
    { "a file where the site's folder on proof was, then a folder again", HomeAlone, {},
        { { NotesAsAFolder, Step::End }, { NotesAsAFile, Step::Started } }, NotesAsAFolder, HomeAlone, {}, {} },
};

} // namespace

// Each step of a run, each way to stop it there: what is stored is true of
// the destination, and the next run leaves it holding the site exactly,
// but for an owner's file, which stays, is said once and leaves the record.
TEST_F(PublicationRunTest, WhateverStopsTheRunTheNextOneLeavesTheDestinationHoldingTheSite)
{
    for (const Story& story : Stories) {
        SCOPED_TRACE(story.what);
        QStringList owners = story.owners.keys();
        const auto setUpTheStory = [&] {
            ASSERT_TRUE(QDir(work.filePath(QStringLiteral("Site.lqxl/lastboms"))).removeRecursively());
            destination = ScriptedDestination();
            runOf(story.first);
            ASSERT_TRUE(road->ended());
            ASSERT_EQ(destination.files, story.first);
            for (auto it = story.owners.cbegin(); it != story.owners.cend(); ++it)
                destination.files.insert(it.key(), it.value());
            for (const Story::Killed& killed : story.killed) {
                runOf(killed.site, killed.at, 1, Stop::Kill);
                ASSERT_TRUE(road->stopped());
                ASSERT_EQ(untrueRecord(owners), QString());
            }
        };
        // The steps the run comes to, each way to stop it there.
        setUpTheStory();
        runOf(story.stopped);
        ASSERT_TRUE(road->ended());
        QList<std::pair<Step, int>> steps { { Step::MarkRead, 1 }, { Step::RecordBefore, 1 }, { Step::MarkWritten, 1 } };
        for (const Step step : { Step::Started, Step::Arrived })
            for (int count = 1; count <= road->passed(step); ++count)
                steps.append({ step, count });
        steps.append({ Step::End, 1 });
        for (const auto& [step, count] : steps) {
            for (const Stop stop : { Stop::Kill, Stop::Cancel, Stop::Refusal, Stop::Failure }) {
                SCOPED_TRACE(std::string(nameOf(step)) + " " + std::to_string(count) + ", " + nameOf(stop));
                setUpTheStory();
                if (HasFatalFailure())
                    return;

                // The run stopped there.
                runOf(story.stopped, step, count, stop);
                ASSERT_TRUE(road->stopped());
                // Every stop but a kill ends the run (a refused file's run goes on to its end).
                EXPECT_EQ(road->ended(), stop != Stop::Kill);
                EXPECT_EQ(untrueRecord(owners), QString());
                // A kill tells nothing more: the run is gone with the program.
                if (stop == Stop::Kill)
                    EXPECT_FALSE(run.isRunning());
                QStringList left = run.leftThere();

                // The next run, of the site as it is then.
                runOf(story.next);
                ASSERT_TRUE(road->ended());
                EXPECT_EQ(road->end().how, PublicationRun::How::Through);
                left += run.leftThere();
                QMap<QString, QByteArray> expected = story.after.isEmpty() ? story.next : story.after;
                for (auto it = story.owners.cbegin(); it != story.owners.cend(); ++it)
                    if (!story.left.contains(it.key()) && story.after.isEmpty())
                        expected.insert(it.key(), it.value());
                EXPECT_EQ(destination.files, expected);
                // Each owner's file in the way is said to be left, by the
                // stopped run or the next, and by no later run.
                left.removeDuplicates();
                EXPECT_EQ(left, story.left);
                EXPECT_EQ(untrueRecord(owners), QString());
                const std::shared_ptr<XmlD> record = document->lastXmlD(ScriptedPlace.identity());
                ASSERT_TRUE(record);
                for (const QString& owners : story.left)
                    EXPECT_FALSE(record->fileAt(owners)) << owners.toStdString();
                runOf(story.next);
                ASSERT_TRUE(road->ended());
                EXPECT_EQ(run.leftThere(), QStringList());
                EXPECT_EQ(destination.files, expected);
                if (!story.left.isEmpty())
                    continue;
                // Its record is the site, every file with its digest.
                const std::shared_ptr<XmlD> whole = document->lastXmlD(ScriptedPlace.identity());
                ASSERT_TRUE(whole);
                EXPECT_EQ(whole->filePaths().size(), story.next.size());
                for (auto it = story.next.cbegin(); it != story.next.cend(); ++it) {
                    const XmlF* held = whole->fileAt(it.key());
                    ASSERT_TRUE(held) << it.key().toStdString();
                    EXPECT_EQ(held->md5(), ScriptedRoad::digestOf(it.value())) << it.key().toStdString();
                }
                EXPECT_EQ(untrueRecord(owners), QString());
            }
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

namespace {

// A way a run is stopped, and whether the bytes it sends to a file may be
// at the file's name afterwards, as far as anything the program keeps can
// tell: they are not where it never began the file's change, or where the
// destination showed the change was not made.
struct Stopping {
    Step step;
    Stop stop;
    bool mayLeaveTheBytes;
};

std::string nameOf(const Stopping& way)
{
    return std::string(nameOf(way.stop)) + " at " + nameOf(way.step);
}

} // namespace

// A file's first bytes arrive and that run is killed before its record says
// so; the site's file then changes before each of many runs, and each run
// is stopped (killed, cancelled, failed, refused, at every step). After
// each, the record holds the file on proof of exactly the bytes a stopped
// run may have left at its name, however many; once the site drops it,
// the next run removes it, whichever of them the destination holds.
TEST_F(PublicationRunTest, EveryProofOfBytesAStoppedRunMayHaveLeftIsKept)
{
    const QString five = QStringLiteral("five.bin");
    const auto siteWith = [&](int version) {
        QMap<QString, QByteArray> site = HomeAlone;
        site.insert(five, "the bytes of version " + QByteArray::number(version) + QByteArray(version % 7, '.'));
        return site;
    };
    const auto digestOf = [&](int version) { return ScriptedRoad::digestOf(siteWith(version).value(five)); };
    // None of these leaves the run's bytes at the name: the destination
    // keeps the first bytes. Where the file's change began, nothing the
    // program keeps says it did not.
    const QList<Stopping> neverAtTheName { { Step::Started, Stop::Kill, true }, { Step::Started, Stop::Cancel, true },
        { Step::Started, Stop::Failure, true }, { Step::MarkWritten, Stop::Kill, false }, { Step::Started, Stop::Cancel, true } };
    // Every step and every stop, those that leave the bytes at the name first.
    const QList<Stopping> everyWay { { Step::Arrived, Stop::Kill, true }, { Step::Arrived, Stop::Cancel, true },
        { Step::MarkWritten, Stop::Kill, false }, { Step::Started, Stop::Cancel, true }, { Step::MarkWritten, Stop::Cancel, false },
        { Step::Started, Stop::Failure, true }, { Step::Started, Stop::Refusal, false }, { Step::MarkRead, Stop::Kill, false },
        { Step::Started, Stop::Kill, true }, { Step::RecordBefore, Stop::Kill, false } };
    const struct {
        const char* what;
        int stops;
        QList<Stopping> ways;
    } rows[] = {
        { "five stops, none of them at the name", 5, neverAtTheName },
        { "a hundred stops of every way, in turn", 100, everyWay },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(QDir(work.filePath(QStringLiteral("Site.lqxl/lastboms"))).removeRecursively());
        destination = ScriptedDestination();
        runOf(HomeAlone);
        ASSERT_TRUE(road->ended());
        // The first bytes arrive; the run is killed before its last record.
        runOf(siteWith(0), Step::End, 1, Stop::Kill);
        ASSERT_TRUE(road->stopped());
        ASSERT_EQ(destination.files.value(five), siteWith(0).value(five));

        QStringList mayBeThere { digestOf(0) };
        qsizetype mostProofs = 0;
        qint64 largestRecord = 0;
        for (int version = 1; version <= row.stops; ++version) {
            const Stopping& way = row.ways[(version - 1) % row.ways.size()];
            SCOPED_TRACE("stop " + std::to_string(version) + ", " + nameOf(way));
            runOf(siteWith(version), way.step, 1, way.stop);
            ASSERT_TRUE(road->stopped());
            if (way.mayLeaveTheBytes)
                mayBeThere.append(digestOf(version));
            EXPECT_EQ(untrueRecord({}), QString());
            const std::shared_ptr<XmlD> record = document->lastXmlD(ScriptedPlace.identity());
            ASSERT_TRUE(record);
            const XmlF* held = record->fileAt(five);
            ASSERT_TRUE(held);
            QStringList proven;
            for (const FileProof& proof : held->proofs())
                proven.append(proof.md5);
            EXPECT_EQ(proven, mayBeThere);
            mostProofs = std::max(mostProofs, held->proofs().size());
            for (const QString& name : QDir(work.filePath(QStringLiteral("Site.lqxl/lastboms"))).entryList(QDir::Files))
                largestRecord = std::max(largestRecord, QFileInfo(work.filePath(QStringLiteral("Site.lqxl/lastboms/") + name)).size());
        }
        std::cout << row.what << ": the file held on at most " << mostProofs << " proofs; the largest record stored was " << largestRecord
                  << " bytes" << std::endl;

        // The site drops the file: it goes, whichever bytes it holds.
        runOf(HomeAlone);
        ASSERT_TRUE(road->ended());
        EXPECT_EQ(road->end().how, PublicationRun::How::Through);
        EXPECT_EQ(run.leftThere(), QStringList());
        EXPECT_EQ(destination.files, HomeAlone);
        runOf(HomeAlone);
        ASSERT_TRUE(road->ended());
        EXPECT_EQ(destination.files, HomeAlone);
        EXPECT_EQ(untrueRecord({}), QString());
    }
}

// What arrived is on the record on disk soon after it arrived: a run
// killed after many files arrived, before its end, resends few of them.
// The files a road begins are held on it ahead of the road with what
// arrived, so the record is written about once for every
// `filesPerStore` files, not once more for those begun.
TEST_F(PublicationRunTest, WhatArrivedIsStoredAsTheRunGoesOn)
{
    QMap<QString, QByteArray> many = FirstSite;
    for (int i = 0; i < 3 * PublicationRun::filesPerStore + 5; ++i)
        many.insert(QStringLiteral("data/file%1.txt").arg(i, 3, 10, QLatin1Char('0')), QByteArray("file ") + QByteArray::number(i));
    runOf(many);
    ASSERT_TRUE(road->ended());
    // The record before the changes, the first files held ahead, what
    // arrived every `filesPerStore` files, and the end.
    EXPECT_LE(document->stores, 3 + many.size() / PublicationRun::filesPerStore);
    ASSERT_TRUE(QDir(work.filePath(QStringLiteral("Site.lqxl/lastboms"))).removeRecursively());
    destination = ScriptedDestination();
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
