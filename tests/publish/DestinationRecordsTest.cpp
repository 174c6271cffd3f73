// The records a site folder keeps of its destinations: each found by its
// destination, sealed under the user's own key, and used only when both
// match; a record that is not this user's, or another destination's, or of
// an earlier release where it could remove something, is no record.
#include "platform/ConfinedFolder.h"
#include "platform/SupportPaths.h"
#include "publish/DestinationRecords.h"
#include "publish/LeftoverTemporaries.h"
#include "publish/PublicationMark.h"
#include "publish/PublishAddress.h"
#include "publish/PublishDestination.h"
#include "publish/RecordSeal.h"
#include "publish/XmlD.h"
#include "support/OtherHome.h"
#include "support/OutsideTree.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const PublishDestination WebDAV = PublishDestination::named(QStringLiteral("1|http://127.0.0.1:8080/site"));
const PublishDestination FTP = PublishDestination::named(QStringLiteral("3|0|tester@127.0.0.1:2121|site"));

class DestinationRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        site = work.filePath(QStringLiteral("Site.lqxl"));
        ASSERT_TRUE(QDir().mkpath(site));
        folder = lq::ConfinedFolder::open(site);
        ASSERT_TRUE(folder);
    }
    std::shared_ptr<XmlD> tree(const QString& file)
    {
        auto made = XmlD::create();
        made->setName(QStringLiteral("homepage"));
        made->addFileMd5(file, QStringLiteral("0123"));
        return made;
    }
    QString recordOf(const PublishDestination& destination) const
    {
        return site + QLatin1Char('/') + DestinationRecords::recordName(destination);
    }
    QStringList filesOf(const PublishDestination& destination, QString* refusal = nullptr)
    {
        const DestinationRecords::LastPublication last = DestinationRecords(folder).lastPublished(destination, refusal);
        return last.tree ? last.tree->filePaths() : QStringList();
    }

    OtherHome home;
    QTemporaryDir work;
    QString site;
    std::shared_ptr<lq::ConfinedFolder> folder;
};

} // namespace

TEST_F(DestinationRecordsTest, EachDestinationFindsItsOwnRecordByItsDestination)
{
    DestinationRecords records(folder);
    ASSERT_TRUE(records.storeLastPublished(WebDAV, *tree(QStringLiteral("dav.html")), QString()));
    EXPECT_TRUE(filesOf(FTP).isEmpty());
    ASSERT_TRUE(records.storeLastPublished(FTP, *tree(QStringLiteral("ftp.html")), QString()));
    EXPECT_EQ(filesOf(WebDAV), QStringList{ QStringLiteral("dav.html") });
    EXPECT_EQ(filesOf(FTP), QStringList{ QStringLiteral("ftp.html") });
    // The owner's alone; the names tell no account; the key is the user's, outside the site.
    EXPECT_EQ(unixMode(recordOf(FTP)), 0600);
    EXPECT_EQ(unixMode(site + QStringLiteral("/lastboms")), 0700);
    EXPECT_FALSE(DestinationRecords::recordName(FTP).contains(QStringLiteral("tester")));
    EXPECT_EQ(unixMode(home.path() + QStringLiteral("/Lumenquill/") + RecordSeal::keyFileName()), 0600);
    EXPECT_FALSE(QFileInfo::exists(site + QLatin1Char('/') + RecordSeal::keyFileName()));
    // Each record names its destination inside.
    EXPECT_TRUE(readAll(recordOf(FTP)).contains(QByteArrayLiteral("tester%40127.0.0.1")));
}

// A record planted in the site folder, or swapped from another
// destination, or sealed under another user's key: none is used.
TEST_F(DestinationRecordsTest, ARecordNotSealedForThisUserAndDestinationIsNoRecord)
{
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* said;
    };
    const QList<Case> cases = {
        { "an unsealed tree", [&] { writeAll(recordOf(FTP), tree(QStringLiteral("private/tax-return.pdf"))->createXml().toUtf8()); },
            "was not made by this user's copy of the program" },
        { "a sealed record with its tree changed",
            [&] {
                DestinationRecords(folder).storeLastPublished(FTP, *tree(QStringLiteral("index.html")), QString());
                QByteArray bytes = readAll(recordOf(FTP));
                bytes.replace("index.html", "guestbook.db");
                writeAll(recordOf(FTP), bytes);
            },
            "was not made by this user's copy of the program" },
        { "another destination's record in its place",
            [&] {
                DestinationRecords(folder).storeLastPublished(WebDAV, *tree(QStringLiteral("guestbook.db")), QString());
                QDir().mkpath(site + QStringLiteral("/lastboms"));
                QFile::copy(recordOf(WebDAV), recordOf(FTP));
            },
            "names another destination" },
        { "a record sealed in another home",
            [&] {
                OtherHome elsewhere;
                DestinationRecords(folder).storeLastPublished(FTP, *tree(QStringLiteral("guestbook.db")), QString());
            },
            "was not made by this user's copy of the program" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QDir(site + QStringLiteral("/lastboms")).removeRecursively();
        test.plant();
        ASSERT_TRUE(QFileInfo::exists(recordOf(FTP)));
        QString refusal;
        EXPECT_TRUE(filesOf(FTP, &refusal).isEmpty());
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(test.said))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(FTP.shown())) << refusal.toStdString();
    }
}

// An earlier release kept one unsealed record, "lastbom.xmlbase", of the
// destination the site names. It is taken once for the saved destination,
// where it counts as a publication; since that release left no mark at the
// destination, it holds none, and no destination confirms it.
TEST_F(DestinationRecordsTest, AnEarlierReleasesRecordIsTakenOnceForTheSavedDestinationAndHoldsNoMark)
{
    auto earlier = tree(QStringLiteral("index.html"));
    earlier->addFileMd5(QStringLiteral("private/tax-return.pdf"), QStringLiteral("4567"));
    writeAll(site + QStringLiteral("/lastbom.xmlbase"), earlier->createXml().toUtf8());
    DestinationRecords records(folder);
    EXPECT_TRUE(records.wasPublished(FTP));
    EXPECT_FALSE(records.adoptEarlierRecord(FTP).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/lastbom.xmlbase")));
    EXPECT_TRUE(records.wasPublished(FTP));
    const DestinationRecords::LastPublication last = records.lastPublished(FTP);
    ASSERT_TRUE(last.tree);
    EXPECT_EQ(last.mark, QString());
    EXPECT_FALSE(PublicationMark::confirms(last.mark, PublicationMark::Reading()));
    EXPECT_TRUE(records.lastPublished(WebDAV).tree == nullptr);
    // Once only: a planted one later is not taken.
    writeAll(site + QStringLiteral("/lastbom.xmlbase"), earlier->createXml().toUtf8());
    records.adoptEarlierRecord(WebDAV);
    EXPECT_TRUE(records.lastPublished(WebDAV).tree == nullptr);
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/lastbom.xmlbase")));
    // The next record stored holds its publication's mark.
    const QString mark = PublicationMark::newId();
    ASSERT_TRUE(records.storeLastPublished(FTP, *tree(QStringLiteral("index.html")), mark));
    EXPECT_EQ(records.lastPublished(FTP).mark, mark);
    EXPECT_TRUE(PublicationMark::confirms(records.lastPublished(FTP).mark, { PublicationMark::Shown::Id, mark }));
}

TEST_F(DestinationRecordsTest, ALinkInTheWayIsNeverFollowed)
{
    struct Case {
        const char* what;
        QString link;    // below the site folder
        QString target;  // in the outside folder
    };
    const QList<Case> cases = {
        { "the record is a link", DestinationRecords::recordName(FTP), QStringLiteral("secret.txt") },
        { "the records' folder is a link", QStringLiteral("lastboms"), QStringLiteral("inner") },
        { "the earlier release's record is a link", QStringLiteral("lastbom.xmlbase"), QStringLiteral("secret.txt") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(site).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(site + QStringLiteral("/lastboms")));
        folder = lq::ConfinedFolder::open(site);
        OutsideTree outside(work.filePath(QStringLiteral("outside")));
        if (c.link == QStringLiteral("lastboms"))
            QDir(site + QStringLiteral("/lastboms")).removeRecursively();
        ASSERT_TRUE(QFile::link(outside.filePath(c.target), site + QLatin1Char('/') + c.link));
        DestinationRecords records(folder);
        records.adoptEarlierRecord(FTP);
        EXPECT_TRUE(filesOf(FTP).isEmpty());
        records.storeLastPublished(FTP, *tree(QStringLiteral("index.html")), QString());
        EXPECT_TRUE(outside.isUnchanged());
    }
}

// The server's record of temporary files: sealed, and each line used only
// when its path has the exact shape of the tool's temporary names.
TEST_F(DestinationRecordsTest, LeftoverLinesAreUsedOnlyWhenSealedAndOfTheToolsShape)
{
    const QString place = FTP.identity();
    const QString ours = QStringLiteral("site/.lq-0123456789abcdef.tmp");
    const QStringList notOurs = { QStringLiteral("private/tax-return.pdf"), QStringLiteral("site/.lq-0123456789ABCDEF.tmp"),
        QStringLiteral("site/.lq-0123456789abcde.tmp"), QStringLiteral("site/x.lq-0123456789abcdef.tmp"),
        QStringLiteral("site/.lq-0123456789abcdef.tmp/guestbook.db") };
    LeftoverTemporaries kept;
    kept.read(folder);
    kept.add(place, ours);
    for (const QString& path : notOurs)
        kept.add(place, path);
    QString why;
    ASSERT_TRUE(kept.write(&why)) << why.toStdString();
    LeftoverTemporaries read;
    read.read(folder);
    EXPECT_EQ(read.at(place), QStringList{ ours });

    // Lines planted in a sealed record, or a record of lines not sealed: none is used.
    QByteArray lines;
    for (const QString& path : notOurs)
        lines += path.toUtf8() + ' ' + place.toUtf8() + '\n';
    ASSERT_TRUE(DestinationRecords(folder).storeTemporaries(DestinationRecords::Temporaries::Server, QString(), lines));
    read.read(folder);
    EXPECT_TRUE(read.at(place).isEmpty());
    writeAll(site + QStringLiteral("/leftovers.txt"), ours.toUtf8() + ' ' + place.toUtf8() + '\n');
    read.read(folder);
    EXPECT_TRUE(read.at(place).isEmpty());
    EXPECT_TRUE(read.refusal().contains(QStringLiteral("not made by this user's copy of the program"))) << read.refusal().toStdString();
}

// Each temporary name keeps the file it was for, so that a copy of that
// file moved aside to the name's aside name is put back rather than
// removed; a record of an earlier release, without the file, is read as
// before, and a line whose file would break the record's lines is no line.
TEST_F(DestinationRecordsTest, ATemporaryNameKeepsTheFileItWasForAndOlderRecordsStillRead)
{
    const QString place = FTP.identity();
    const QString page = QStringLiteral("site/.lq-0123456789abcdef.tmp");
    const QString mark = QStringLiteral(".lq-fedcba9876543210.tmp");
    const QString older = QStringLiteral("site/blog/.lq-00000000000000aa.tmp");
    LeftoverTemporaries kept;
    kept.read(folder);
    kept.add(place, page, QStringLiteral("site/prices%20list.html"));
    kept.add(place, mark, QStringLiteral(".lq-publication"));
    for (const QString& broken : { QStringLiteral("a b.html"), QStringLiteral("a>b.html"), QStringLiteral("a\nb.html") })
        kept.add(FTP.identity() + QStringLiteral("x"), QStringLiteral("site/.lq-1111111111111111.tmp"), broken);
    QString why;
    ASSERT_TRUE(kept.write(&why)) << why.toStdString();

    // What an earlier release wrote, the file unknown, beside what this one writes.
    std::optional<QByteArray> text = DestinationRecords(folder).temporaries(DestinationRecords::Temporaries::Server, QString());
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->contains(page.toUtf8() + ">site/prices%20list.html " + place.toUtf8() + '\n')) << text->toStdString();
    *text += older.toUtf8() + ' ' + place.toUtf8() + '\n';
    *text += "site/.lq-2222222222222222.tmp>x y " + place.toUtf8() + '\n';
    *text += "site/notours.html>site/index.html " + place.toUtf8() + '\n';
    ASSERT_TRUE(DestinationRecords(folder).storeTemporaries(DestinationRecords::Temporaries::Server, QString(), *text));

    LeftoverTemporaries read;
    read.read(folder);
    EXPECT_EQ(read.at(place), (QStringList{ page, mark, older }));
    EXPECT_EQ(read.fileOf(place, page), QStringLiteral("site/prices%20list.html"));
    EXPECT_EQ(read.fileOf(place, mark), QStringLiteral(".lq-publication"));
    EXPECT_EQ(read.fileOf(place, older), QString());
    // The broken files were never written: their temporary names are plain ones.
    const QString other = FTP.identity() + QStringLiteral("x");
    EXPECT_EQ(read.at(other), QStringList{ QStringLiteral("site/.lq-1111111111111111.tmp") });
    EXPECT_EQ(read.fileOf(other, QStringLiteral("site/.lq-1111111111111111.tmp")), QString());

    // Once discarded, a name takes its file with it.
    read.remove(place, page);
    ASSERT_TRUE(read.write(&why)) << why.toStdString();
    read.read(folder);
    EXPECT_EQ(read.at(place), (QStringList{ mark, older }));
    EXPECT_EQ(read.fileOf(place, page), QString());
}

// The name of ours a removal moves a file held on proof to keeps the file
// and its proofs: it is a removal's, never a temporary file to discard, and
// no run through another address of the server takes it away. A line of
// that kind broken in any part is no line; one an earlier release wrote
// with ">" stays a plain temporary name.
TEST_F(DestinationRecordsTest, ARemovalsNameOfOursKeepsItsFileAndProofsAndIsNeverDiscarded)
{
    const QString place = QStringLiteral("3|") + PublishAddress::ftpPlace(false, QStringLiteral("tester"), QStringLiteral("127.0.0.1:2121"), QStringLiteral("site"));
    const QString removal = QStringLiteral("site/.lq-0123456789abcdef.tmp");
    const QString proofs = QStringLiteral("0123456789abcdef0123456789abcdef:12,fedcba9876543210fedcba9876543210:-1");
    LeftoverTemporaries kept;
    kept.read(folder);
    kept.addRemoval(place, removal, QStringLiteral("site/old%20page.html"), proofs);
    for (const auto& [file, proof] : { std::pair { QStringLiteral("a b.html"), proofs }, std::pair { QStringLiteral("a|b.html"), proofs },
             std::pair { QStringLiteral("ab.html"), QString() }, std::pair { QStringLiteral("ab.html"), QStringLiteral("x y") } })
        kept.addRemoval(place, QStringLiteral("site/.lq-1111111111111111.tmp"), file, proof);
    QString why;
    ASSERT_TRUE(kept.write(&why)) << why.toStdString();
    std::optional<QByteArray> text = DestinationRecords(folder).temporaries(DestinationRecords::Temporaries::Server, QString());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, removal.toUtf8() + "<site/old%20page.html|" + proofs.toUtf8() + ' ' + place.toUtf8() + '\n');
    *text += "site/.lq-2222222222222222.tmp<site/a.html " + place.toUtf8() + '\n';
    *text += "site/.lq-3333333333333333.tmp<|" + proofs.toUtf8() + ' ' + place.toUtf8() + '\n';
    *text += "site/notours.html<site/a.html|" + proofs.toUtf8() + ' ' + place.toUtf8() + '\n';
    ASSERT_TRUE(DestinationRecords(folder).storeTemporaries(DestinationRecords::Temporaries::Server, QString(), *text));

    LeftoverTemporaries read;
    read.read(folder);
    EXPECT_EQ(read.at(place), QStringList { removal });
    EXPECT_TRUE(read.isRemoval(place, removal));
    EXPECT_EQ(read.fileOf(place, removal), QStringLiteral("site/old%20page.html"));
    EXPECT_EQ(read.proofsOf(place, removal), proofs);
    // A run through another address of the server discards a plain
    // temporary name it finds listed, never a removal's.
    const QString plain = QStringLiteral("site/.lq-4444444444444444.tmp");
    read.add(place, plain);
    const QString anotherPort = QStringLiteral("3|") + PublishAddress::ftpPlace(false, QStringLiteral("tester"), QStringLiteral("127.0.0.1:2122"), QStringLiteral("site"));
    EXPECT_EQ(read.elsewhere(anotherPort), (QList<std::pair<QString, QString>> { { place, plain } }));
    read.remove(place, plain);
    read.remove(place, removal);
    ASSERT_TRUE(read.write(&why)) << why.toStdString();
    read.read(folder);
    EXPECT_EQ(read.at(place), QStringList());
    EXPECT_FALSE(read.isRemoval(place, removal));
}

// A temporary file a run left in a folder is found by a run to the same
// account's same folder through another address of its server (another
// port, the host spelled otherwise), with the destination whose record
// names it; never by a run to another folder, account or kind of server.
TEST_F(DestinationRecordsTest, ATemporaryFileLeftIsFoundThroughAnotherAddressOfTheSameFolder)
{
    const auto sftpAt = [](const QString& user, const QString& server, const QString& folder) {
        return QStringLiteral("5|") + PublishAddress::ftpPlace(true, user, server, folder);
    };
    const QString here = sftpAt(QStringLiteral("tester"), QStringLiteral("127.0.0.1"), QStringLiteral("site"));
    const QString left = QStringLiteral("blog/.lq-0123456789abcdef.tmp");
    const struct {
        const char* what;
        QString destination;
        bool found;
    } cases[] = {
        { "another port", sftpAt(QStringLiteral("tester"), QStringLiteral("127.0.0.1:2222"), QStringLiteral("site")), true },
        { "the host spelled otherwise", sftpAt(QStringLiteral("tester"), QStringLiteral("LocalHost:22"), QStringLiteral("site")), true },
        { "another folder", sftpAt(QStringLiteral("tester"), QStringLiteral("127.0.0.1:2222"), QStringLiteral("site2")), false },
        { "the folder below the server's root", sftpAt(QStringLiteral("tester"), QStringLiteral("127.0.0.1:2222"), QStringLiteral("/site")), false },
        { "another account", sftpAt(QStringLiteral("visitor"), QStringLiteral("127.0.0.1:2222"), QStringLiteral("site")), false },
        { "FTP to the folder", QStringLiteral("3|") + PublishAddress::ftpPlace(false, QStringLiteral("tester"), QStringLiteral("127.0.0.1"), QStringLiteral("site")),
            false },
        { "a WebDAV folder", QStringLiteral("1|") + PublishAddress::webDAVPlace(QStringLiteral("http://127.0.0.1:2222/site"), QStringLiteral("tester")), false },
        { "the destination itself", here, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LeftoverTemporaries kept;
        kept.read(folder);
        kept.add(c.destination, left, QStringLiteral("blog/index.html"));
        // A copy kept aside is put back by a run through its own address.
        kept.keepAside(c.destination, QStringLiteral("blog/.lq-0123456789abcdef.old"), QStringLiteral("blog/index.html"));
        QString why;
        ASSERT_TRUE(kept.write(&why)) << why.toStdString();
        LeftoverTemporaries read;
        read.read(folder);
        const QList<std::pair<QString, QString>> found = read.elsewhere(here);
        QList<std::pair<QString, QString>> expected;
        if (c.found)
            expected.append({ c.destination, left });
        EXPECT_EQ(found, expected);
        // Removed there, it leaves the record of the destination that named it.
        read.remove(c.destination, left);
        read.forgetAside(c.destination, QStringLiteral("blog/.lq-0123456789abcdef.old"));
        ASSERT_TRUE(read.write(&why)) << why.toStdString();
    }
}

// A key file that others may read or write, or that is no plain file of
// the user's own with one name, is no key of ours: anyone who could read
// it could seal records. A new key takes its place, and the records sealed
// under the old one count as another's.
TEST_F(DestinationRecordsTest, AKeyNotTheOwnersAloneIsReplacedAndItsRecordsAreAnothers)
{
    const QString key = home.path() + QStringLiteral("/Lumenquill/") + RecordSeal::keyFileName();
    const QByteArray planted = QByteArray(64, 'a') + '\n';
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const QList<Case> cases = {
        { "readable and writable by everyone", [&] { writeAll(key, planted); QFile::setPermissions(key, QFile::Permissions(0x6666)); } },
        { "readable by the group", [&] { writeAll(key, planted); QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup); } },
        { "a second name elsewhere", [&] {
             writeAll(key, planted);
             QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
             ASSERT_EQ(::link(key.toLocal8Bit().constData(), work.filePath(QStringLiteral("copy of the key")).toLocal8Bit().constData()), 0);
         } },
        { "another account's file", [&] {
             writeAll(key, planted);
             QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
             if (::geteuid() == 0)
                 ASSERT_EQ(::chown(key.toLocal8Bit().constData(), 65534, 65534), 0);
         } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (QString(QString::fromUtf8(c.what)) == QStringLiteral("another account's file") && ::geteuid() != 0)
            continue;
        QFile::remove(key);
        QFile::remove(work.filePath(QStringLiteral("copy of the key")));
        ASSERT_TRUE(DestinationRecords(folder).storeLastPublished(FTP, *tree(QStringLiteral("index.html")), QString()));
        c.make();
        if (HasFatalFailure())
            return;
        // The record sealed before is not this key's; then the key is the user's own again.
        QString refusal;
        EXPECT_TRUE(filesOf(FTP, &refusal).isEmpty());
        EXPECT_TRUE(refusal.contains(QStringLiteral("was not made by this user's copy of the program"))) << refusal.toStdString();
        EXPECT_NE(readAll(key), planted);
        EXPECT_EQ(unixMode(key), 0600);
        EXPECT_EQ(QFileInfo(key).ownerId(), ::geteuid());
        // The records sealed from now on are the new key's, and it stays.
        const QByteArray newKey = readAll(key);
        ASSERT_TRUE(DestinationRecords(folder).storeLastPublished(FTP, *tree(QStringLiteral("index.html")), QString()));
        EXPECT_EQ(filesOf(FTP), QStringList { QStringLiteral("index.html") });
        EXPECT_EQ(readAll(key), newKey);
    }
}

// What a destination's mark shows, from the bytes of the file there: an
// id only when it is exactly one (and a line end).
TEST(PublicationMark, AnIdIsExactlyThirtyTwoLowercaseHexDigitsAndALineEnd)
{
    const QString id = PublicationMark::newId();
    ASSERT_TRUE(PublicationMark::isId(id));
    EXPECT_NE(PublicationMark::newId(), id);
    struct Case {
        QByteArray bytes;
        PublicationMark::Shown shown;
    };
    const QList<Case> cases = {
        { PublicationMark::contents(id), PublicationMark::Shown::Id },
        { id.toLatin1(), PublicationMark::Shown::Id },
        { id.toLatin1() + "\n\n", PublicationMark::Shown::Other },
        { id.toLatin1() + "\r\n", PublicationMark::Shown::Other },
        { id.toUpper().toLatin1() + "\n", PublicationMark::Shown::Other },
        { id.left(31).toLatin1() + "\n", PublicationMark::Shown::Other },
        { id.toLatin1() + "0\n", PublicationMark::Shown::Other },
        { " " + id.toLatin1(), PublicationMark::Shown::Other },
        { QByteArray(), PublicationMark::Shown::Other },
        { "<html>Not Found</html>", PublicationMark::Shown::Other },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const PublicationMark::Reading reading = PublicationMark::read(c.bytes);
        EXPECT_EQ(reading.shown, c.shown);
        // Only the very id confirms the record that holds it; a record without one is confirmed by nothing.
        EXPECT_EQ(PublicationMark::confirms(id, reading), c.shown == PublicationMark::Shown::Id);
        EXPECT_FALSE(PublicationMark::confirms(QString(), reading));
    }
    EXPECT_FALSE(PublicationMark::confirms(id, PublicationMark::Reading()));
    EXPECT_FALSE(PublicationMark::confirms(id, { PublicationMark::Shown::Id, PublicationMark::newId() }));
}
