#pragma once

// Runs headless Chromium on a page, with a fresh profile and nothing sent
// anywhere (no sync, no updates, no background traffic).
#include "support/TestFiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <vector>

// One run of headless Chromium: its arguments (they come before the page's
// address: the headless mode and what to do, "--dump-dom",
// "--screenshot=<file>", "--window-size=<w>,<h>") and the page; after the
// run, Chromium's exit code (-1 when it is not installed, could not start or
// did not finish) and what it wrote.
struct ChromiumRun {
    ChromiumRun(const QStringList& arguments, const QString& url)
        : arguments(arguments)
        , url(url)
    {
    }

    QStringList arguments;
    QString url;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// What every Chromium of the tests is given: the profile's folder, no
// sandbox, no GPU and nothing sent anywhere.
inline QStringList quietChromiumArguments(const QString& profile)
{
    return { QStringLiteral("--no-sandbox"),
             QStringLiteral("--disable-gpu"),
             QStringLiteral("--no-first-run"),
             QStringLiteral("--disable-background-networking"),
             QStringLiteral("--disable-component-update"),
             QStringLiteral("--disable-sync"),
             QStringLiteral("--user-data-dir=") + profile };
}

// Runs each in a Chromium of its own, all at once (each with a fresh
// profile), and waits for every one.
inline void runHeadlessChromiums(std::vector<ChromiumRun>& runs)
{
    const QString binary = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (binary.isEmpty())
        return;
    std::vector<std::unique_ptr<QTemporaryDir>> profiles;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const ChromiumRun& run : runs) {
        profiles.push_back(std::make_unique<QTemporaryDir>());
        QStringList all = quietChromiumArguments(profiles.back()->path());
        all += run.arguments;
        all.append(run.url);
        // What each writes goes to files beside its profile: a pipe that
        // no one reads while another run is awaited would stop it.
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setStandardOutputFile(profiles.back()->filePath(QStringLiteral("out")));
        processes.back()->setStandardErrorFile(profiles.back()->filePath(QStringLiteral("err")));
        processes.back()->start(binary, all);
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        QProcess& chromium = *processes[i];
        if (!chromium.waitForStarted(20000))
            continue;
        if (!chromium.waitForFinished(90000)) {
            chromium.kill();
            chromium.waitForFinished(5000);
            continue;
        }
        runs[i].out = readAll(profiles[i]->filePath(QStringLiteral("out")));
        runs[i].err = readAll(profiles[i]->filePath(QStringLiteral("err")));
        runs[i].exitCode = chromium.exitStatus() == QProcess::NormalExit ? chromium.exitCode() : -1;
    }
}

// One run: Chromium's exit code, what it wrote to out and err.
inline int runHeadlessChromium(const QStringList& arguments, const QString& url, QByteArray* out, QByteArray* err)
{
    std::vector<ChromiumRun> runs { ChromiumRun(arguments, url) };
    runHeadlessChromiums(runs);
    *out = runs.front().out;
    *err = runs.front().err;
    return runs.front().exitCode;
}

// One headless Chromium kept for the whole test program, driven over its
// debugging pipe: each page opens in a fresh tab and the tab closes after
// it, so a page costs a tab, not a browser's start. A page is loaded, given
// its virtual time ("--virtual-time-budget=<ms>", counted from its load), then
// its DOM is read ("--dump-dom") and its picture taken ("--screenshot=<file>")
// at the window's size ("--window-size=<w>,<h>"); the other arguments are the
// browser's own, and each set of them has a browser of its own.
class SharedChromium {
public:
    // The browser for the arguments (the page's own ones left out), started
    // on first use; nothing when it cannot start.
    static SharedChromium* forArguments(const QStringList& browserArguments)
    {
        static QMap<QStringList, std::shared_ptr<SharedChromium>> browsers;
        static bool cleanup = false;
        if (!cleanup) {
            cleanup = true;
            // Closed while the application still runs, before the statics go.
            qAddPostRoutine([] { browsers.clear(); });
        }
        auto found = browsers.find(browserArguments);
        if (found == browsers.end())
            found = browsers.insert(browserArguments, std::make_shared<SharedChromium>(browserArguments));
        if (!found.value()->_running) {
            browsers.erase(found);
            return nullptr;
        }
        return found.value().get();
    }

    explicit SharedChromium(const QStringList& browserArguments)
    {
        const QString binary = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        int toBrowser[2];
        int fromBrowser[2];
        // What goes to the browser goes over a socket, so that a browser that
        // stopped gives a failed write rather than a SIGPIPE.
        if (binary.isEmpty() || !_profile.isValid() || ::socketpair(AF_UNIX, SOCK_STREAM, 0, toBrowser) != 0)
            return;
        if (::pipe(fromBrowser) != 0) {
            ::close(toBrowser[0]);
            ::close(toBrowser[1]);
            return;
        }
        // Kept above the numbers the browser reads them from (3 and 4), and
        // out of every other child.
        const int browserReads = ::fcntl(toBrowser[0], F_DUPFD_CLOEXEC, 10);
        const int browserWrites = ::fcntl(fromBrowser[1], F_DUPFD_CLOEXEC, 10);
        _write = ::fcntl(toBrowser[1], F_DUPFD_CLOEXEC, 10);
        _read = ::fcntl(fromBrowser[0], F_DUPFD_CLOEXEC, 10);
        for (int fd : { toBrowser[0], toBrowser[1], fromBrowser[0], fromBrowser[1] })
            ::close(fd);
        QStringList all = quietChromiumArguments(_profile.path());
        all.append(QStringLiteral("--remote-debugging-pipe"));
        all += browserArguments;
        all.append(QStringLiteral("about:blank"));
        _process.setStandardOutputFile(_profile.filePath(QStringLiteral("out")));
        _process.setStandardErrorFile(_profile.filePath(QStringLiteral("err")));
        _process.setChildProcessModifier([browserReads, browserWrites] {
            ::dup2(browserReads, 3);
            ::dup2(browserWrites, 4);
        });
        _process.start(binary, all);
        ::close(browserReads);
        ::close(browserWrites);
        _running = _process.waitForStarted(20000) && call(QStringLiteral("Browser.getVersion"), {}).contains(QStringLiteral("product"));
    }

    ~SharedChromium()
    {
        if (_running)
            send(QStringLiteral("Browser.close"), {});
        if (_write >= 0)
            ::close(_write);
        if (_process.state() != QProcess::NotRunning && !_process.waitForFinished(10000)) {
            _process.kill();
            _process.waitForFinished(5000);
        }
        if (_read >= 0)
            ::close(_read);
    }

    SharedChromium(const SharedChromium&) = delete;
    SharedChromium& operator=(const SharedChromium&) = delete;

    // Opens the run's page in a new tab and does what its arguments ask.
    void run(ChromiumRun& run, const QStringList& pageArguments)
    {
        QString screenshot;
        bool dump = false;
        int budget = 0;
        QSize window;
        for (const QString& argument : pageArguments) {
            if (argument == QStringLiteral("--dump-dom"))
                dump = true;
            else if (argument.startsWith(QStringLiteral("--screenshot=")))
                screenshot = argument.mid(13);
            else if (argument.startsWith(QStringLiteral("--virtual-time-budget=")))
                budget = argument.mid(22).toInt();
            else if (argument.startsWith(QStringLiteral("--window-size="))) {
                const QStringList size = argument.mid(14).split(QLatin1Char(','));
                window = QSize(size.value(0).toInt(), size.value(1).toInt());
            }
        }
        _error.clear();
        const QString target = call(QStringLiteral("Target.createTarget"), { { QStringLiteral("url"), QStringLiteral("about:blank") } })
                                   .value(QStringLiteral("targetId"))
                                   .toString();
        const QString session = call(QStringLiteral("Target.attachToTarget"),
                                     { { QStringLiteral("targetId"), target }, { QStringLiteral("flatten"), true } })
                                    .value(QStringLiteral("sessionId"))
                                    .toString();
        if (target.isEmpty() || session.isEmpty()) {
            run.err = "the browser opened no tab: " + _error;
            run.exitCode = _running ? 1 : -1;
            return;
        }
        bool done = !call(QStringLiteral("Page.enable"), {}, session).isEmpty();
        if (done && window.isValid()) {
            done = !call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                         { { QStringLiteral("width"), window.width() },
                           { QStringLiteral("height"), window.height() },
                           { QStringLiteral("deviceScaleFactor"), 1 },
                           { QStringLiteral("mobile"), false } },
                         session)
                        .isEmpty();
        }
        done = done && !call(QStringLiteral("Page.navigate"), { { QStringLiteral("url"), run.url } }, session).isEmpty()
            && waitFor(QStringLiteral("Page.loadEventFired"), session);
        if (done && budget > 0) {
            done = !call(QStringLiteral("Emulation.setVirtualTimePolicy"),
                         { { QStringLiteral("policy"), QStringLiteral("pauseIfNetworkFetchesPending") }, { QStringLiteral("budget"), budget } },
                         session)
                        .isEmpty()
                && waitFor(QStringLiteral("Emulation.virtualTimeBudgetExpired"), session);
        }
        if (done && dump) {
            const QJsonObject result = call(QStringLiteral("Runtime.evaluate"),
                                            { { QStringLiteral("expression"), QStringLiteral("document.documentElement.outerHTML") },
                                              { QStringLiteral("returnByValue"), true } },
                                            session);
            run.out = result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toString().toUtf8();
            done = !result.isEmpty();
        }
        if (done && !screenshot.isEmpty()) {
            const QJsonObject result = call(QStringLiteral("Page.captureScreenshot"), { { QStringLiteral("format"), QStringLiteral("png") } }, session);
            QFile file(screenshot);
            done = !result.isEmpty() && file.open(QIODevice::WriteOnly)
                && file.write(QByteArray::fromBase64(result.value(QStringLiteral("data")).toString().toLatin1())) > 0;
        }
        call(QStringLiteral("Target.closeTarget"), { { QStringLiteral("targetId"), target } });
        run.err = _error;
        // A page that failed while the browser runs counts as Chromium's
        // failure; a browser that stopped as one that did not finish.
        run.exitCode = done ? 0 : _running ? 1 : -1;
    }

private:
    // Sends a command; its number.
    int send(const QString& method, const QJsonObject& params, const QString& session = QString())
    {
        QJsonObject message { { QStringLiteral("id"), ++_lastId }, { QStringLiteral("method"), method }, { QStringLiteral("params"), params } };
        if (!session.isEmpty())
            message.insert(QStringLiteral("sessionId"), session);
        const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(_write, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                _running = false;
                return -1;
            }
            sent += n;
        }
        return _lastId;
    }

    // The next message from the browser (an empty one when it stopped or
    // said nothing for a minute and a half).
    QJsonObject receive()
    {
        for (;;) {
            const qsizetype end = _buffer.indexOf('\0');
            if (end >= 0) {
                const QJsonObject message = QJsonDocument::fromJson(_buffer.left(end)).object();
                _buffer.remove(0, end + 1);
                return message;
            }
            pollfd ready { _read, POLLIN, 0 };
            char chunk[65536];
            const ssize_t n = ::poll(&ready, 1, 90000) == 1 ? ::read(_read, chunk, sizeof chunk) : -1;
            if (n <= 0) {
                _running = false;
                _error = "the browser stopped or did not answer";
                return {};
            }
            _buffer.append(chunk, n);
        }
    }

    // Sends a command and waits for its answer; the result, or nothing when
    // it failed. Events that come meanwhile wait for waitFor.
    QJsonObject call(const QString& method, const QJsonObject& params, const QString& session = QString())
    {
        if (!_running && method != QStringLiteral("Browser.getVersion"))
            return {};
        const int id = send(method, params, session);
        while (id >= 0) {
            const QJsonObject message = receive();
            if (message.isEmpty())
                return {};
            if (message.value(QStringLiteral("id")).toInt() != id) {
                if (message.contains(QStringLiteral("method")))
                    _events.push_back(message);
                continue;
            }
            if (message.contains(QStringLiteral("error"))) {
                _error = method.toUtf8() + ": " + QJsonDocument(message.value(QStringLiteral("error")).toObject()).toJson(QJsonDocument::Compact);
                return {};
            }
            QJsonObject result = message.value(QStringLiteral("result")).toObject();
            // Some answers are empty: they still say the command was done.
            if (result.isEmpty())
                result.insert(QStringLiteral("done"), true);
            return result;
        }
        return {};
    }

    // Waits for the tab's event of the name.
    bool waitFor(const QString& method, const QString& session)
    {
        for (;;) {
            QJsonObject message;
            if (!_events.empty()) {
                message = _events.front();
                _events.pop_front();
            } else {
                message = receive();
                if (message.isEmpty())
                    return false;
            }
            if (message.value(QStringLiteral("method")).toString() == method && message.value(QStringLiteral("sessionId")).toString() == session)
                return true;
        }
    }

    QTemporaryDir _profile;
    QProcess _process;
    int _write = -1;
    int _read = -1;
    bool _running = false;
    int _lastId = 0;
    QByteArray _buffer;
    QByteArray _error;
    std::deque<QJsonObject> _events;
};

// Runs each, one after the other, in the test program's shared Chromium for
// their browser arguments; where that browser cannot start, each runs in a
// Chromium of its own as runHeadlessChromiums does.
inline void runInSharedChromium(std::vector<ChromiumRun>& runs)
{
    for (ChromiumRun& run : runs) {
        QStringList browserArguments;
        QStringList pageArguments;
        for (const QString& argument : run.arguments) {
            const bool page = argument == QStringLiteral("--dump-dom") || argument.startsWith(QStringLiteral("--screenshot="))
                || argument.startsWith(QStringLiteral("--virtual-time-budget="));
            // The window's size is the browser's screen as well as the tab's.
            if (page || argument.startsWith(QStringLiteral("--window-size=")))
                pageArguments.append(argument);
            if (!page)
                browserArguments.append(argument);
        }
        SharedChromium* browser = SharedChromium::forArguments(browserArguments);
        if (!browser) {
            std::vector<ChromiumRun> alone { run };
            runHeadlessChromiums(alone);
            run = alone.front();
            continue;
        }
        browser->run(run, pageArguments);
    }
}

// One run in the shared Chromium: its exit code, what it wrote to out and err.
inline int runInSharedChromium(const QStringList& arguments, const QString& url, QByteArray* out, QByteArray* err)
{
    std::vector<ChromiumRun> runs { ChromiumRun(arguments, url) };
    runInSharedChromium(runs);
    *out = runs.front().out;
    *err = runs.front().err;
    return runs.front().exitCode;
}
