/*
 * Builds the window shown while no site is open and passes its commands to the document
 * controller. Each button carries a command tag that goes to menuClicked, the Recent pop-up opens
 * the chosen file through openDocumentAtPath, and Quit calls terminate. The pop-up is rebuilt
 * whenever the controller signals recentDocumentsChanged. Check for Updates is shown or hidden
 * again on preferencesChanged, depending on whether an update server address is set.
 */
#include "ui/app/StartWindow.h"

#include "ui/app/MyDocumentController.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ActionConnection.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyImageView.h"
#include "ui/widgets/MyLabel.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/ScreenText.h"
#include "ui/widgets/WithinScreen.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Where a recent website's item keeps its path; its tool tip shows the path.
constexpr int recentPathRole = Qt::UserRole + 1;
// The tag is named because the loop below keeps the button that carries it, for
// showCommandsThatWork.
constexpr int checkForUpdatesTag = 56;
} // namespace

StartWindow::StartWindow(MyDocumentController* controller, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , _controller(controller)
    , _recent(new MyPopUpButton(52, this))
{
    setWindowTitle(QStringLiteral("Lumenquill"));
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* logo = new MyImageView(2000, this);
    logo->setFixedSize(72, 72);
    logo->localize();
    header->addWidget(logo);
    auto* title = new MyLabel(0, QStringLiteral("<b>Lumenquill</b><br>Design your website and publish it."), this);
    title->setTextFormat(Qt::RichText);
    header->addWidget(title, 1);
    layout->addLayout(header);

    auto* buttons = new QGridLayout;
    // Each command has a grid cell: Help, for one, goes to row 1, column 1.
    const struct {
        int tag;
        const char* title;
        int row;
        int column;
    } commands[] = {
        {50, "New Website…", 0, 0},
        {51, "Open…", 0, 1},
        {53, "Preferences…", 1, 0},
        {55, "Help", 1, 1},
        {57, "Report a Bug…", 2, 0},
        {checkForUpdatesTag, "Check for Updates…", 2, 1},
    };
    for (const auto& command : commands) {
        auto* button = new MyButton(command.tag, QString::fromUtf8(command.title), this);
        button->localize();
        const int tag = command.tag;
        lq::connectAction(button, &QPushButton::clicked, _controller, "menuClicked:", [this, tag] { _controller->menuClicked(tag); });
        buttons->addWidget(button, command.row, command.column);
        // This must be set before showCommandsThatWork runs further down, since that method uses
        // the button.
        if (tag == checkForUpdatesTag)
            _checkForUpdates = button;
    }
    layout->addLayout(buttons);

    auto* recentRow = new QHBoxLayout;
    recentRow->addWidget(new MyLabel(0, QStringLiteral("Recent:"), this));
    recentRow->addWidget(_recent, 1);
    layout->addLayout(recentRow);
    lq::connectAction(_recent, &QComboBox::activated, _controller, "openRecent:", [this] {
        // The placeholder shown for an empty list carries no path, so choosing it opens nothing.
        const QString path = _recent->currentData(recentPathRole).toString();
        if (!path.isEmpty())
            _controller->openDocumentAtPath(path);
    });
    connect(_controller, &MyDocumentController::recentDocumentsChanged, this, &StartWindow::reloadRecent);
    reloadRecent();
    connect(_controller, &MyDocumentController::preferencesChanged, this, &StartWindow::showCommandsThatWork);
    showCommandsThatWork();
    setMinimumWidth(380);
    WithinScreen::keep(this);
    connect(new QShortcut(QKeySequence::Quit, this), &QShortcut::activated, _controller, [this] { _controller->terminate(); });
}

void StartWindow::reloadRecent()
{
    // The pop-up is cleared first so that each reload lists the controller's documents only once.
    _recent->clear();
    const QStringList recent = _controller->recentDocuments();
    _recent->setEnabled(!recent.isEmpty());
    if (recent.isEmpty()) {
        // Tag -1 sets the placeholder apart from the real entries, which are tagged from 0 upward
        // in list order.
        _recent->addItemWithTag(QStringLiteral("No recent websites"), -1);
        return;
    }
    int tag = 0;
    for (const QString& path : recent) {
        // completeBaseName drops the folder and the last extension: /sites/Garden.site shows as
        // Garden. The full path is kept in the item's data and its tool tip.
        _recent->addItemWithTag(QFileInfo(path).completeBaseName(), tag++);
        // count() - 1 is the index of the item just added.
        _recent->setItemData(_recent->count() - 1, path, recentPathRole);
        _recent->setItemData(_recent->count() - 1, lq::plainToolTip(path), Qt::ToolTipRole);
    }
}

void StartWindow::showCommandsThatWork()
{
    // The version check asks the update server: without one it is not offered.
    _checkForUpdates->setVisible(!_controller->serverAddress().isEmpty());
}
