// How often a publication looks at each file: a site of the starter with
// files of its own, published to a folder, closed, and opened again in the
// next session after another program changed some of its files in place.
// The publication (its save, build, listing and copy) looks at each file
// of the site's own that did not change once, and at its copy in the
// generated site at most twice: once as the build asks whether a copy it
// took over was written over since, and once as it forces the site onto
// the disk with its listing; the listing for the publication takes that
// look instead of one of its own. (The pages and the program's own files,
// which the build makes again, are not counted here.)
//
// The build alone (until its waiters are told, but for the listing for the
// publication, which begins on a thread of its own as the site is put in
// place) looks at each copy it makes of the site's files once to note the
// state it made it in, and once more as the walk that forces the site onto
// the disk meets it; that walk's listing tells too whether the copy was
// written over meanwhile. A copy it took over from the last build it does
// not look at: its state is the one recorded.
#include "document/DocumentSiteBuilder.h"
#include "document/MyDocument.h"
#include "platform/Resources.h"
#include "platform/Workspace.h"
#include "publish/PublishRequest.h"
#include "publish/Publisher.h"
#include "publish/SendController.h"
#include "publish/SiteBuilder.h"
#include "publish/XmlLocation.h"

#include "support/HelperTools.h"
#include "support/RecordingPublishObserver.h"
#include "support/StarterSite.h"
#include "support/StatusLooks.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

class SiteBuildLooks : public StarterSiteTest {
protected:
    SiteBuildLooks()
        : StarterSiteTest(QStringLiteral("Looks.lqxl"))
    {
    }
    void SetUp() override
    {
        useBuiltHelperTools();
        StarterSiteTest::SetUp();
        lq::setOpenURLHandler([](const QUrl&) { return true; });
    }
    void TearDown() override { lq::setOpenURLHandler({}); }

    QString destination() const { return work.filePath(QStringLiteral("published")); }
    QString siteFile(int number) const
    {
        return folder + QStringLiteral("/files/data%1/file%2.txt").arg(number % 3).arg(number, 3, 10, QLatin1Char('0'));
    }
    static QByteArray text(int number, int round)
    {
        return "file " + QByteArray::number(number) + ", round " + QByteArray::number(round) + "\n" + QByteArray(500 + number, 'x');
    }

    // The program's own build, whose end (where the listing may begin) is noted.
    class NotedBuilder final : public SiteBuilder {
    public:
        explicit NotedBuilder(MyDocument& document)
            : _builder(document)
        {
        }
        XmlLocation* destination() override { return _builder.destination(); }
        QString generatedFolder() override { return _builder.generatedFolder(); }
        void buildSite(std::function<void()> then, std::function<void(const QString&)> failed, std::function<void(const QString&)> lines) override
        {
            _builder.buildSite(std::move(then), std::move(failed), std::move(lines));
        }
        void buildSiteToList(
            std::function<void()> then, std::function<void(const QString&)> failed, std::function<void(const QString&)> lines) override
        {
            _builder.buildSiteToList(
                [this, then] {
                    if (built)
                        built();
                    then();
                },
                std::move(failed), std::move(lines));
        }
        void cancelBuild() override { _builder.cancelBuild(); }
        bool isBuilding() const override { return _builder.isBuilding(); }
        std::function<void()> built;

    private:
        DocumentSiteBuilder _builder;
    };

    // What publishes a document: the window's parts that run a publication.
    struct Publishing {
        explicit Publishing(MyDocument& document)
            : document(document)
        {
            publisher.setSiteBuilder(&builder);
            publisher.addObserver(&reports);
        }
        // Publishes the changes to the folder; answers how the run ended.
        PublishObserver::Outcome publishTo(const QString& folder)
        {
            XmlLocation& where = *document.location();
            where.setServerType(XmlLocation::LocalFolder);
            where.setExportFolder(QUrl::fromLocalFile(folder).toString());
            const qsizetype endings = reports.endings.size();
            publisher.publish(PublishRequest::fromLocation(where, document.fileName() + QStringLiteral("/homepage"), true));
            EXPECT_TRUE(reports.waitForEnding(endings)) << reports.story().toStdString();
            sender.cancel();
            return reports.endings.value(reports.endings.size() - 1).outcome;
        }
        MyDocument& document;
        RecordingPublishObserver reports;
        SendController sender { &document };
        NotedBuilder builder { document };
        Publisher publisher { document, sender };
    };
};

} // namespace

TEST_F(SiteBuildLooks, ANewSessionLooksAtEachFileAtMostTwiceAfterFilesChangedOnDisk)
{
    constexpr int files = 60;
    for (int i = 0; i < files; ++i)
        writeAll(siteFile(i), text(i, 0));
    {
        Publishing first(document);
        ASSERT_EQ(first.publishTo(destination()), PublishObserver::Outcome::Published);
    }
    // Well after the last build, another program changes some files in place.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const std::vector<int> changed = { 0, 7, 31, 59 };
    for (int number : changed)
        writeAll(siteFile(number), text(number, 1));

    MyDocument next;
    ASSERT_TRUE(next.readFromFile(folder)) << next.lastError().toStdString();
    Publishing publishing(next);
    std::optional<StatusLooks> looks;
    looks.emplace();
    ASSERT_EQ(publishing.publishTo(destination()), PublishObserver::Outcome::Published);
    const QHash<QString, int> seen = looks->byPath();
    looks.reset();
    for (int number : changed)
        EXPECT_EQ(readAll(destination() + QStringLiteral("/data%1/file%2.txt").arg(number % 3).arg(number, 3, 10, QLatin1Char('0'))),
            text(number, 1));

    QSet<QString> madeAgain;
    for (int number : changed)
        madeAgain.insert(QDir::cleanPath(homepage(QStringLiteral("data%1/file%2.txt").arg(number % 3).arg(number, 3, 10, QLatin1Char('0')))));
    int generated = 0;
    QStringList lookedAtAgain;
    for (QDirIterator it(homepage(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = QDir::cleanPath(it.next());
        if (!QFileInfo(path).fileName().startsWith(QStringLiteral("file")))
            continue;
        ++generated;
        if (!madeAgain.contains(path) && (seen.value(path) < 1 || seen.value(path) > 2))
            lookedAtAgain << QStringLiteral("%1 (%2)").arg(path).arg(seen.value(path));
    }
    for (int i = 0; i < files; ++i) {
        const QString path = QDir::cleanPath(siteFile(i));
        if (std::find(changed.cbegin(), changed.cend(), i) == changed.cend() && seen.value(path) != 1)
            lookedAtAgain << QStringLiteral("%1 (%2)").arg(path).arg(seen.value(path));
    }
    EXPECT_EQ(generated, files);
    EXPECT_TRUE(lookedAtAgain.isEmpty()) << lookedAtAgain.join(QLatin1Char('\n')).toStdString();

    // The program's own files that builds copy into a site were looked at
    // by this run's first build (the program running does not change): this
    // one looks only at those it copies again.
    QSet<QString> copied;
    for (QDirIterator it(homepage(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        copied.insert(QFileInfo(it.next()).fileName());
    QStringList ownFiles;
    const QString resources = QDir::cleanPath(lq::resourceFolder()) + QLatin1Char('/');
    for (auto look = seen.cbegin(); look != seen.cend(); ++look)
        if (look.key().startsWith(resources) && !copied.contains(QFileInfo(look.key()).fileName()))
            ownFiles << QStringLiteral("%1 (%2)").arg(look.key()).arg(look.value());
    EXPECT_TRUE(ownFiles.isEmpty()) << ownFiles.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SiteBuildLooks, TheBuildLooksAtEachCopyItMakesOnceAfterNotingIt)
{
    constexpr int files = 30;
    const std::vector<int> changed = { 0, 11, 29 };
    struct Case {
        const char* name;
        // Whether the site was published before, and changed on disk in
        // place while it was closed.
        bool publishedBefore;
        // The most looks the build takes at the name of a copy it makes, in
        // the generated site and in the new build moved aside to be put in
        // place: one to note the state it made the copy in and one as the
        // walk that forces the site onto the disk meets it; merged into
        // the last build, the copy is listed as it is put in place, and
        // compared with the last build's copy of the name (whose state is
        // looked at, and both opened).
        int mostLooks;
    };
    const Case cases[] = {
        { "the first publication", false, 2 },
        { "a new session's after files changed on disk", true, 6 },
    };
    int number = 0;
    for (const Case& which : cases) {
        SCOPED_TRACE(which.name);
        // Each case on a site of its own, made as the program makes one.
        ++number;
        folder = work.filePath(QStringLiteral("Case%1.lqxl").arg(number));
        const QString published = work.filePath(QStringLiteral("published%1").arg(number));
        ASSERT_TRUE(MyDocument().newDocument(folder));
        for (int i = 0; i < files; ++i)
            writeAll(siteFile(i), text(i, 0));
        if (which.publishedBefore) {
            MyDocument first;
            ASSERT_TRUE(first.readFromFile(folder)) << first.lastError().toStdString();
            Publishing publishing(first);
            ASSERT_EQ(publishing.publishTo(published), PublishObserver::Outcome::Published);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            for (int number : changed)
                writeAll(siteFile(number), text(number, 1));
        }
        MyDocument next;
        ASSERT_TRUE(next.readFromFile(folder)) << next.lastError().toStdString();
        Publishing publishing(next);
        std::optional<StatusLooks> looks;
        looks.emplace();
        looks->leaveOutThreadsNamed(MyDocument::listingThreadName());
        QHash<QString, int> seen;
        publishing.builder.built = [&] { seen = looks->byPath(); };
        ASSERT_EQ(publishing.publishTo(published), PublishObserver::Outcome::Published);
        looks.reset();

        QStringList lookedAtAgain;
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("data%1/file%2.txt").arg(i % 3).arg(i, 3, 10, QLatin1Char('0'));
            const bool made = !which.publishedBefore || std::find(changed.cbegin(), changed.cend(), i) != changed.cend();
            const int at = seen.value(QDir::cleanPath(homepage(name)))
                + seen.value(QDir::cleanPath(folder + QStringLiteral("/temp/new-homepage/") + name));
            // A copy taken over from the last build is as the record says.
            if (at > (made ? which.mostLooks : 0))
                lookedAtAgain << QStringLiteral("%1%2 (%3)").arg(name, made ? QString() : QStringLiteral(", taken over")).arg(at);
        }
        EXPECT_EQ(readAll(published + QStringLiteral("/data2/file029.txt")), text(29, which.publishedBefore ? 1 : 0));
        EXPECT_TRUE(lookedAtAgain.isEmpty()) << lookedAtAgain.join(QLatin1Char('\n')).toStdString();
    }
}
