// tools/check-compiles-alone, run on the build these tests come from: every
// source of the program compiles on its own, as the build without unity
// batches compiles it; and a source that compiles in its unity unit only
// because a source before it there included what it uses is named.
#include "platform/FileHelpers.h"
#include "support/SourceTools.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The build folder of these tests: their tools' folder is "libexec/lumenquill" in it.
QString buildFolder()
{
    QString libexec = QStringLiteral(LQ_TEST_LIBEXEC);
    return libexec.chopped(QStringLiteral("/libexec/lumenquill").size());
}

// Whether the build compiles its sources a few at a time; a build that
// compiles each alone is its own check.
bool unityBuild()
{
    return QFileInfo::exists(buildFolder() + QStringLiteral("/compile_commands.json"))
        && readAll(buildFolder() + QStringLiteral("/compile_commands.json")).contains("/Unity/unity_");
}

} // namespace

TEST(CheckCompilesAlone, EverySourceCompilesOnItsOwn)
{
    if (!unityBuild())
        GTEST_SKIP() << "this build compiles every source on its own";
    const lq::ProcessResult result = runSourceTool(QStringLiteral("check-compiles-alone"), { buildFolder() });
    EXPECT_TRUE(result.succeeded()) << result.output.constData() << result.error.constData();
    EXPECT_TRUE(result.output.isEmpty()) << result.output.constData();
}

// The publication's Cancel for WebDAV, as it was: it used the requests'
// helpers without including their header, which the source before it in
// its unit did.
TEST(CheckCompilesAlone, ASourceLeaningOnItsUnitIsNamedWithWhatFailed)
{
    if (!unityBuild())
        GTEST_SKIP() << "this build compiles every source on its own";
    const QString source = QStringLiteral("src/publish/WebDAVRoadCancel.cpp");
    QByteArray text = readAll(QStringLiteral(LQ_SOURCE_DIR "/") + source);
    ASSERT_TRUE(text.contains("#include \"publish/WebDAVRoadRequests.h\"\n"));
    QTemporaryDir planted;
    ASSERT_TRUE(planted.isValid());
    const QString leaning = planted.filePath(QStringLiteral("WebDAVRoadCancel.cpp"));
    writeAll(leaning, text.replace("#include \"publish/WebDAVRoadRequests.h\"\n", ""));
    const QString whole = planted.filePath(QStringLiteral("Whole.cpp"));
    writeAll(whole, readAll(QStringLiteral(LQ_SOURCE_DIR "/") + source));

    lq::ProcessResult result = runSourceTool(QStringLiteral("check-compiles-alone"), { buildFolder(), QStringLiteral("--as"), source + QLatin1Char('=') + leaning });
    EXPECT_EQ(result.exitCode, 1) << result.output.constData() << result.error.constData();
    EXPECT_TRUE(result.output.startsWith((source + QStringLiteral(": does not compile on its own:")).toUtf8())) << result.output.constData();
    EXPECT_TRUE(result.output.contains("webdavroad")) << result.output.constData();

    result = runSourceTool(QStringLiteral("check-compiles-alone"), { buildFolder(), QStringLiteral("--as"), source + QLatin1Char('=') + whole });
    EXPECT_TRUE(result.succeeded()) << result.output.constData() << result.error.constData();
    EXPECT_TRUE(result.output.isEmpty()) << result.output.constData();
}
