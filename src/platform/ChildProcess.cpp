/*
 * Runs a tool through a QProcess made anew on each start: the process's signals hand its output
 * and error bytes to the handlers as they arrive, and its end, or a start that failed, goes
 * through finish, which lets one report per start reach the finished handler.
 */
#include "platform/ChildProcess.h"

#include <QProcess>
#include <QSignalBlocker>
#include <QTimer>

namespace lq {

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess()
{
    if (_process) {
        // The handlers are cut off first, so killing the tool and waiting for it here calls none
        // of them on an object being destroyed.
        QObject::disconnect(_process.get(), nullptr, nullptr, nullptr);
        if (_process->state() != QProcess::NotRunning) {
            _process->kill();
            _process->waitForFinished(-1);
        }
    }
}

bool ChildProcess::start(const QString& program, const QStringList& arguments)
{
    if (_process && _process->state() != QProcess::NotRunning)
        return false;
    // A new start may report again, even when an earlier run already did.
    _finished = false;
    // The earlier process, which no longer runs, is destroyed here with its connections.
    _process = std::make_unique<QProcess>();
    QProcess* process = _process.get();
    process->setProgram(program);
    process->setArguments(arguments);
    if (!_workingFolder.isEmpty())
        process->setWorkingDirectory(_workingFolder);
    if (!_environment.isEmpty())
        process->setProcessEnvironment(processEnvironment(_environment));
    process->setProcessChannelMode(QProcess::SeparateChannels);

    // Output is read as it comes; an empty read is not passed on.
    QObject::connect(process, &QProcess::readyReadStandardOutput, [this, process] {
        const QByteArray bytes = process->readAllStandardOutput();
        if (_onOutput && !bytes.isEmpty())
            _onOutput(bytes);
    });
    QObject::connect(process, &QProcess::readyReadStandardError, [this, process] {
        const QByteArray bytes = process->readAllStandardError();
        if (_onError && !bytes.isEmpty())
            _onError(bytes);
    });
    QObject::connect(process, &QProcess::finished, [this, process](int exitCode, QProcess::ExitStatus status) {
        // What is still buffered comes before the end.
        const QByteArray output = process->readAllStandardOutput();
        if (_onOutput && !output.isEmpty())
            _onOutput(output);
        const QByteArray error = process->readAllStandardError();
        if (_onError && !error.isEmpty())
            _onError(error);
        ProcessResult result;
        result.started = true;
        result.crashed = status == QProcess::CrashExit;
        // A crash reports the exit code -1, whatever code the process gave.
        result.exitCode = result.crashed ? -1 : exitCode;
        finish(result);
    });

    // The failure is reported through a zero-time timer on the process object, so the finished
    // handler is called from the event loop after start has returned false, never from inside
    // start.
    auto failLater = [this](const QString& why) {
        ProcessResult result;
        result.startError = why;
        QTimer::singleShot(0, _process.get(), [this, result] { finish(result); });
        return false;
    };
    // A program that isRunnablePath refuses is never started, and the handler hears "not an
    // absolute path".
    if (!isRunnablePath(program))
        return failLater(QStringLiteral("not an absolute path"));
    process->start(QIODevice::ReadWrite);
    // waitForStarted(-1) blocks until the start has either succeeded or failed.
    if (!process->waitForStarted(-1)) {
        // The finished connection is dropped, so the report that reaches the handler is the start
        // error.
        QObject::disconnect(process, &QProcess::finished, nullptr, nullptr);
        return failLater(process->errorString());
    }
    return true;
}

bool ChildProcess::isRunning() const
{
    return _process && _process->state() != QProcess::NotRunning;
}

bool ChildProcess::write(const QByteArray& bytes)
{
    if (!isRunning())
        return false;
    // A partial write counts as refused: the whole buffer must be taken at once.
    return _process->write(bytes) == bytes.size();
}

void ChildProcess::closeInput()
{
    if (isRunning())
        _process->closeWriteChannel();
}

QByteArray ChildProcess::takeWaitingOutput()
{
    if (!isRunning())
        return QByteArray();
    // The handlers are not called: the caller takes these bytes itself.
    const QSignalBlocker quiet(_process.get());
    _process->setReadChannel(QProcess::StandardOutput);
    // Each waitForReadyRead(0) pulls in, without waiting, what the pipe holds now, until nothing
    // more is there.
    while (_process->waitForReadyRead(0)) {
    }
    return _process->readAllStandardOutput();
}

void ChildProcess::terminate()
{
    if (isRunning())
        _process->terminate();
}

void ChildProcess::kill()
{
    if (isRunning())
        _process->kill();
}

void ChildProcess::finish(const ProcessResult& result)
{
    // Only the first report since the last start reaches the handler.
    if (_finished)
        return;
    _finished = true;
    if (_onFinished)
        _onFinished(result);
}

} // namespace lq
