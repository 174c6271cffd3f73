#include "platform/Workspace.h"

#include "platform/ChildProcess.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace lq {

namespace {
OpenURLHandler& handler()
{
    static OpenURLHandler theHandler;
    return theHandler;
}

// Runs the opener on the address; its end, when a failure, goes to failed.
// The opener may wait as long as the browser it started runs: it is left
// running when the program ends.
bool startOpener(const QString& opener, const QUrl& url, std::function<void(const QString&)> failed)
{
    // Kept until it has ended (a tool that could not start ends too, told
    // here only by the answer), and never stopped: not even as the program ends.
    static auto* const running = new QList<ChildProcess*>;
    auto* run = new ChildProcess;
    running->append(run);
    auto said = std::make_shared<QByteArray>();
    auto started = std::make_shared<bool>(false);
    run->setOutputHandler([said](const QByteArray& bytes) { said->append(bytes); });
    run->setErrorHandler([said](const QByteArray& bytes) { said->append(bytes); });
    run->setFinishedHandler([run, said, started, opener, failed](const ProcessResult& result) {
        QTimer::singleShot(0, [run] {
            running->removeOne(run);
            delete run;
        });
        if (!*started || result.succeeded() || !failed)
            return;
        ProcessResult told = result;
        told.error = said->trimmed();
        failed(told.failureDetail(opener));
    });
    *started = run->start(opener, { url.toString(QUrl::FullyEncoded) });
    return *started;
}

} // namespace

void setOpenURLHandler(OpenURLHandler h)
{
    handler() = std::move(h);
}

bool openURL(const QUrl& url, QString* why, std::function<void(const QString& why)> failedLater)
{
    const auto refused = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!url.isValid() || url.isRelative())
        return refused(QStringLiteral("\"") + url.toString() + QStringLiteral("\" is not a whole address."));
    const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toString();
    if (const OpenURLHandler& h = handler())
        return h(url) || refused(QStringLiteral("The system could not open ") + shown + QLatin1Char('.'));
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return refused(shown + QStringLiteral(" is not there."));
    // The desktop's opener (xdg-open) picks the browser; it fails when it is
    // missing or knows no program for the address, or the browser fails.
    if (const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !opener.isEmpty()) {
        if (!startOpener(opener, url, std::move(failedLater)))
            return refused(QStringLiteral("The system's opener ") + opener + QStringLiteral(" could not be started."));
        return true;
    }
    if (!QDesktopServices::openUrl(url))
        return refused(QStringLiteral("The system found no program to open ") + shown + QStringLiteral(" (xdg-open failed or is missing)."));
    return true;
}

} // namespace lq
