#include "publish/ToolStartedAhead.h"

#include "platform/ChildProcess.h"

ToolStartedAhead::ToolStartedAhead() = default;

ToolStartedAhead::~ToolStartedAhead()
{
    drop();
}

void ToolStartedAhead::start(const QString& program, const QStringList& arguments, const QHash<QString, QString>& environment,
    const QByteArray& input)
{
    drop();
    _program = program;
    _arguments = arguments;
    _environment = environment;
    _input = input;
    _process = std::make_unique<lq::ChildProcess>();
    if (!environment.isEmpty())
        _process->setEnvironment(environment);
    _process->setOutputHandler([this](const QByteArray& bytes) { _output += bytes; });
    _process->setErrorHandler([this](const QByteArray& bytes) { _error += bytes; });
    _process->setFinishedHandler([this](const lq::ProcessResult&) { _ended = true; });
    if (program.isEmpty() || !_process->start(program, arguments) || (!input.isEmpty() && !_process->write(input)))
        _ended = true;
}

std::unique_ptr<lq::ChildProcess> ToolStartedAhead::take(const QString& program, const QStringList& arguments,
    const QHash<QString, QString>& environment, const QByteArray& input, QByteArray* output, QByteArray* error)
{
    std::unique_ptr<lq::ChildProcess> taken;
    if (_process && !_ended && _process->isRunning() && program == _program && arguments == _arguments && environment == _environment
        && input == _input) {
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
    // A tool no run took has changed nothing yet (at most it logged in and
    // read): it ends at once, and its connections with it.
    if (_process)
        _process->kill();
    _process.reset();
    _program.clear();
    _arguments.clear();
    _environment.clear();
    _input.clear();
    _output.clear();
    _error.clear();
    _ended = false;
}
