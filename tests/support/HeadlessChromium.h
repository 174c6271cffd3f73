#pragma once

// Runs headless Chromium on a page, with a fresh profile and nothing sent
// anywhere (no sync, no updates, no background traffic).
#include "support/TestFiles.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
        QStringList all { QStringLiteral("--no-sandbox"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          QStringLiteral("--user-data-dir=") + profiles.back()->path() };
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
