// The destination's mark is written as every file is: to a temporary name
// of ours, read back and renamed over its name. So a link put under the
// mark's name is replaced, never written through; a server that never
// overwrites a file takes each publication's mark the way it takes each
// changed page; a mark the account cannot write is replaced where the
// folder lets it rename. And a file moved aside that the server will not
// put back is never deleted: the run names where its copy is, and the
// next publication puts it back first.
#include "platform/ConfinedFolder.h"
#include "publish/DestinationRecords.h"
#include "publish/PublicationMark.h"

#include "support/DestinationRoads.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class MarkWrites : public DestinationRoadTest {
protected:
    QString markFile() const { return served() + QLatin1Char('/') + PublicationMark::fileName(); }

    // The text of the site's record of temporary files left on servers.
    QString leftoverRecord() const
    {
        const std::optional<QByteArray> text
            = DestinationRecords(lq::ConfinedFolder::open(folder)).temporaries(DestinationRecords::Temporaries::Server, QString());
        return text ? QString::fromUtf8(*text) : QString();
    }

    // The files below the destination under a name of ours other than the mark.
    QStringList oursBelow() const
    {
        return filesBelow(served()).filter(QRegularExpression(QStringLiteral("(^|/)\\.lq-[0-9a-f]{16}\\.(tmp|old)$")));
    }

    // The mark holds one id, in a plain file of its own.
    void expectAPlainMark() const
    {
        const QFileInfo mark(markFile());
        EXPECT_FALSE(mark.isSymLink());
        EXPECT_TRUE(mark.isFile());
        EXPECT_EQ(readAll(markFile()).size(), 33) << readAll(markFile()).toStdString();
    }

    // The server holds the built site byte for byte, with its mark and nothing of ours besides.
    void expectTheBuiltSite() const
    {
        EXPECT_EQ(filesBelow(served()), withMark(filesBelow(homepage())));
        for (const QString& path : filesBelow(homepage()))
            EXPECT_EQ(readAll(served() + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();
    }
};

} // namespace

// Anyone who can write the destination's folder makes the mark's name a
// link to a file beside it: the publication replaces the link with a mark
// of its own, and the file it led to keeps its bytes.
TEST_P(MarkWrites, ALinkUnderTheMarksNameIsReplacedAndTheFileItLedToKeepsItsBytes)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    const QString notes = QFileInfo(served()).absolutePath() + QStringLiteral("/notes.txt");
    writeAll(notes, "the owner's notes, not the site's");
    writeAll(served() + QStringLiteral("/kept.txt"), "the owner's own file");
    ASSERT_TRUE(QFile::link(QStringLiteral("../notes.txt"), markFile()));
    ownedByTheServer(served());
    ownedByTheServer(notes);

    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(readAll(notes), "the owner's notes, not the site's");
    expectAPlainMark();

    // The mark is the publication's own now: nothing changed reads it alone.
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->line, QStringLiteral("Nothing changed since the last publication")) << reports.story().toStdString();
    EXPECT_EQ(readAll(notes), "the owner's notes, not the site's");
    EXPECT_TRUE(oursBelow().isEmpty()) << oursBelow().join(QLatin1Char(' ')).toStdString();
}

// A server that never overwrites a file (proftpd's "AllowOverwrite off":
// a STOR or a rename onto a name that holds a file refused): the second
// and third publications of a changed page arrive, the mark with them,
// and nothing of ours is left.
LQ_NEEDS(MarkWrites, AServerThatNeverOverwritesAFileTakesEveryPublicationsMarkAndPage, Can::RefuseOverwriting);
TEST_P(MarkWrites, AServerThatNeverOverwritesAFileTakesEveryPublicationsMarkAndPage)
{
    sftp.relayed = true;
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    lieAbout(QString(), QStringLiteral("nooverwrite"));
    const QString page = QStringLiteral("prices.html");
    for (const char* prices : { "<p>10.00 EUR</p>", "<p>12.50 EUR</p>", "<p>15.00 EUR, and more</p>" }) {
        SCOPED_TRACE(prices);
        writeAll(folder + QStringLiteral("/files/") + page, prices);
        const QByteArray before = readAll(markFile());
        const PublishObserver::Ending* ending = publish(true);
        ASSERT_TRUE(ending) << reports.story().toStdString();
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + page), prices);
        EXPECT_NE(readAll(markFile()), before);
        expectAPlainMark();
        expectTheBuiltSite();
        EXPECT_EQ(leftoverRecord(), QString());
    }
}

// Another account's mark, mode 0644, in a folder the account may write:
// the account cannot write the file, but the folder lets it rename, so
// the publication replaces the mark and the changed page arrives.
LQ_NEEDS(MarkWrites, AMarkTheAccountCannotWriteIsReplacedWhereTheFolderLetsItRename, Can::WriteAsAnotherAccount);
TEST_P(MarkWrites, AMarkTheAccountCannotWriteIsReplacedWhereTheFolderLetsItRename)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can leave a mark of another account";
    writeAll(folder + QStringLiteral("/files/prices.html"), "<p>10.00 EUR</p>");
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();

    // Another account's mark, which this account can read and not write.
    QFile::remove(markFile());
    writeAll(markFile(), "0123456789abcdef0123456789abcdef\n");
    ASSERT_EQ(::chown(markFile().toLocal8Bit().constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(markFile().toLocal8Bit().constData(), 0644), 0);
    ASSERT_EQ(::chmod(served().toLocal8Bit().constData(), 0775), 0);
    writeAll(folder + QStringLiteral("/files/prices.html"), "<p>12.50 EUR</p>");

    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(readAll(served() + QStringLiteral("/prices.html")), "<p>12.50 EUR</p>");
    EXPECT_NE(readAll(markFile()), "0123456789abcdef0123456789abcdef\n");
    expectAPlainMark();
    expectTheBuiltSite();
}

// A server that refuses every rename onto one name (proftpd's
// PathDenyFilter checks the new name only): the old page goes aside, the
// new one cannot take its name, and neither can the old one go back. Its
// copy is never deleted, by this run or the next; the run says where it
// is; once the server lets it, the next publication puts it back first
// and sends the page.
LQ_NEEDS(MarkWrites, ARenameRefusedOntoOneNameNeverDeletesThePagesLastCopy, Can::RenameIntoPlace, Can::RefuseARename);
TEST_P(MarkWrites, ARenameRefusedOntoOneNameNeverDeletesThePagesLastCopy)
{
    sftp.relayed = true;
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    const QString page = QStringLiteral("prices.html");
    writeAll(folder + QStringLiteral("/files/") + page, "<p>10.00 EUR</p>");
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();

    writeAll(folder + QStringLiteral("/files/") + page, "<p>12.50 EUR</p>");
    lieAbout(page, QStringLiteral("refuseonto"));
    QStringList copies;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const PublishObserver::Ending* ending = publish(true);
        ASSERT_TRUE(ending) << reports.story().toStdString();
        EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
        // The old page is kept under a name of ours, and the run says where.
        copies = oursBelow().filter(QRegularExpression(QStringLiteral("\\.old$")));
        ASSERT_EQ(copies.size(), 1) << filesBelow(served()).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(readAll(served() + QLatin1Char('/') + copies.first()), "<p>10.00 EUR</p>");
        const QString says = QStringLiteral("The server would not put \"prices.html\" back under its name: its copy is kept on the server as \"")
            + copies.first() + QStringLiteral("\", and the next publication puts it back first.");
        ASSERT_FALSE(ending->failures.isEmpty()) << ending->detail.toStdString();
        EXPECT_TRUE(std::all_of(ending->failures.cbegin(), ending->failures.cend(), [&](const FileFailure& failure) { return failure.path == page; }))
            << ending->detail.toStdString();
        EXPECT_TRUE(std::any_of(ending->failures.cbegin(), ending->failures.cend(), [&](const FileFailure& failure) { return failure.why == says; }))
            << ending->detail.toStdString();
        EXPECT_TRUE(ending->detail.contains(copies.first())) << ending->detail.toStdString();
    }

    // The server lets the name be taken again: the copy goes back first,
    // then the new page takes its place, and nothing of ours is left.
    lieAbout(QString(), QString());
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + page), "<p>12.50 EUR</p>");
    expectTheBuiltSite();
    EXPECT_EQ(leftoverRecord(), QString());
}

// The same refusal, then the page leaves the site: the record still
// names the page (its new version may or may not be there), so once the
// copy went back the page goes, and nothing of ours is left.
LQ_NEEDS(MarkWrites, APageWhoseRenameWasRefusedThenDroppedLeavesTheDestination, Can::RenameIntoPlace, Can::RefuseARename);
TEST_P(MarkWrites, APageWhoseRenameWasRefusedThenDroppedLeavesTheDestination)
{
    sftp.relayed = true;
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    const QString page = QStringLiteral("prices.html");
    writeAll(folder + QStringLiteral("/files/") + page, "<p>10.00 EUR</p>");
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();

    writeAll(folder + QStringLiteral("/files/") + page, "<p>12.50 EUR</p>");
    lieAbout(page, QStringLiteral("refuseonto"));
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Failed);

    lieAbout(QString(), QString());
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/") + page));
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    EXPECT_FALSE(QFileInfo::exists(served() + QLatin1Char('/') + page));
    expectTheBuiltSite();
    EXPECT_EQ(leftoverRecord(), QString());
}

// The server refuses the new mark its name, after the old one went aside,
// and will not let the old one back (as when the run is stopped between
// the two renames): the destination's mark name is empty, the old mark
// kept aside. The next run puts it back before it reads the mark, so the
// record stands and the page the site dropped meanwhile is removed.
LQ_NEEDS(MarkWrites, AMarkLeftAsideGoesBackBeforeTheMarkIsRead, Can::RenameIntoPlace, Can::RefuseARename, Can::MoveTheOldFileAside);
TEST_P(MarkWrites, AMarkLeftAsideGoesBackBeforeTheMarkIsRead)
{
    sftp.relayed = true;
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    writeAll(folder + QStringLiteral("/files/dropped.html"), "a page the site drops");
    writeAll(folder + QStringLiteral("/files/kept.html"), "a page, first version");
    ASSERT_EQ(publish(false)->outcome, PublishObserver::Outcome::Published) << reports.story().toStdString();
    const QByteArray firstMark = readAll(markFile());

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/dropped.html")));
    writeAll(folder + QStringLiteral("/files/kept.html"), "a page, second version");
    lieAbout(PublicationMark::fileName(), QStringLiteral("refuseonto"));
    const PublishObserver::Ending* ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    ASSERT_FALSE(QFileInfo::exists(markFile())) << filesBelow(served()).join(QLatin1Char(' ')).toStdString();
    const QStringList copies = oursBelow().filter(QRegularExpression(QStringLiteral("\\.old$")));
    ASSERT_EQ(copies.size(), 1) << filesBelow(served()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(readAll(served() + QLatin1Char('/') + copies.first()), firstMark);
    EXPECT_TRUE(QFileInfo::exists(served() + QStringLiteral("/dropped.html")));

    lieAbout(QString(), QString());
    ending = publish(true);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << reports.story().toStdString();
    EXPECT_FALSE(reports.activity.join(QLatin1Char('\n')).contains(QStringLiteral("holds no mark"))) << reports.activity.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(served() + QStringLiteral("/dropped.html")));
    expectAPlainMark();
    expectTheBuiltSite();
    EXPECT_EQ(leftoverRecord(), QString());
}

LQ_ON_EVERY_ROAD(MarkWrites);
