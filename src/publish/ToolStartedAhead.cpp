#include "publish/ToolStartedAhead.h"

#include "platform/ChildProcess.h"

ToolStartedAhead::ToolStartedAhead() = default;

ToolStartedAhead::~ToolStartedAhead()
{
    drop();
}

void ToolStartedAhead::start(const QString& program, const QHash<QString, QString>& environment)
{
    drop();
    _program = program;
    _environment = environment;
    _process = std::make_unique<lq::ChildProcess>();
    if (!environment.isEmpty())
        _process->setEnvironment(environment);
    _process->setOutputHandler([this](const QByteArray& bytes) { _output += bytes; });
    _process->setErrorHandler([this](const QByteArray& bytes) { _error += bytes; });
    _process->setFinishedHandler([this](const lq::ProcessResult&) { _ended = true; });
    if (program.isEmpty() || !_process->start(program, {}))
        _ended = true;
}

std::unique_ptr<lq::ChildProcess> ToolStartedAhead::take(const QString& program, const QHash<QString, QString>& environment,
    QByteArray* output, QByteArray* error)
{
    std::unique_ptr<lq::ChildProcess> taken;
    if (_process && !_ended && _process->isRunning() && program == _program && environment == _environment) {
        taken = std::move(_process);
        // Its new owner's handlers replace these before the event loop runs again.
        *output = std::exchange(_output, QByteArray());
        *error = std::exchange(_error, QByteArray());
    }
    drop();
    return taken;
}

void ToolStartedAhead::drop()
{
    // A tool no run took has done nothing yet: it ends at once.
    if (_process)
        _process->kill();
    _process.reset();
    _program.clear();
    _environment.clear();
    _output.clear();
    _error.clear();
    _ended = false;
}
