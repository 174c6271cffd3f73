// How the FTP and SFTP roads spread a publication over several connections:
// the starter site made by MyDocument::newDocument, with files of the
// user's own, built by the document's own build and sent by the Publisher
// to pyftpdlib (FTP) and sshd (SFTP) on 127.0.0.1. Files go over more than
// one connection and all arrive; a server that takes one connection gets
// everything over one; answers that end in another order than the files
// were given are each their own file's; over one SFTP connection the
// files overlap, several under way at once; on every road a file gives way
// to a folder of its name.
#include "publish/FtpToolProtocol.h"
#include "publish/XmlD.h"

#include "support/CountingProxy.h"
#include "support/DestinationRoads.h"
#include "support/HeldFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

namespace {

class SeveralConnections : public DestinationRoadTest {
protected:
    bool overSFTP() const { return road == Road::SFTP; }

    // Files of the user's own, published beside the built pages; each
    // round gives them other bytes.
    void addFiles(int count, int round = 0, int bytes = 500)
    {
        for (int i = 0; i < count; ++i)
            writeAll(folder + QStringLiteral("/files/zz-%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                "file " + QByteArray::number(i) + " round " + QByteArray::number(round) + QByteArray(bytes + i, 'f'));
    }

    // The server holds the built site byte for byte, but for the files
    // named, and the record claims exactly what it holds (a file named that
    // the run was to send new stays on it only on proof of its bytes).
    void expectTheBuiltSiteWithout(const QStringList& missing)
    {
        QStringList expected = filesBelow(homepage());
        for (const QString& path : missing)
            expected.removeAll(path);
        EXPECT_EQ(filesBelow(served()), withMark(expected));
        for (const QString& path : expected)
            EXPECT_EQ(readAll(served() + QLatin1Char('/') + path), readAll(homepage(path))) << path.toStdString();
        std::shared_ptr<XmlD> stored = document.lastXmlD();
        ASSERT_TRUE(stored);
        QStringList claimed = heldWithDigests(*stored);
        claimed.sort();
        EXPECT_EQ(claimed, expected);
        for (const QString& path : missing)
            if (const XmlF* held = stored->fileAt(path))
                EXPECT_TRUE(held->contentUnknown()) << path.toStdString();
        EXPECT_EQ(stored->filePaths().size(), expected.size() + missing.size());
    }

    // The tool started by hand on the road's server through the relay, in
    // a folder of its own that holds the files "f<n>.txt"; over SFTP the
    // user trusted the key the server shows through the relay.
    void startToolThrough(const CountingProxy& relay, QProcess* tool)
    {
        if (overSFTP())
            writeAll(knownHosts(), "127.0.0.1:" + QByteArray::number(relay.port) + " 5 " + sftp.hostKey().toHex() + "\n");
        QDir().mkpath(served());
        ownedByTheServer(served());
        for (int i = 0; i < 40; ++i)
            writeAll(toolFolder.path() + QStringLiteral("/f%1.txt").arg(i), "file " + QByteArray::number(i));
        tool->setWorkingDirectory(toolFolder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMENQUILL_KNOWN_HOSTS"), knownHosts());
        tool->setProcessEnvironment(environment);
        tool->start(QString::fromUtf8(LQ_TEST_LIBEXEC) + (overSFTP() ? QStringLiteral("/SFTP") : QStringLiteral("/FTP")), {});
        ASSERT_TRUE(tool->waitForStarted());
    }
    // The commands that log the tool in through the relay, into the folder "site".
    QByteArray loginThrough(const CountingProxy& relay) const
    {
        return "HOST 127.0.0.1:" + QByteArray::number(relay.port) + "\nUSERNAME " + (overSFTP() ? sftp.user.toUtf8() : QByteArray("tester"))
            + "\nPASSWORD secret\nBASEDIR site\nCONNECT\n";
    }
    // The PUT of the first files "f<n>.txt", each under a temporary name of its own.
    static QByteArray fileCommands(int count)
    {
        QByteArray commands;
        for (int i = 0; i < count; ++i)
            commands += "PUT f" + QByteArray::number(i) + ".txt .lq-" + QByteArray::number(i, 16).rightJustified(16, '0') + ".tmp\n";
        return commands;
    }

    QTemporaryDir toolFolder;

    // The connections that stored files, as the server's log tells them:
    // pyftpdlib's "<address>:<port>-[tester] STOR …" lines, or sshd's logins.
    int connectionsThatWorked() const
    {
        QSet<QString> connections;
        if (overSFTP()) {
            const QRegularExpression login(QStringLiteral("Accepted password for \\S+ from (\\S+ port \\d+)"));
            for (const QRegularExpressionMatch& match : login.globalMatch(sftp.log()))
                connections.insert(match.captured(1));
        } else {
            const QRegularExpression stored(QStringLiteral("(\\d+\\.\\d+\\.\\d+\\.\\d+:\\d+)-\\[tester\\] STOR "));
            for (const QRegularExpressionMatch& match : stored.globalMatch(ftp.log()))
                connections.insert(match.captured(1));
        }
        return static_cast<int>(connections.size());
    }
};

} // namespace

LQ_NEEDS(SeveralConnections, APublicationGoesOverSeveralConnectionsAndArrivesWhole, Can::Connect, Can::CountSessions);
TEST_P(SeveralConnections, APublicationGoesOverSeveralConnectionsAndArrivesWhole)
{
    CountingProxy relay;
    if (!startRoadThrough(relay))
        GTEST_SKIP() << "server unavailable: " << why.toStdString() << relay.why.toStdString();
    // Files enough, and large enough, to still wait once further
    // connections are open (a login no file needs any more is dropped).
    addFiles(40, 0, 512 * 1024);
    const PublishObserver::Ending* ending = publish();
    ASSERT_TRUE(ending) << reports.events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << sender.debugLog().toStdString();
    EXPECT_TRUE(ending->failures.isEmpty());
    expectTheBuiltSiteWithout({});
    // Two to four connections at once, and more than one of them worked.
    EXPECT_GE(relay.mostOpen(), 2);
    EXPECT_LE(relay.mostOpen(), 4);
    EXPECT_LE(relay.connections(), 4);
    EXPECT_EQ(relay.refused(), 0);
    EXPECT_GE(connectionsThatWorked(), 2);
}

LQ_NEEDS(SeveralConnections, AServerTakingOneConnectionGetsEverythingOverOne, Can::Connect, Can::CountSessions);
TEST_P(SeveralConnections, AServerTakingOneConnectionGetsEverythingOverOne)
{
    // pyftpdlib takes one connection from an address; sshd is behind a
    // relay that drops any beyond the first, and its SFTP server logs each
    // file it opens and closes, in the order it takes the requests.
    ftp.connectionsPerAddress = 1;
    sftp.logsFiles = overSFTP();
    CountingProxy relay;
    if (!(overSFTP() ? startRoadThrough(relay, 1) : startRoad()))
        GTEST_SKIP() << "server unavailable: " << why.toStdString() << relay.why.toStdString();
    addFiles(40);
    const PublishObserver::Ending* ending = publish();
    ASSERT_TRUE(ending) << reports.events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << sender.debugLog().toStdString();
    expectTheBuiltSiteWithout({});
    EXPECT_EQ(connectionsThatWorked(), 1);
    if (overSFTP()) {
        EXPECT_GT(relay.refused(), 0);
        EXPECT_EQ(relay.mostOpen(), 1);
        // The files overlap on the one connection: a file opened while
        // another is open was asked for before the other's close was
        // answered.
        const QString log = sftp.filesLog();
        const QRegularExpression step(QStringLiteral("(open|close) \"([^\"]*\\.lq-[0-9a-f]+\\.tmp)\" (flags WRITE|bytes)"));
        QSet<QString> open;
        qsizetype most = 0;
        int closes = 0;
        for (const QRegularExpressionMatch& match : step.globalMatch(log)) {
            if (match.captured(1) == QLatin1String("open")) {
                open.insert(match.captured(2));
            } else {
                open.remove(match.captured(2));
                ++closes;
            }
            most = std::max(most, open.size());
        }
        EXPECT_GE(closes, 40) << log.toStdString();
        EXPECT_GE(most, 2) << log.toStdString();
    } else {
        EXPECT_TRUE(ftp.log().contains(QStringLiteral("Too many connections"))) << ftp.log().toStdString();
    }
}

TEST_P(SeveralConnections, AFileGivesWayToAFolderOfItsNameBeforeFilesGoIntoIt)
{
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    addFiles(40);
    writeAll(folder + QStringLiteral("/files/notes"), "a file first");
    const PublishObserver::Ending* ending = publish();
    ASSERT_TRUE(ending) << reports.events.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    // The file becomes a folder of several files, among other changes: the
    // file is removed before anything goes into the folder.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/files/notes")));
    for (int i = 0; i < 8; ++i)
        writeAll(folder + QStringLiteral("/files/notes/deeper/note-%1.txt").arg(i), "note " + QByteArray::number(i));
    addFiles(40, 1);
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << sender.debugLog().toStdString();
    expectTheBuiltSiteWithout({});
    EXPECT_EQ(readAll(served() + QStringLiteral("/notes/deeper/note-7.txt")), QByteArray("note 7"));
}

LQ_NEEDS(SeveralConnections, AChangedFileTakesTheOldOnesPlaceInOneStep, Can::RenameIntoPlace, Can::AskARenameOverAFile);
TEST_P(SeveralConnections, AChangedFileTakesTheOldOnesPlaceInOneStep)
{
    // The SFTP server logs each request on a file: the changed files are
    // renamed over the old ones, which are never removed first, so that
    // their names hold a whole file at every moment.
    sftp.logsFiles = true;
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    addFiles(20);
    const PublishObserver::Ending* ending = publish();
    ASSERT_TRUE(ending) << reports.events.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString();
    addFiles(20, 1);
    ending = publish(true);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Published) << ending->detail.toStdString() << sender.debugLog().toStdString();
    expectTheBuiltSiteWithout({});
    const QString log = sftp.filesLog();
    for (int i = 0; i < 20; ++i) {
        const QString name = QStringLiteral("zz-%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        const QRegularExpression replaced(QStringLiteral("posix-rename old \"[^\"]*\\.lq-[0-9a-f]{16}\\.tmp\" new \"[^\"]*/") + name + QStringLiteral("\""));
        EXPECT_EQ(log.count(replaced), 2) << name.toStdString() << log.toStdString();
        EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral("remove name \"[^\"]*/") + name + QStringLiteral("\""))))
            << name.toStdString();
    }
}

LQ_ON_EVERY_ROAD(SeveralConnections);

namespace {

class AnswersOutOfOrder : public SeveralConnections {
};

// Where each line of the debug log that starts so comes, by the path after it.
QMap<QString, int> placesOf(const QStringList& log, const QString& start)
{
    QMap<QString, int> places;
    for (int i = 0; i < log.size(); ++i)
        if (log[i].startsWith(start))
            places.insert(log[i].mid(start.size()).section(QLatin1Char(' '), 0, 0), i);
    return places;
}

} // namespace

TEST_P(AnswersOutOfOrder, EachAnswerIsItsOwnFiles)
{
    // The server answers the rename of one file only once a file given
    // after it was renamed, and refuses another file outright.
    const QString held = QStringLiteral("zz-03.txt");
    const QString later = QStringLiteral("zz-10.txt");
    const QString refused = QStringLiteral("zz-07.txt");
    ftp.heldName = held;
    ftp.heldUntil = later;
    ftp.refusedName = refused;
    if (!startRoad())
        GTEST_SKIP() << "server unavailable: " << why.toStdString();
    addFiles(40);
    const PublishObserver::Ending* ending = publish();
    ASSERT_TRUE(ending) << reports.events.join(QLatin1Char('\n')).toStdString();
    // The refused file alone failed, named; the held one arrived.
    EXPECT_EQ(ending->outcome, PublishObserver::Outcome::Failed);
    ASSERT_EQ(ending->failures.size(), 1) << ending->detail.toStdString() << sender.debugLog().toStdString() << ftp.log().toStdString();
    EXPECT_EQ(ending->failures.first().path, refused);
    expectTheBuiltSiteWithout({ refused });
    // The answers came in another order than the files went.
    const QStringList log = sender.debugLog().split(QLatin1Char('\n'));
    const QMap<QString, int> given = placesOf(log, QStringLiteral("PUT "));
    const QMap<QString, int> answered = placesOf(log, QStringLiteral("+ITEM PUT "));
    ASSERT_TRUE(given.contains(held) && given.contains(later) && answered.contains(held) && answered.contains(later)) << sender.debugLog().toStdString();
    EXPECT_LT(given.value(held), given.value(later));
    EXPECT_LT(answered.value(later), answered.value(held)) << sender.debugLog().toStdString();
}

// The server that can hold an answer back is pyftpdlib.
LQ_ON_ROAD(AnswersOutOfOrder, Road::FTP);

LQ_NEEDS(SeveralConnections, ConnectionsPutInPlaceOfFailedOnesNeverMakeMoreThanTheMostOpenAtOnce, Can::Connect, Can::FTPTool, Can::EndSessionsPartWay);
TEST_P(SeveralConnections, ConnectionsPutInPlaceOfFailedOnesNeverMakeMoreThanTheMostOpenAtOnce)
{
    // Every connection the server takes ends after a few requests; the
    // tool, given many files at once, puts new ones in their place.
    sftp.relayed = true;
    CountingProxy relay;
    if (!startRoadThrough(relay))
        GTEST_SKIP() << "server unavailable: " << why.toStdString() << relay.why.toStdString();
    sftp.lieAbout(QString(), QStringLiteral("dropafter"));
    QProcess tool;
    startToolThrough(relay, &tool);
    tool.write(loginThrough(relay) + fileCommands(40) + "QUIT\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QString replies = QString::fromUtf8(tool.readAllStandardOutput());
    // Each file answered, and the connections that failed were put back,
    // never more than the most at once.
    EXPECT_EQ(replies.count(QStringLiteral("+ITEM PUT ")), 40) << replies.toStdString();
    EXPECT_TRUE(replies.endsWith(QStringLiteral("+OK QUIT\r\n"))) << replies.toStdString();
    EXPECT_GT(relay.connections(), lq::ftptool::MostConnections) << relay.logText().toStdString();
    EXPECT_LE(relay.mostOpen(), lq::ftptool::MostConnections) << relay.logText().toStdString();
}

LQ_NEEDS(SeveralConnections, QuitEndsTheToolOnceItsFilesAreAnsweredWithoutWaitingForLoginsNoFileNeeds, Can::Connect, Can::FTPTool);
TEST_P(SeveralConnections, QuitEndsTheToolOnceItsFilesAreAnsweredWithoutWaitingForLoginsNoFileNeeds)
{
    // Every connection after the first waits ten seconds for the server's
    // first words: the further sessions the files start are still logging
    // in when the first one has sent every file.
    CountingProxy relay;
    if (!startServer() || !relay.start(serverPort(), 0, 0, 10000))
        GTEST_SKIP() << "server unavailable: " << why.toStdString() << relay.why.toStdString();
    QProcess tool;
    startToolThrough(relay, &tool);
    tool.write(loginThrough(relay));
    QStringList lines;
    const auto readUntil = [&](const std::function<bool()>& done) {
        while (!done() && tool.state() == QProcess::Running) {
            tool.waitForReadyRead(100);
            while (tool.canReadLine())
                lines.append(QString::fromUtf8(tool.readLine()).trimmed());
        }
        return done();
    };
    ASSERT_TRUE(readUntil([&] { return lines.contains(QStringLiteral("+OK CONNECT")) || !lines.filter(QStringLiteral("-ERR")).isEmpty(); }))
        << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(lines.contains(QStringLiteral("+OK CONNECT"))) << lines.join(QLatin1Char('\n')).toStdString();
    constexpr int files = 8;
    tool.write(fileCommands(files) + "QUIT\n");
    ASSERT_TRUE(readUntil([&] { return lines.count(QStringLiteral("+OK PUT")) == files; })) << lines.join(QLatin1Char('\n')).toStdString();
    QElapsedTimer sinceTheLastFile;
    sinceTheLastFile.start();
    ASSERT_TRUE(tool.waitForFinished(60000));
    // A generous bound: the logins still in progress would have held the
    // tool ten seconds.
    EXPECT_LT(sinceTheLastFile.elapsed(), 5000);
    lines += QString::fromUtf8(tool.readAllStandardOutput()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.last(), QStringLiteral("+OK QUIT"));
    EXPECT_EQ(tool.exitCode(), 0);
    for (int i = 0; i < files; ++i)
        EXPECT_EQ(readAll(served() + QStringLiteral("/f%1.txt").arg(i)), "file " + QByteArray::number(i));
}
