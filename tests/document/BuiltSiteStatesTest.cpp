#include "document/BuiltSiteStates.h"

#include "document/MyDocument.h"
#include "pipeline/BuildRecordSeal.h"
#include "pipeline/SiteBuildRecord.h"
#include "publish/RecordSeal.h"
#include "support/SiteBuildRun.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The user's key, as the program seals the records of its builds.
class UserSeal final : public BuildRecordSeal {
public:
    QByteArray seal(const QString& kind, const QString& name, const QByteArray& text) const override
    {
        return _key ? _key->seal(kind, name, text) : QByteArray();
    }
    std::optional<QByteArray> open(const QString& kind, const QString& name, const QByteArray& record) const override
    {
        QByteArray text;
        if (!_key || _key->open(kind, name, record, &text) != RecordSeal::Verdict::Sealed)
            return std::nullopt;
        return text;
    }

private:
    std::optional<RecordSeal> _key = RecordSeal::ofUser();
};

// The starter site with files of the user's whose names a line of text
// would not hold as they are, built as the program builds it.
class BuiltSiteStatesTest : public StarterSiteTest {
protected:
    BuiltSiteStatesTest()
        : StarterSiteTest(QStringLiteral("Site.lqxl"))
    {
    }
    void SetUp() override
    {
        StarterSiteTest::SetUp();
        for (const char* name : { "two words.txt", "100%25 sure.txt", "line\nbreak.txt", "café ☕.txt", "notes/deeper/a.txt" })
            writeAll(folder + QStringLiteral("/files/") + QString::fromUtf8(name), name);
        SiteBuildRun build(document);
        ASSERT_TRUE(build.wait()) << build.why.toStdString();
        // The next session reads what the build left once its records are
        // written: the document waits for them before it lets the site go.
        document.exportPreparation().waitForRecords();
        site = lq::ConfinedFolder::open(folder);
        ASSERT_TRUE(site);
    }
    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }

    UserSeal seal;
    std::shared_ptr<lq::ConfinedFolder> site;
};

bool sameStatus(const lq::ConfinedFolder::Status& one, const lq::ConfinedFolder::Status& other)
{
    return one.kind == other.kind && one.size == other.size && one.mode == other.mode && one.modified == other.modified
        && one.modifiedNanoseconds == other.modifiedNanoseconds && one.changedNanoseconds == other.changedNanoseconds
        && one.device == other.device && one.inode == other.inode;
}

// The next session reads every entry of the generated site as it is on
// disk, odd names and all, and the state of "homepage" itself.
TEST_F(BuiltSiteStatesTest, TheNextSessionReadsWhatTheBuildLeft)
{
    const std::optional<BuiltSiteStates> kept = BuiltSiteStates::read(*site, seal);
    ASSERT_TRUE(kept);
    std::optional<QList<lq::ConfinedFolder::Entry>> now = SiteBuildRecord::generatedEntries(*site);
    ASSERT_TRUE(now);
    QList<lq::ConfinedFolder::Entry> read = kept->entries;
    const auto byName = [](const lq::ConfinedFolder::Entry& one, const lq::ConfinedFolder::Entry& other) { return one.name < other.name; };
    std::sort(read.begin(), read.end(), byName);
    std::sort(now->begin(), now->end(), byName);
    ASSERT_EQ(read.size(), now->size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, now->at(i).name);
        EXPECT_EQ(read[i].kind, now->at(i).kind) << read[i].name.toStdString();
        EXPECT_TRUE(sameStatus(read[i].status, now->at(i).status)) << read[i].name.toStdString();
    }
    for (const char* name : { "two words.txt", "100%25 sure.txt", "line\nbreak.txt", "café ☕.txt", "notes/deeper/a.txt" })
        EXPECT_TRUE(std::any_of(read.cbegin(), read.cend(), [&](const auto& entry) { return entry.name == QString::fromUtf8(name); })) << name;
    EXPECT_TRUE(sameStatus(kept->top, site->status(QStringLiteral("homepage"))));
    EXPECT_GT(kept->listedAt, 0);
}

// States the program did not keep for the build on record are never
// taken: changed since, cut short, another site's, or beside a record of
// another build, or none.
TEST_F(BuiltSiteStatesTest, StatesNotKeptForTheBuildOnRecordAreNotRead)
{
    const QString states = path(BuiltSiteStates::fileName());
    const QString record = path(SiteBuildRecord::fileName());
    const QByteArray kept = readAll(states);
    ASSERT_FALSE(kept.isEmpty());
    const QByteArray recorded = readAll(record);
    ASSERT_FALSE(recorded.isEmpty());

    const QString otherFolder = work.filePath(QStringLiteral("Other.lqxl"));
    MyDocument other;
    ASSERT_TRUE(other.newDocument(otherFolder)) << other.lastError().toStdString();
    SiteBuildRun otherBuild(other);
    ASSERT_TRUE(otherBuild.wait()) << otherBuild.why.toStdString();
    other.exportPreparation().waitForRecords();
    const QByteArray othersStates = readAll(otherFolder + QLatin1Char('/') + BuiltSiteStates::fileName());
    ASSERT_FALSE(othersStates.isEmpty());

    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        { "a byte changed",
            [&] {
                QByteArray changed = kept;
                changed[changed.size() / 2] = changed[changed.size() / 2] ^ 1;
                writeAll(states, changed);
            } },
        { "cut short", [&] { writeAll(states, kept.left(kept.size() - 40)); } },
        { "another site's", [&] { writeAll(states, othersStates); } },
        { "beside another build's record", [&] { writeAll(record, recorded + "\n"); } },
        { "beside no record", [&] { ASSERT_TRUE(QFile::remove(record)); } },
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        writeAll(states, kept);
        writeAll(record, recorded);
        ASSERT_TRUE(BuiltSiteStates::read(*site, seal));
        one.make();
        EXPECT_FALSE(BuiltSiteStates::read(*site, seal));
    }
}

} // namespace
