#pragma once

// A user's desktop on the test's virtual X display: a window manager
// (openbox), which frames the windows, places them and gives them the
// keyboard focus, and a panel (tint2) that keeps a strip of 30 pixels at the
// bottom of the screen, so that the screen's available area is smaller than
// the screen, as on a laptop. A test that asks for it
// (runThisTestOnXvfb(screen, Desktop::WithWindowManager)) runs in a child
// whose main starts both before the application takes the display, and waits
// until the manager has taken the screen and the panel keeps its strip; the
// X server's end ends them.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <thread>
#include <vector>

#include <fcntl.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class DesktopOnXvfb {
public:
    // The child of runThisTestOnXvfb asked for a desktop.
    static bool asked() { return qEnvironmentVariable("LQ_ON_XVFB_DESKTOP") == QLatin1String("1"); }

    // Why the desktop asked for is not there: empty when it runs (or when
    // none was asked for). A test that needs it skips when its programs are
    // not installed and fails when they did not come up.
    static QString& failure()
    {
        static QString why;
        return why;
    }
    static bool& notInstalled()
    {
        static bool missing = false;
        return missing;
    }

    DesktopOnXvfb()
    {
        if (!asked())
            return;
        // On a loaded machine a program may take long to come up, or fall
        // over while the X server is still settling; one that ended is
        // started again, within 30 s for each.
        if (!startAndWait(_manager, {QStringLiteral("openbox"), QStringLiteral("--sm-disable")}, QStringLiteral("_NET_SUPPORTING_WM_CHECK"),
                [](const QString& answer) { return answer.contains(QLatin1String("window id")); })) {
            failure() = notInstalled() ? QStringLiteral("the window manager openbox could not be started (package openbox)")
                                       : QStringLiteral("openbox did not take the screen within 30 s");
            return;
        }
        if (!startAndWait(_panel, {QStringLiteral("tint2"), QStringLiteral("-c"), QStringLiteral("/etc/xdg/tint2/tint2rc")},
                QStringLiteral("_NET_WORKAREA"), [](const QString& answer) { return panelKeepsItsStrip(answer); })) {
            failure() = notInstalled() ? QStringLiteral("the panel tint2 could not be started (package tint2)")
                                       : QStringLiteral("the panel tint2 kept no strip of the screen within 30 s");
        }
    }

    ~DesktopOnXvfb()
    {
        for (pid_t process : {_panel, _manager}) {
            if (process > 0) {
                ::kill(process, SIGTERM);
                ::waitpid(process, nullptr, 0);
            }
        }
    }

    DesktopOnXvfb(const DesktopOnXvfb&) = delete;
    DesktopOnXvfb& operator=(const DesktopOnXvfb&) = delete;

private:
    static bool start(pid_t& process, const QStringList& command)
    {
        QList<QByteArray> words;
        for (const QString& word : command)
            words.append(word.toLocal8Bit());
        std::vector<char*> arguments;
        for (QByteArray& word : words)
            arguments.push_back(word.data());
        arguments.push_back(nullptr);
        // Their chatter stays out of the test's output.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawnp(&process, arguments[0], &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
            process = -1;
        return failed == 0;
    }

    // What xprop says of a property of the root window.
    static QString rootProperty(const QString& name)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        QByteArray property = name.toLatin1();
        char program[] = "xprop";
        char root[] = "-root";
        char* arguments[] = {program, root, property.data(), nullptr};
        pid_t process = -1;
        const int failed = posix_spawnp(&process, program, &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        QByteArray answer;
        if (failed == 0) {
            char buffer[512];
            ssize_t got;
            while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
                answer.append(buffer, got);
            ::waitpid(process, nullptr, 0);
        }
        ::close(pipeEnds[0]);
        return QString::fromLatin1(answer);
    }

    // Starts a program and waits until the root window's property shows it
    // ready; a program that ends before that is started again.
    template <typename Ready>
    static bool startAndWait(pid_t& process, const QStringList& command, const QString& property, Ready ready)
    {
        if (!start(process, command)) {
            notInstalled() = true;
            return false;
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (ready(rootProperty(property)))
                return true;
            if (::waitpid(process, nullptr, WNOHANG) == process && !start(process, command))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // "_NET_WORKAREA(CARDINAL) = 0, 0, 1024, 670, …": the first desktop's
    // work area is shorter than the screen once the panel keeps its strip.
    static bool panelKeepsItsStrip(const QString& answer)
    {
        const int equals = answer.indexOf(QLatin1Char('='));
        if (equals < 0)
            return false;
        const QStringList values = answer.mid(equals + 1).split(QLatin1Char(','));
        if (values.size() < 4)
            return false;
        const int height = values.at(3).trimmed().toInt();
        const QString screen = qEnvironmentVariable("LQ_ON_XVFB_SCREEN_HEIGHT");
        return height > 0 && (screen.isEmpty() || height < screen.toInt());
    }

    pid_t _manager = -1;
    pid_t _panel = -1;
};

// In the child of a test run with a desktop, at the top of its body: skips
// the test when the desktop's programs are not installed, and fails it when
// they did not come up.
#define LQ_NEEDS_DESKTOP()                                                                   \
    do {                                                                                     \
        if (DesktopOnXvfb::notInstalled())                                                   \
            GTEST_SKIP() << DesktopOnXvfb::failure().toStdString();                          \
        ASSERT_TRUE(DesktopOnXvfb::failure().isEmpty()) << DesktopOnXvfb::failure().toStdString(); \
    } while (false)
