// The document window's tabs (which may be chosen, what showing one does)
// and what it shows of the processor queue's work: the status line, the bar
// and the Activity tab's log.
#include "ui/app/MyDocumentWindow.h"

#include "ui/app/ExportController.h"
#include "ui/app/ThemeController.h"
#include "ui/app/VersionList.h"
#include "document/LayoutControllerBase.h"
#include "document/MyDocument.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlSite.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyTabView.h"
#include "ui/widgets/PaintPacer.h"
#include "publish/SendController.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextCursor>

void MyDocumentWindow::connectTabs(MyTabView* tabs)
{
    tabs->setProperty("previousIndex", tabs->currentIndex());
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int index) {
        const int previous = tabs->property("previousIndex").toInt();
        if (index == previous)
            return;
        const QString identifier = tabs->selectedIdentifier();
        if (!tabViewShouldSelectTabViewItem(tabs, identifier)) {
            const QSignalBlocker block(tabs);
            tabs->setCurrentIndex(previous);
            return;
        }
        tabs->setProperty("previousIndex", index);
        tabViewDidSelectTabViewItem(tabs, identifier);
    });
}

void MyDocumentWindow::setMainTab(const QString& identifier)
{
    _masterTab->selectTabViewItemWithIdentifier(identifier);
}

bool MyDocumentWindow::tabViewShouldSelectTabViewItem(MyTabView* tabs, const QString& identifier)
{
    Q_UNUSED(tabs);
    return lq::uiFrame(this, "tabView:shouldSelectTabViewItem:", [&] {
        if (_layout)
            _layout->saveEdits();
        if (identifier != QStringLiteral("layout") && identifier != QStringLiteral("preview"))
            return true;
        XmlSite* site = _document.site();
        if (site && site->defaultAlbum())
            return true;
        lq::runAlert(this, QStringLiteral("Error"),
            QStringLiteral("There are no webpages in the website.  Add a webpage before Previewing or editing Template"));
        return false;
    });
}

void MyDocumentWindow::tabViewDidSelectTabViewItem(MyTabView* tabs, const QString& identifier)
{
    // The publish panel reads its settings and folders anew when it shows.
    if (tabs == _masterTab && identifier == QStringLiteral("Send") && _export)
        _export->updateGUI();
    // The snapshots of the saves made since it last showed.
    if (tabs == _masterTab && identifier == QStringLiteral("Versions"))
        _versions->refreshFiles();
    if (tabs == _masterTab && identifier == QStringLiteral("Themes") && _themes)
        _themes->tabShown();
    if (tabs != _tabView)
        return;
    lq::uiFrame(this, "tabView:didSelectTabViewItem:", [&] {
        if (identifier == QStringLiteral("content")) {
            _statusLine->hide();
            _document.setTestMode(true);
        } else if (identifier == QStringLiteral("preview")) {
            _statusLine->show();
            saveEditor();
            _document.setTestMode(true);
            showCurrentPage();
            // The canvas takes the keys of the tab the user chose.
            if (_layout)
                _layout->focusCanvas();
        } else if (identifier == QStringLiteral("layout")) {
            _statusLine->hide();
            if (_layout)
                _layout->compactUI(true);
            _document.setTestMode(false);
            saveEditor();
            showCurrentPage();
            if (_layout)
                _layout->focusCanvas();
        }
    });
}

void MyDocumentWindow::showCurrentPage()
{
    if (XmlAlbum* album = currentAlbum(); album && _layout)
        _layout->setPreviewPageIndex(album->UUID(), -1);
}

void MyDocumentWindow::showPageAnew()
{
    // The page the layout or preview tab showed may belong to the trees just
    // replaced: the tab shows the current page of the new ones.
    if (showsLayout())
        showCurrentPage();
}

bool MyDocumentWindow::showsPageAnew()
{
    return showsLayout() && _layout && currentAlbum();
}

bool MyDocumentWindow::progressBarHidden() const
{
    return _progressBar->isHidden();
}

void MyDocumentWindow::showActivity()
{
    // The queue tells of every step: the line and the bar take it at once,
    // and what changed of them is painted (the log with it) at most once a
    // frame. While the queue works the status line tells of its head
    // script; once it is idle the line goes.
    const auto& queue = _document.queue();
    const QString line = queue.statusHidden() ? QString() : queue.statusMessage();
    const bool shown = !queue.statusHidden();
    // The share done is a percentage already.
    const int share = static_cast<int>(queue.progress());
    const bool lineChanged = _statusLine->text() != line || _statusLine->isVisibleTo(this) != shown;
    const bool barChanged = _progressBar->value() != share || _progressBar->isVisibleTo(this) != shown;
    const auto set = [&] {
        if (lineChanged) {
            _statusLine->setText(line);
            _statusLine->setVisible(shown);
        }
        if (barChanged) {
            _progressBar->setVisible(shown);
            _progressBar->setValue(share);
        }
    };
    showImportCancel();
    if (lineChanged && barChanged)
        _queuePainting->change(set, { _statusLine, _progressBar });
    else if (lineChanged)
        _queuePainting->change(set, { _statusLine });
    else if (barChanged)
        _queuePainting->change(set, { _progressBar });
    else
        _queuePainting->change({}, { _activity });
}

void MyDocumentWindow::showImportCancel()
{
    const bool importing = _document.importsUnderWay();
    if (_cancelImport->isVisibleTo(this) != importing)
        _cancelImport->setVisible(importing);
    // A publication's Escape is its own while it runs.
    _escapeImport->setEnabled(importing && !_sender->isRunning());
}

void MyDocumentWindow::cancelImports()
{
    lq::uiFrame(this, "cancelImport:", [&] {
        _document.cancelImports();
        showImportCancel();
    });
}

void MyDocumentWindow::showActivityLog()
{
    if (!_activity)
        return;
    const ProcessorQueue& queue = _document.queue();
    const QString& text = queue.activityText();
    if (queue.activityRevision() == _activityShownRevision && text.size() == _activityShownLength)
        return;
    if (queue.activityRevision() == _activityShownRevision && text.size() > _activityShownLength) {
        QTextCursor end(_activity->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text.mid(_activityShownLength));
    } else {
        _activity->setPlainText(text);
    }
    _activityShownRevision = queue.activityRevision();
    _activityShownLength = text.size();
    _activity->verticalScrollBar()->setValue(_activity->verticalScrollBar()->maximum());
}
