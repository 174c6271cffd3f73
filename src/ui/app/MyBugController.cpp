/*
 * Runs the bug report window: it shows the credential-redacted logs under a description box and
 * sends both as one report. Submit writes the report to a temporary file and fetches a
 * configuration from the preference server. configurationArrived turns that configuration into
 * curl arguments and starts curl, whose finished handler ends the submission. Each failure path
 * and the success path end in finishSubmit, which restores the button, alerts, emits
 * submitFinished and, after a success, asks for a version check. _submitting blocks a second
 * submit while one is in flight, and _reply holds the pending request so the destructor can abort
 * it.
 */
#include "ui/app/MyBugController.h"

#include "ui/app/BugReport.h"
#include "ui/app/BuildInfo.h"
#include "ui/app/MyDocumentController.h"
#include "ui/app/StartupLog.h"
#include "platform/ChildProcess.h"
#include "platform/ExceptionFrame.h"
#include "platform/FileHelpers.h"
#include "platform/Log.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/ScreenText.h"
#include "ui/widgets/WithinScreen.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int configurationTimeoutMs = 10000;
const QString bugWindowTitle = QStringLiteral("Report a Bug");
} // namespace

MyBugController::MyBugController(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , description(new QPlainTextEdit(this))
    , console(new QPlainTextEdit(this))
    , SubmitButton(new QPushButton(QStringLiteral("Submit"), this))
    , Spinner(new QProgressBar(this))
    , _network(new QNetworkAccessManager(this))
{
    setWindowTitle(bugWindowTitle);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lq::plainLabel(QStringLiteral("Please describe the problem:"), this));
    layout->addWidget(description, 1);
    layout->addWidget(lq::plainLabel(QStringLiteral("Log:"), this));
    console->setReadOnly(true);
    layout->addWidget(console, 2);
    // A range of 0 to 0 turns the bar into an endless busy indicator.
    Spinner->setRange(0, 0);
    Spinner->hide();
    layout->addWidget(Spinner);
    layout->addWidget(SubmitButton, 0, Qt::AlignRight);
    connect(SubmitButton, &QPushButton::clicked, this, [this] { lq::uiFrame(this, "submit:", [this] { submit(); }); });
    resize(560, 480);
    WithinScreen::keep(this);
}

MyBugController::~MyBugController()
{
    if (_reply) {
        // Disconnecting first keeps the finished signal that abort emits from reaching
        // configurationArrived on a window being destroyed.
        _reply->disconnect(this);
        _reply->abort();
    }
}

void MyBugController::bugs()
{
    lq::uiFrame(this, "bugs", [this] {
        Spinner->hide();
        SubmitButton->show();
        // Without a log folder the log box is emptied rather than keeping an earlier text.
        const QByteArray logs = _logFolder.isEmpty() ? QByteArray() : StartupLog::reportedLogs(_logFolder);
        console->setPlainText(BugReport::redactCredentials(QString::fromUtf8(logs)));
        show();
        raise();
        activateWindow();
    });
}

void MyBugController::bugs(const QString& text)
{
    description->setPlainText(text);
    bugs();
}

void MyBugController::submit()
{
    // A click while the configuration request or curl is still running is ignored; finishSubmit
    // clears the flag on every ending.
    if (_submitting)
        return;
    _submitting = true;
    Spinner->show();
    SubmitButton->hide();

    // The whole text is redacted again, since the description is free text and the log box may
    // have changed since it was filled.
    const QString report = BugReport::redactCredentials(description->toPlainText() + QStringLiteral("\nLog:\n") + console->toPlainText());
    _reportFile = BugReport::tempfile();
    // The report is written whole before anything is sent; curl reads it later through the
    // -Fmessage=< argument, which sends the file's content as that form field.
    if (!lq::writeFileAtomically(_reportFile, report.toUtf8(), nullptr, { .ownerOnly = true })) {
        finishSubmit(false, QStringLiteral("The report could not be written to ") + _reportFile + QStringLiteral("."));
        return;
    }

    const QString server = docController ? docController->serverAddress() : QString();
    if (server.isEmpty()) {
        finishSubmit(false, QStringLiteral("Bug reports are off: no server address is set in the preferences."));
        return;
    }
    QNetworkRequest request(QUrl(server + QStringLiteral("/versions/bugs2.txt")));
    // AlwaysNetwork bypasses the cache, so each submit reads the current configuration. The
    // transfer stops after 10 seconds without progress.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(configurationTimeoutMs);
    _reply = _network->get(request);
    connect(_reply, &QNetworkReply::finished, this, [this] { lq::uiFrame(this, "submit:", [this] { configurationArrived(); }); });
}

void MyBugController::configurationArrived()
{
    // _reply is cleared first so the destructor never aborts a reply that has already finished;
    // deleteLater keeps the reply alive for readAll below.
    QNetworkReply* reply = _reply;
    _reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        finishSubmit(false, QStringLiteral("The report could not be sent: the server did not answer."));
        return;
    }
    QString why;
    // A configuration that yields no arguments ends the submit; the reason goes to the log and
    // into the alert.
    const std::optional<QStringList> fields = BugReport::curlArgumentsFromConfiguration(reply->readAll(), &why);
    if (!fields) {
        lq::log(QStringLiteral("MyBugController submit: configuration refused: ") + why);
        finishSubmit(false, QStringLiteral("The report could not be sent: ") + why + QStringLiteral("."));
        return;
    }
    // --fail makes curl exit non-zero on an HTTP error status, so a server refusal counts as a
    // failure and not as sent.
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--fail"),
        QStringLiteral("--max-time"), QStringLiteral("60"),
        QStringLiteral("-Fsubject=Lumenquill") + QString::number(BuildInfo::buildNumber),
        QStringLiteral("-Fmessage=<") + _reportFile};
    arguments += *fields;
    _curl = std::make_unique<lq::ChildProcess>();
    _curl->setWorkingFolder(QDir::homePath());
    _curl->setFinishedHandler([this](const lq::ProcessResult& result) {
        lq::uiFrame(this, "submit:", [&] {
            if (!result.started)
                lq::log(QStringLiteral("MyBugController submit: curl: ") + result.startError);
            // The report counts as sent only when curl started, did not crash and exited 0. For
            // example, an HTTP 500 under --fail ends with status 22, and the alert names that
            // number.
            const bool sent = result.started && !result.crashed && result.exitCode == 0;
            finishSubmit(sent, sent ? QString()
                                    : QStringLiteral("The report could not be sent (curl ended with status ") + QString::number(result.exitCode) + QStringLiteral(")."));
        });
    });
    _curl->start(QStringLiteral("/usr/bin/curl"), arguments);
}

void MyBugController::finishSubmit(bool sent, const QString& message)
{
    _submitting = false;
    Spinner->hide();
    SubmitButton->show();
    if (sent) {
        // On success the window hides before a parentless thank-you alert. A failure alert stays
        // on this window with the text kept, so the user can submit again.
        hide();
        lq::runAlert(nullptr, QStringLiteral("Thank You"), QStringLiteral("Your bug has been submitted and we appreciate your feedback in reporting bugs."));
    } else {
        lq::runAlert(this, bugWindowTitle, message);
    }
    Q_EMIT submitFinished(sent);
    // A successful report is followed by a user-asked version check, when a controller is set.
    if (sent && docController)
        docController->checkForUpdate(true);
}
