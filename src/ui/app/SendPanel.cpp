/*
 * Shows one run of the uploader (SendController) and lets the user steer it. The constructor
 * builds the widgets, registers the panel as an observer and copies the uploader's present state,
 * so a panel made while a run is under way, or after one ended, shows that run. From then on the
 * observer calls keep it current. The status lines and the bar change only through one PaintPacer.
 * showCancel, called after most changes, keeps the Escape shortcut and the choice between the two
 * Cancel buttons in step with the uploader. The destructor removes the observer, so the uploader
 * holds the panel only while it exists.
 */
#include "ui/app/SendPanel.h"

#include "platform/ExceptionFrame.h"
#include "platform/Workspace.h"
#include "ui/widgets/LinesView.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyCancelButton.h"
#include "ui/widgets/PaintPacer.h"
#include "publish/SendController.h"
#include "ui/widgets/ScreenText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

SendPanel::SendPanel(SendController& sender, QWidget* parent)
    : QFrame(parent)
    , _sender(sender)
{
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    _title = lq::plainLabel(QString(), this);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    _status1 = lq::plainLabel(QString(), this);
    _status2 = lq::plainLabel(QString(), this);
    for (QLabel* line : {_status1, _status2}) {
        line->setWordWrap(true);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    _progress = new QProgressBar(this);
    // The lines and the bar change with every piece of every file sent:
    // they are painted together at the screen's pace.
    _painting = new PaintPacer({ _status1, _status2, _progress }, this);
    layout->addWidget(_title);
    layout->addWidget(_status1);
    layout->addWidget(_status2);
    // The bar between Details and the run's buttons, on one row.
    auto* buttons = new QHBoxLayout;
    _details = new QPushButton(QStringLiteral("Details"), this);
    _details->setCheckable(true);
    buttons->addWidget(_details);
    buttons->addWidget(_progress, 1);
    _open = new QPushButton(QStringLiteral("Open in browser"), this);
    _retry = new QPushButton(QStringLiteral("Retry"), this);
    _cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Starts hidden: showCancel swaps it in for _cancel only while the uploader reports
    // isBuilding.
    _stopBuild = new MyCancelButton(0, QStringLiteral("Cancel"), this);
    _stopBuild->hide();
    buttons->addWidget(_open);
    buttons->addWidget(_retry);
    buttons->addWidget(_cancel);
    buttons->addWidget(_stopBuild);
    layout->addLayout(buttons);
    // The tools' talk takes the room the window leaves under the tab shown,
    // and shows five lines at least: the lines and buttons above it keep
    // their height.
    _debug = new LinesView(5, this);
    layout->addWidget(_debug, 1);
    // Through eventFilter, Return, Enter and Escape press this button while it has the focus.
    _cancel->installEventFilter(this);
    connect(_cancel, &QPushButton::clicked, this, [this] { lq::uiFrame(this, "cancelButton:", [this] { _sender.cancel(); }); });
    connect(_stopBuild, &QPushButton::clicked, this, [this] { lq::uiFrame(this, "cancelExport:", [this] { _sender.cancel(); }); });
    connect(_retry, &QPushButton::clicked, this, [this] { lq::uiFrame(this, "retryFTP:", [this] { _sender.retryFTP(); }); });
    connect(_open, &QPushButton::clicked, this, [this] {
        lq::uiFrame(this, "openInBrowser:", [this] {
            const QUrl site(_sender.resultAddress());
            // The QPointer lets the alert go up without a parent window if the panel is gone by
            // the time this runs. A local file is named by its path rather than by its URL.
            const auto notOpened = [panel = QPointer<SendPanel>(this), site](const QString& why) {
                lq::runAlert(panel ? panel->window() : nullptr, QStringLiteral("The Site Did Not Open"),
                    (site.isLocalFile() ? site.toLocalFile() : site.toString()) + QStringLiteral(" could not be opened in the browser. ") + why);
            };
            QString why;
            // A false answer is reported at once, with the reason openURL wrote into why.
            if (!lq::openURL(site, &why, notOpened))
                notOpened(why);
        });
    });
    // Escape stops a run wherever it is, whatever has the keyboard in the window.
    _escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    _escape->setContext(Qt::WindowShortcut);
    // It stays off until showCancel sees a run under way, so Escape cancels nothing between runs.
    _escape->setEnabled(false);
    connect(_escape, &QShortcut::activated, this, [this] {
        lq::uiFrame(this, "cancelButton:", [this] {
            if (_sender.isRunning())
                _sender.cancel();
        });
    });
    connect(_details, &QPushButton::toggled, this, [this](bool open) { showDetails(open); });
    _sender.addObserver(this);
    // What the uploader holds when the panel is made.
    _title->setText(_sender.title());
    _cancel->setText(_sender.cancelTitle());
    // This is read once here; the observer calls below take over afterwards.
    stageChanged(_sender.status1(), _sender.status2());
    progressChanged(_sender.progress(), _sender.progressIndeterminate());
    _retry->setVisible(_sender.retryVisible());
    _open->setVisible(_sender.resultShown() && !_sender.resultAddress().isEmpty());
    showDetails(_sender.debugOpen());
    setVisible(_sender.panelVisible());
    showCancel();
}

SendPanel::~SendPanel()
{
    _sender.removeObserver(this);
}

void SendPanel::runStarted(const QString& title, bool test)
{
    _title->setText(title);
    _cancel->setText(_sender.cancelTitle());
    _retry->setVisible(false);
    _open->setVisible(false);
    // A connection test shows the tools' talk; a publication hides it.
    showDetails(test);
    setVisible(true);
    showCancel();
}

void SendPanel::stageChanged(const QString& stage, const QString& detail)
{
    _painting->change(
        [&] {
            _status1->setText(stage);
            _status2->setText(detail);
            // An empty detail hides the second line instead of leaving a blank row in the panel.
            _status2->setVisible(!detail.isEmpty());
        },
        { _status1, _status2 });
    // The uploader may have begun or ended its build along with the new stage, so the Cancel
    // buttons are checked again.
    showCancel();
}

void SendPanel::progressChanged(int percent, bool indeterminate)
{
    _painting->change(
        [&] {
            if (indeterminate) {
                // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a value.
                // The next determinate call restores 0 to 100: for example, 42 fills the bar to
                // 42%.
                _progress->setRange(0, 0);
            } else {
                _progress->setRange(0, 100);
                _progress->setValue(percent);
            }
        },
        { _progress });
}

void SendPanel::toolLine(const QString&)
{
    // The line itself is not used: the view is refreshed from the uploader's whole details text.
    showDetailLines();
}

void SendPanel::runEnded(const Ending& ending)
{
    showCancel();
    // A cancelled publication stays too, saying what arrived, until Close.
    if (ending.outcome == Outcome::Cancelled && !_sender.panelVisible()) {
        setVisible(false);
        return;
    }
    _title->setText(ending.title);
    stageChanged(ending.line, ending.detail);
    _cancel->setText(_sender.cancelTitle());
    // Retry appears only for a failure the ending marks as retryable, and Open only for a
    // publication that has an address.
    _retry->setVisible(ending.outcome == Outcome::Failed && ending.retry);
    _open->setVisible(ending.outcome == Outcome::Published && !ending.address.isEmpty());
    showDetailLines();
    setVisible(true);
    // A failure waits for the user: Return or Escape puts it away.
    if (ending.outcome == Outcome::Failed && _cancel->isVisibleTo(this))
        _cancel->setFocus(Qt::OtherFocusReason);
}

bool SendPanel::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride is accepted as well, so the window's Escape shortcut does not take the key
    // first. Only the KeyPress clicks, so one press clicks once.
    if (watched == _cancel && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier, such as Shift with Return, leaves the key to normal handling.
        const bool pressing = key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape);
        if (pressing) {
            // The button takes the key before any shortcut of the window.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                _cancel->click();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SendPanel::dismissed()
{
    // Escape is disabled so that a key pressed after the panel went away cancels nothing.
    _escape->setEnabled(false);
    _open->setVisible(false);
    setVisible(false);
}

void SendPanel::showCancel()
{
    _escape->setEnabled(_sender.isRunning());
    const bool building = _sender.isBuilding();
    // Nothing changes when the visible button already matches the building state, so the focus
    // moves only when a build begins.
    if (building == _stopBuild->isVisibleTo(this))
        return;
    _cancel->setVisible(!building);
    _stopBuild->setVisible(building);
    if (building)
        _stopBuild->setFocus(Qt::OtherFocusReason);
}

void SendPanel::showDetails(bool open)
{
    // The uploader keeps whether Details is open; the constructor reads it back through debugOpen.
    _sender.debugSetState(open);
    {
        // Signals are blocked so that setChecked does not emit toggled, which would call
        // showDetails again.
        const QSignalBlocker quiet(_details);
        _details->setChecked(open);
    }
    _debug->setVisible(open);
    showDetailLines();
    // While Details is open, the window can give the log more room.
    Q_EMIT detailsShown(open);
}

void SendPanel::showDetailLines()
{
    // The run's details in words; the tools' own talk stays in the debug log.
    if (!_debug->isVisibleTo(this) || _debug->toPlainText() == _sender.details())
        return;
    _debug->setPlainText(_sender.details());
    // The view is scrolled to the end so the latest lines stay in sight.
    _debug->verticalScrollBar()->setValue(_debug->verticalScrollBar()->maximum());
}
