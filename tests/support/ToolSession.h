#pragma once

// A session with the FTP and SFTP transfer tool the tests built, started in
// a folder of its own with a known-hosts file of the test's: one command
// and its answer at a time.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A session with the transfer tool, one command and its answer at a time.
class ToolSession {
public:
    ToolSession(const QString& protocol, const QString& workingFolder, const QString& knownHosts)
    {
        _tool.setWorkingDirectory(workingFolder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMENQUILL_KNOWN_HOSTS"), knownHosts);
        _tool.setProcessEnvironment(environment);
        _tool.start(QString::fromUtf8(LQ_TEST_LIBEXEC) + QLatin1Char('/') + protocol, {});
        _tool.waitForStarted();
        first = answer();
    }
    ~ToolSession()
    {
        _tool.closeWriteChannel();
        if (!_tool.waitForFinished(20000))
            _tool.kill();
        _tool.waitForFinished();
    }
    // Sends the command and gives its answer, "" when none came in time.
    QString say(const QByteArray& command)
    {
        _tool.write(command + '\n');
        return answer();
    }
    // The next line the tool writes.
    QString next() { return answer(); }
    QString first;

private:
    QString answer()
    {
        while (!_tool.canReadLine())
            if (!_tool.waitForReadyRead(60000))
                return QString();
        return QString::fromUtf8(_tool.readLine()).trimmed();
    }
    QProcess _tool;
};
