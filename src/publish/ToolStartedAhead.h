#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace lq {
class ChildProcess;
}

// A transfer tool started while the site is still being built, so that its
// own start (loading its libraries) and the first commands written to it
// (such as its log-in, or the read of the destination's mark) overlap the
// build. It holds what the tool says until its run takes it over; a tool
// that ended meanwhile, or was started for another program, arguments,
// environment or first commands, is not taken.
class ToolStartedAhead {
public:
    ToolStartedAhead();
    ~ToolStartedAhead();
    ToolStartedAhead(const ToolStartedAhead&) = delete;
    ToolStartedAhead& operator=(const ToolStartedAhead&) = delete;

    // Starts the tool in the program's own working folder, and writes the
    // input to it at once.
    void start(const QString& program, const QStringList& arguments, const QHash<QString, QString>& environment, const QByteArray& input);
    // The running tool, when it is the one asked for (the same program,
    // arguments, environment and input), with what it said so far; nothing
    // otherwise. The tool is no longer held either way.
    std::unique_ptr<lq::ChildProcess> take(const QString& program, const QStringList& arguments, const QHash<QString, QString>& environment,
        const QByteArray& input, QByteArray* output, QByteArray* error);
    // Ends a tool no run took.
    void drop();

private:
    std::unique_ptr<lq::ChildProcess> _process;
    QString _program;
    QStringList _arguments;
    QHash<QString, QString> _environment;
    QByteArray _input;
    QByteArray _output;
    QByteArray _error;
    bool _ended = false;
};
