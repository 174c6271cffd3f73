// What a publication says when the server will not have it at all, on
// every road: a wrong password, a server that is not there, a tool that is
// missing; and, over WebDAV, a server that asks for Digest or shows a
// certificate no system trusts. Nothing is sent, no file is named, and no
// record is kept. The site is the starter site, built by the document's own
// build and sent by the Publisher.
#include "support/DestinationRoads.h"
#include "support/SiteBuildRun.h"

#include <QRegularExpression>

namespace {

// A run refused as a whole: it failed, says so in words that begin as
// given (the server's own may follow) and hold `alsoSays`, names no file,
// and no record of it is kept.
void expectRefusedAsAWhole(const PublishObserver::Ending* ending, const QString& says, const QString& alsoSays, const QString& site)
{
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    EXPECT_TRUE(ending->detail.startsWith(says)) << ending->detail.toStdString();
    EXPECT_TRUE(ending->detail.contains(alsoSays)) << ending->detail.toStdString();
    EXPECT_FALSE(ending->detail.contains(QStringLiteral("Error number"))) << ending->detail.toStdString();
    EXPECT_TRUE(ending->failures.isEmpty()) << ending->failures.value(0).why.toStdString();
    EXPECT_TRUE(QDir(site + QStringLiteral("/lastboms")).isEmpty());
}

class RefusedAccounts : public DestinationRoadTest {
};

} // namespace

LQ_NEEDS(RefusedAccounts, AWrongPasswordEndsTheRunWithAFailureThatSaysWhy, Can::Accounts);
TEST_P(RefusedAccounts, AWrongPasswordEndsTheRunWithAFailureThatSaysWhy)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    document.location()->setPassword(QStringLiteral("wrong"));
    const qsizetype told = reports.events.size();
    const PublishObserver::Ending* ending = publish(false);
    ASSERT_TRUE(ending) << reports.story().toStdString();
    const QStringList run = reports.events.mid(told);
    EXPECT_EQ(run.filter(QRegularExpression(QStringLiteral("^ended: "))).size(), 1) << run.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.filter(QStringLiteral("ended: published")).isEmpty());

    expectRefusedAsAWhole(ending, QStringLiteral("The server refused the user name or password."), QString(), folder);
    // Retry helps once the password is corrected, and the line says so.
    EXPECT_EQ(ending->line, QStringLiteral("The publication stopped; correct the user name or password in the Send tab, then press Retry"));
    EXPECT_TRUE(ending->retry);
    // Nothing runs any more: the button closes the panel.
    EXPECT_EQ(sender.cancelTitle(), QStringLiteral("Close"));
    // The reason, as the panel's second line and in the Activity log.
    EXPECT_EQ(ending->detail, sender.status2());
    EXPECT_TRUE(reports.activity.contains(ending->detail)) << run.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sender.panelVisible());
    // Nothing arrived.
    EXPECT_TRUE(filesBelow(served()).isEmpty());

    sender.cancel();
    EXPECT_FALSE(sender.panelVisible());
}

LQ_NEEDS(RefusedAccounts, AServerThatIsNotThereSaysNoServerAnswered, Can::Connect);
TEST_P(RefusedAccounts, AServerThatIsNotThereSaysNoServerAnswered)
{
    // A port nobody listens on.
    const int nobody = testservers::freePort();
    destine(document, QStringLiteral("127.0.0.1"), QString(), nobody);
    SiteBuildRun build(document);
    ASSERT_TRUE(build.wait(120000)) << build.why.toStdString();
    expectRefusedAsAWhole(send(false),
        QStringLiteral("No server answered at 127.0.0.1:") + QString::number(nobody)
            + QStringLiteral(": it is stopped or out of reach, or the address or port is wrong."),
        QString(), folder);
}

// The road's tool is not where the program looks for it: the run stops
// and names the tool.
LQ_NEEDS(RefusedAccounts, AMissingToolStopsTheRunAndNamesIt, Can::Tool);
TEST_P(RefusedAccounts, AMissingToolStopsTheRunAndNamesIt)
{
    if (!startRoad())
        GTEST_SKIP() << why.toStdString();
    qputenv("LUMENQUILL_LIBEXEC", work.path().toUtf8());
    const PublishObserver::Ending* ending = publish(false);
    useBuiltHelperTools();
    ASSERT_TRUE(ending) << reports.story().toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    EXPECT_EQ(sender.status1(), QStringLiteral("The publication stopped"));
    const QString tool = road == Road::WebDAV ? QStringLiteral("curl") : QString::fromStdString(roadName(road));
    EXPECT_TRUE(sender.status2().contains(QLatin1Char('"') + tool + QLatin1Char('"'))) << sender.status2().toStdString();
    EXPECT_TRUE(filesBelow(served()).isEmpty());
}

LQ_ON_EVERY_ROAD(RefusedAccounts);

namespace {

class WebDAVRefusals : public DestinationRoadTest {
protected:
    // The site built, then sent as it is to the server's address.
    const PublishObserver::Ending* sendTo(const QString& address)
    {
        destine(document);
        document.location()->setLocation(address + QStringLiteral("/site"));
        SiteBuildRun build(document);
        EXPECT_TRUE(build.wait(120000)) << build.why.toStdString();
        return send(false);
    }
};

} // namespace

TEST_P(WebDAVRefusals, AServerAskingForDigestSaysToTickDigest)
{
    if (!webdav.start(true))
        GTEST_SKIP() << webdav.why.toStdString();
    expectRefusedAsAWhole(sendTo(webdav.url()), QStringLiteral("The server asks for Digest authentication: tick \"Digest\" and publish again."), QString(),
        folder);
}

TEST_P(WebDAVRefusals, ACertificateNoSystemTrustsSendsNothingAndSaysWhy)
{
    if (!webdav.start(false, true))
        GTEST_SKIP() << webdav.why.toStdString();
    expectRefusedAsAWhole(sendTo(webdav.url()),
        QStringLiteral("The server's certificate is not one this computer trusts, so nothing was sent ("), QStringLiteral("self-signed"), folder);
}

LQ_ON_ROAD(WebDAVRefusals, Road::WebDAV);

