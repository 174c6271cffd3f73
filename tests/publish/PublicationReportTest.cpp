// The time a publication's line tells, in the unit that shows it: a copy
// to a folder done in a few milliseconds never reads "in 0.0 s".
#include "publish/PublicationReport.h"

#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PublicationReport, ATimeReadsInTheUnitThatShowsIt)
{
    // Times are in nanoseconds: anything below 1,000,000 reads "under 1 ms", whole milliseconds
    // are cut, not rounded (37,400,000 gives 37 ms, 99,999,999 gives 99 ms), and from 100,000,000
    // the unit turns to seconds with one decimal (1,240,000,000 gives 1.2 s).
    const QList<std::pair<qint64, const char*>> times { { 0, "under 1 ms" }, { 999'999, "under 1 ms" }, { 1'000'000, "1 ms" },
        { 37'400'000, "37 ms" }, { 99'999'999, "99 ms" }, { 100'000'000, "0.1 s" }, { 1'240'000'000, "1.2 s" }, { 61'000'000'000, "61.0 s" } };
    for (const auto& [nanoseconds, shown] : times)
        EXPECT_EQ(PublicationReport::shownTime(nanoseconds), QString::fromUtf8(shown)) << nanoseconds;
}

TEST(PublicationReport, AQuickPublicationSaysHowQuickNotZeroSeconds)
{
    QTemporaryDir site;
    ASSERT_TRUE(site.isValid());
    writeAll(site.filePath(QStringLiteral("index.html")), "<html>home</html>");
    const std::shared_ptr<XmlD> current = XmlD::create();
    current->addFileMd5(QStringLiteral("index.html"), QStringLiteral("0123"));
    // The bom pairs the one-entry tree with no earlier one, so the line below counts that single
    // file.
    const auto bom = XmlBom::createWithSourceDest(current.get(), nullptr);
    PublicationReport report;
    report.begin(bom.get(), site.path());
    const QString line = report.line(QStringLiteral("/srv/site"));
    // The 17 bytes are the length of "<html>home</html>" in the site folder; the time allowed is
    // either under 1 ms or 1 to 99 ms.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Published 1 file \\(17 bytes\\) to /srv/site in (under 1 ms|[1-9]\\d? ms)$")).match(line).hasMatch())
        << line.toStdString();
}
