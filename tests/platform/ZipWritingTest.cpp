// Archives the program writes: links on disk are never packed (neither the
// file they point at, nor a loop that grows the archive), and a comment
// reads back exactly as it was stored, or is refused with the reason.
#include "platform/Zip.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/ZipListing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ZipWriting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        root = work.filePath(QStringLiteral("root"));
        archive = work.filePath(QStringLiteral("out.qvzip"));
        secret = work.filePath(QStringLiteral("private/id_key"));
        writeAll(secret, secretBytes);
        writeAll(root + QStringLiteral("/theme.xmlbase"), "<theme/>");
        writeAll(root + QStringLiteral("/bitmaps2/b.png"), encoded(solid(8, 8, Qt::blue), "PNG"));
    }

    void link(const QString& target, const QString& at)
    {
        ASSERT_TRUE(QFile::link(target, root + QLatin1Char('/') + at)) << at.toStdString();
    }

    QTemporaryDir work;
    QString root;
    QString archive;
    QString secret;
    const QByteArray secretBytes = "-----BEGIN PRIVATE KEY----- 5up3r53cr3t";
};

TEST_F(ZipWriting, LinksAreLeftOut)
{
    struct Case {
        const char* what;
        QString target; // relative to the root's folder, or absolute
        QString at;
    };
    const QList<Case> cases = {
        { "a picture linked to a private file", secret, QStringLiteral("bitmaps2/a.png") },
        { "a folder linked outside", work.filePath(QStringLiteral("private")), QStringLiteral("bitmaps2/keys") },
        { "a loop up the tree", QStringLiteral(".."), QStringLiteral("bitmaps2/up") },
        { "a loop onto itself", QStringLiteral("."), QStringLiteral("bitmaps2/here") },
        { "a dangling link", QStringLiteral("nowhere.png"), QStringLiteral("bitmaps2/gone.png") },
    };
    for (const Case& c : cases)
        link(c.target, c.at);
    ASSERT_TRUE(lq::zipAdd(archive, root, QStringLiteral("theme.xmlbase"), false));
    ASSERT_TRUE(lq::zipAdd(archive, root, QStringLiteral("bitmaps2"), true));
    // A member that is itself a link adds nothing, and is no failure.
    ASSERT_TRUE(lq::zipAdd(archive, root, QStringLiteral("bitmaps2/a.png"), false));

    EXPECT_EQ(unzipListing(archive),
        (QStringList { QStringLiteral("theme.xmlbase"), QStringLiteral("bitmaps2/"), QStringLiteral("bitmaps2/b.png") }));
    EXPECT_FALSE(readAll(archive).contains(secretBytes));
    // What the program wrote, it reads back: no link for unzipInto to refuse.
    QTemporaryDir into;
    const std::optional<QStringList> unpacked = lq::unzipInto(archive, into.path());
    ASSERT_TRUE(unpacked.has_value());
    EXPECT_EQ(*unpacked, (QStringList { QStringLiteral("theme.xmlbase"), QStringLiteral("bitmaps2/b.png") }));
}

TEST_F(ZipWriting, NamesReachTheToolAsTheyAre)
{
    // Names the tool would otherwise read as options or wildcards.
    const QStringList names = { QStringLiteral("-r.png"), QStringLiteral("[ab].png"), QStringLiteral("*.png"), QStringLiteral("a b.png") };
    for (const QString& name : names)
        writeAll(root + QStringLiteral("/files/") + name, name.toUtf8());
    writeAll(root + QStringLiteral("/files/a.png"), "only a");
    for (const QString& name : names)
        ASSERT_TRUE(lq::zipAdd(archive, root, QStringLiteral("files/") + name, false)) << name.toStdString();
    QStringList listed = unzipListing(archive);
    listed.sort();
    QStringList expected;
    for (const QString& name : names)
        expected.append(QStringLiteral("files/") + name);
    expected.sort();
    EXPECT_EQ(listed, expected);
    // A member that is not there fails, as before.
    EXPECT_FALSE(lq::zipAdd(archive, root, QStringLiteral("files/missing.png"), false));
}

TEST_F(ZipWriting, CommentsReadBackAsStored)
{
    ASSERT_TRUE(lq::zipAdd(archive, root, QStringLiteral("theme.xmlbase"), false));
    const QString longest = QString(lq::maxZipCommentBytes, QLatin1Char('x'));
    const QStringList comments = {
        QStringLiteral("first\n.\nafter a line with a dot"),
        QStringLiteral("ends with a line end\n"),
        QStringLiteral("windows\r\nline ends\r\n"),
        QStringLiteral("\n\nblank lines first"),
        QStringLiteral("tab\tand Café für Jürgen ✓"),
        longest,
        QStringLiteral(""),
    };
    for (const QString& comment : comments) {
        SCOPED_TRACE(comment.left(40).toStdString());
        QString why;
        ASSERT_TRUE(lq::setZipComment(archive, comment, &why)) << why.toStdString();
        EXPECT_EQ(lq::zipComment(archive), comment);
        // The archive is whole for the system's tool, which shows the comment too.
        EXPECT_EQ(unzipListing(archive), QStringList { QStringLiteral("theme.xmlbase") });
        if (comment.size() < 100 && !comment.contains(QLatin1Char('\r')))
            EXPECT_EQ(unzipComment(archive), comment.trimmed());
    }

    // A comment the tool keeps when it adds to the archive.
    const QString kept = QStringLiteral("kept\r\n.\n");
    ASSERT_TRUE(lq::setZipComment(archive, kept));
    ASSERT_TRUE(lq::setZipIcon(archive, solid(16, 16, Qt::red)));
    EXPECT_EQ(lq::zipComment(archive), kept);
}

TEST_F(ZipWriting, CommentsThatCannotBeStoredAreRefusedWithTheReason)
{
    ASSERT_TRUE(lq::zipAdd(archive, root, QStringLiteral("theme.xmlbase"), false));
    const QString before = QStringLiteral("the comment before");
    ASSERT_TRUE(lq::setZipComment(archive, before));
    const QByteArray bytes = readAll(archive);
    struct Case {
        const char* what;
        QString comment;
        const char* reason;
    };
    const QList<Case> cases = {
        { "70,000 characters", QString(70000, QLatin1Char('y')), "70000 bytes, more than the 65535" },
        { "one byte too many in UTF-8", QString(lq::maxZipCommentBytes / 2 + 1, QChar(0x00e9)), "65536 bytes" },
        { "the end record's signature", QStringLiteral("PK") + QChar(5) + QChar(6), "control characters" },
        { "a NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "control characters" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        EXPECT_FALSE(lq::setZipComment(archive, c.comment, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        EXPECT_EQ(lq::unsafeZipComment(c.comment).isEmpty(), false);
        EXPECT_EQ(readAll(archive), bytes);
        EXPECT_EQ(lq::zipComment(archive), before);
    }
}

} // namespace
