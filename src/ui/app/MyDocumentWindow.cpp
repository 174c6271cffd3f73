#include "ui/app/MyDocumentWindow.h"

#include "ui/app/DocumentMenus.h"
#include "ui/app/ExportController.h"
#include "ui/app/NotImportedSheet.h"
#include "ui/app/VersionList.h"
#include "document/LayoutControllerBase.h"
#include "document/MyDocument.h"
#include "ui/app/SendPanel.h"
#include "document/DocumentSiteBuilder.h"
#include "publish/Publisher.h"
#include "publish/SendController.h"
#include "ui/app/HostKeyQuestion.h"
#include "ui/editors/QZFiles.h"
#include "ui/editors/QZNavViewer.h"
#include "ui/editors/QZTrash.h"
#include "ui/editors/iphoto/QZiPhoto.h"
#include "ui/editors/iphoto/iPhoto.h"
#include "ui/app/ThemeCommands.h"
#include "ui/app/ThemeController.h"
#include "ui/editors/links/EasyLink.h"
#include "ui/editors/panes/QZAlbumEditor.h"
#include "ui/editors/panes/QZGroupEditor.h"
#include "ui/editors/panes/QZHtmlEditor.h"
#include "ui/editors/panes/QZPayPalEditor.h"
#include "ui/editors/panes/QZWebsiteEditor.h"
#include "ui/editors/photo/QZImageWell.h"
#include "ui/editors/text/EasyLinkOpener.h"
#include "ui/editors/text/QZTextEditor.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/FittedScrollArea.h"
#include "application/MyApplication.h"
#include "model/files/XmlFiles.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlTrash.h"
#include "templates/XmlStyleSheet.h"
#include "platform/DelayedCall.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyTabView.h"
#include "ui/widgets/PaintPacer.h"
#include "ui/widgets/ScreenText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <typeinfo>

namespace {

int slot(EditorKind kind)
{
    return static_cast<int>(kind);
}

// The window's own panel of a kind: the navigator, the photo editor, the
// text panes, the trash, files and iPhoto panes.
std::unique_ptr<EditorPanel> standardPanel(EditorKind kind)
{
    switch (kind) {
    case EditorKind::Navigator: return std::make_unique<QZNavViewer>();
    case EditorKind::ImageWell: return std::make_unique<QZImageWell>();
    case EditorKind::Album: return std::make_unique<QZAlbumEditor>();
    case EditorKind::Group: return std::make_unique<QZGroupEditor>();
    case EditorKind::Website: return std::make_unique<QZWebsiteEditor>();
    case EditorKind::Html: return std::make_unique<QZHtmlEditor>();
    case EditorKind::PayPal: return std::make_unique<QZPayPalEditor>();
    case EditorKind::Trash: return std::make_unique<QZTrash>();
    case EditorKind::Files: return std::make_unique<QZFiles>();
    case EditorKind::IPhoto: return std::make_unique<QZiPhoto>();
    }
    Q_UNREACHABLE();
    return nullptr;
}

const QString Editing = QStringLiteral("Editing");

} // namespace

MyDocumentWindow::MyDocumentWindow(MyDocument& document, lq::UserDefaults* defaults, QWidget* parent)
    : QWidget(parent)
    , _document(document)
    , _defaults(defaults)
    , _easyLink(std::make_unique<EasyLink>(*this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* outer = new QVBoxLayout(this);
    _masterTab = new MyTabView(this);
    outer->addWidget(_masterTab);
    // The queue's line and bar under the tabs: a build or an import shows
    // its progress whichever tab the user is on.
    _statusLine = lq::plainLabel(QString(), this);
    _progressBar = new QProgressBar(this);
    outer->addWidget(_statusLine);
    // An import's Cancel beside the bar.
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(_progressBar, 1);
    _cancelImport = new MyButton(0, QStringLiteral("Cancel"), this);
    _cancelImport->setObjectName(QStringLiteral("cancelImport"));
    _cancelImport->hide();
    // A click leaves the keyboard where the user types.
    _cancelImport->setFocusPolicy(Qt::TabFocus);
    progressRow->addWidget(_cancelImport);
    outer->addLayout(progressRow);
    connect(_cancelImport, &QPushButton::clicked, this, [this] { cancelImports(); });
    // Escape stops an import whatever has the keyboard in the window.
    _escapeImport = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    _escapeImport->setContext(Qt::WindowShortcut);
    _escapeImport->setEnabled(false);
    connect(_escapeImport, &QShortcut::activated, this, [this] { cancelImports(); });
    // A build changes them at every step: they are painted at the screen's pace.
    _queuePainting = new PaintPacer({ _statusLine, _progressBar }, this);
    _sender = std::make_unique<SendController>(&_document);
    _sender->setHostKeyQuestion([this](const HostKey& key) { return askToTrustHostKey(this, key); });
    _sendPanel = new SendPanel(*_sender, this);
    outer->addWidget(_sendPanel);
    // The tabs ask the room of the tab shown; what the window has beyond it
    // goes to the tab, or to the uploader's Details while they are open
    // under the Send tab.
    _masterTab->setHeightOfShownPage(true);
    const auto giveRoom = [this, outer] {
        const bool details = _sendPanel->detailsButton()->isChecked() && _masterTab->selectedIdentifier() == QStringLiteral("Send");
        outer->setStretchFactor(_masterTab, details ? 0 : 1);
        outer->setStretchFactor(_sendPanel, details ? 1 : 0);
    };
    connect(_sendPanel, &SendPanel::detailsShown, this, giveRoom);
    connect(_masterTab, &QTabWidget::currentChanged, this, giveRoom);
    giveRoom();
    _publisher = std::make_unique<Publisher>(_document, *_sender);
    _builder = std::make_unique<DocumentSiteBuilder>(_document);
    _publisher->setSiteBuilder(_builder.get());

    QWidget* send = buildTabs();
    _menuBar = DocumentMenus(*this).buildMenuBar();
    outer->setMenuBar(_menuBar);
    connectDocument();
    lq::uiFrame(this, "windowControllerDidLoadNib:", [&] { windowControllerDidLoadNib(send); });
    placeWithinScreen();
}

QWidget* MyDocumentWindow::buildEditingTab()
{
    // The navigator beside the editor area, the inner tabs below.
    auto* editing = new QWidget;
    auto* editingLayout = new QVBoxLayout(editing);
    _tabView = new MyTabView(editing);
    auto* content = _split = new QSplitter(Qt::Horizontal);
    _navigator = new QWidget(content);
    new QVBoxLayout(_navigator);
    // A pane larger than the room the window leaves it scrolls, whole, in
    // its area: it neither squeezes the navigator nor makes the window
    // larger than a laptop's screen.
    auto* editorArea = new FittedScrollArea(content);
    editorArea->setFrameShape(QFrame::NoFrame);
    _editor = new QWidget;
    new QVBoxLayout(_editor);
    editorArea->setWidget(_editor);
    content->addWidget(_navigator);
    content->addWidget(editorArea);
    content->setStretchFactor(1, 1);
    content->setChildrenCollapsible(false);
    _navigator->setMinimumWidth(100);
    connect(content, &QSplitter::splitterMoved, this, [content] {
        const QList<int> sizes = content->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (sizes.size() == 2 && sizes[0] > total / 2)
            content->setSizes({total / 2, total - total / 2});
    });
    // The layout editor puts its pages in the "layout" and "preview" tabs.
    _tabView->addTabViewItem(QStringLiteral("content"), QStringLiteral("Content"), content);
    _tabView->addTabViewItem(QStringLiteral("layout"), QStringLiteral("Layout"), new QWidget);
    _tabView->addTabViewItem(QStringLiteral("preview"), QStringLiteral("Preview"), new QWidget);
    editingLayout->addWidget(_tabView);
    return editing;
}

QWidget* MyDocumentWindow::buildTabs()
{
    QWidget* editing = buildEditingTab();
    _activity = new QPlainTextEdit;
    _activity->setReadOnly(true);
    // The log only grows: what the queue writes is added, with nothing to undo.
    _activity->setUndoRedoEnabled(false);
    _versions = new VersionList(_document);
    _versions->setEditModeHandler([this] { switchToEditMode(); });
    // The theme library takes the place of this one once the panels are made.
    auto* themes = new QWidget;
    auto* send = new QWidget;
    _masterTab->addTabViewItem(Editing, QStringLiteral("Editing"), editing);
    _masterTab->addTabViewItem(QStringLiteral("Activity"), QStringLiteral("Activity"), _activity);
    _masterTab->addTabViewItem(QStringLiteral("Versions"), QStringLiteral("Versions"), _versions);
    _masterTab->addTabViewItem(QStringLiteral("Themes"), QStringLiteral("Themes"), themes);
    _masterTab->addTabViewItem(QStringLiteral("Send"), QStringLiteral("Send"), send);
    _masterTab->localize();
    _tabView->localize();
    connectTabs(_masterTab);
    connectTabs(_tabView);
    return send;
}

void MyDocumentWindow::connectDocument()
{
    _document.setEditedHandler([this](bool edited) { setWindowModified(edited); });
    _document.queue().setDisplayHandler([this] { showActivity(); });
    _queuePainting->setBeforePaint([this] { showActivityLog(); });
    _document.queue().setRefreshHandler([this] { refreshEditor(); });
    _document.setReloadHandler([this] { showRevertedSite(); });
    _document.setContentEditingHandler([this] { layoutDidContentEditing(); });
    // Told after the queue's turn that ended the import, never inside it:
    // the sheet waits for the user.
    _document.setNotImportedHandler([this](const QList<lq::RefusedPicture>& refused, int given) {
        lq::performAfter(this, QStringLiteral("picturesNotImported:"), 0.0,
            [this, refused, given] { lq::uiFrame(this, "picturesNotImported:", [&] { NotImportedSheet::run(this, refused, given); }); });
    });
}

void MyDocumentWindow::loadPanels()
{
    const lq::Services& services = lq::services();
    if (services.layoutFactory)
        _layout = services.layoutFactory(*this);
    _document.setLayout(_layout.get());
    // The navigator and the panels, each given the document.
    for (int kind = 0; kind < 10; ++kind) {
        const auto editorKind = static_cast<EditorKind>(kind);
        std::unique_ptr<EditorPanel> made = services.panelFactory ? services.panelFactory(editorKind) : nullptr;
        _panels[kind] = made ? std::move(made) : standardPanel(editorKind);
    }
    QWidget* navView = _panels[slot(EditorKind::Navigator)]->superView();
    _navigator->layout()->addWidget(navView);
    // The navigator keeps the width its buttons need, and 100 at least.
    _navigator->setMinimumWidth(std::max(100, _navigator->layout()->minimumSize().width()));
    for (auto kind : {EditorKind::Navigator, EditorKind::Album, EditorKind::Group, EditorKind::PayPal, EditorKind::Website,
             EditorKind::ImageWell, EditorKind::Html, EditorKind::Trash, EditorKind::Files, EditorKind::IPhoto})
        _panels[slot(kind)]->setDocument(this);
}

void MyDocumentWindow::windowControllerDidLoadNib(QWidget* send)
{
    loadPanels();
    _themes = std::make_unique<ThemeController>(*this);
    _masterTab->setViewOfItem(QStringLiteral("Themes"), _themes->view());
    _export = new ExportController(this, send);
    _export->setSender(_publisher.get());
    _export->setSiteBuilder(_builder.get());
    _publisher->addObserver(_export);

    _document.setTestMode(true);
    _currentType = -1;
    if (_document.site())
        setCurrentObject(_document.site()->homepage());
    setWindowTitle(displayName() + QStringLiteral("[*]"));
    setWindowFilePath(_document.fileName());

    if (_document.siteNeedsRebuild())
        lq::performAfter(this, QStringLiteral("delayedRebuildEntireSite:"), 3.0, [this] { delayedRebuildEntireSite(); });
    setSimpleMode();
    _statusLine->hide();
    _progressBar->hide();
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xe8, 0xe8, 0xe8));
    setPalette(grey);
    showActivity();
    _versions->refreshFiles();
}

MyDocumentWindow::~MyDocumentWindow()
{
    lq::cancelAll(this);
    // The tab views tell of their tabs going away while they are torn down.
    disconnect(_masterTab, nullptr, this, nullptr);
    disconnect(_tabView, nullptr, this, nullptr);
    _themes.reset();
    _document.falseAlarm(true);
    _document.setLayout(nullptr);
    _layout.reset();
    _document.setEditedHandler({});
    _document.setReloadHandler({});
    _document.setContentEditingHandler({});
    _document.setNotImportedHandler({});
    _document.queue().setDisplayHandler({});
    _document.queue().setRefreshHandler({});
    _sender->setRetryHandler({});
    if (_sender->isRunning())
        _sender->cancel();
    // A publication that waits for the server's last answers after Cancel
    // stops at once: the window goes.
    if (_sender->isRunning())
        _sender->cancel();
    delete _sendPanel;
    _sendPanel = nullptr;
    // The publish panel's controller goes before its fields: the window hides
    // as it is taken down, and the field that had the focus then tells it
    // was left, to a controller whose window is no longer whole.
    _publisher->removeObserver(_export);
    delete _export;
    _export = nullptr;
    // The panels go before the views they are placed in.
    for (auto& panel : _panels)
        panel.reset();
    _linkOpener.reset();
    _easyLink.reset();
}

void MyDocumentWindow::setSimpleMode()
{
    lq::uiFrame(this, "setSimpleMode", [&] {
        const int rtl = MyApplication::instance() ? MyApplication::instance()->enableRTL() : 0;
        if (_layout)
            _layout->enableRTL(rtl);
        for (auto kind : {EditorKind::Album, EditorKind::Website, EditorKind::Group})
            _panels[slot(kind)]->enableRTL(rtl);
    });
}

bool MyDocumentWindow::windowShouldClose()
{
    // The Send tab is where a user ends a session after publishing: Close
    // closes the document from there as from Editing.
    const QString shown = _masterTab->selectedIdentifier();
    if (shown == Editing || shown == QStringLiteral("Send"))
        return true;
    setMainTab(Editing);
    return false;
}

QString MyDocumentWindow::displayName() const
{
    return QFileInfo(_document.fileName()).completeBaseName();
}

bool MyDocumentWindow::saveDocument()
{
    return lq::uiFrame(this, "saveDocument:", [&] {
        saveEditor();
        bool written = false;
        if (_document.saveAside([&written](bool saved) { written = saved; }))
            _document.finishSaving();
        if (!written)
            tellNotSaved();
        return written;
    });
}

bool MyDocumentWindow::saveDocumentAside(std::function<void()> then)
{
    return lq::uiFrame(this, "saveDocument:", [&] {
        saveEditor();
        const QPointer<MyDocumentWindow> window(this);
        if (_document.saveAside([window, then = std::move(then)](bool saved) {
                if (!window)
                    return;
                if (!saved)
                    window->tellNotSaved();
                else if (then)
                    then();
            }))
            return true;
        tellNotSaved();
        return false;
    });
}

void MyDocumentWindow::tellNotSaved()
{
    lq::runAlert(this, QStringLiteral("The website could not be saved"),
        QStringLiteral("\"") + displayName() + QStringLiteral("\" was not saved: ") + _document.lastError());
}

bool MyDocumentWindow::saveForPublication()
{
    return lq::uiFrame(this, "saveDocument", [&] {
        saveEditor();
        // The files are written while the window goes on; the build that
        // follows waits for them and is not made when they could not be.
        const QPointer<MyDocumentWindow> window(this);
        if (_document.saveForPublicationAside([window](bool saved) {
                if (!saved && window)
                    window->tellNotPublished();
            }))
            return true;
        tellNotPublished();
        return false;
    });
}

void MyDocumentWindow::tellNotPublished()
{
    lq::runAlert(this, QStringLiteral("The website could not be saved"),
        QStringLiteral("\"") + displayName() + QStringLiteral("\" was not saved, so it was not published: ") + _document.lastError());
}

bool MyDocumentWindow::shouldCloseDocument()
{
    // A change of the site's files still being written is waited for
    // without holding the window: the window closes (or asks) once it is,
    // as one that failed leaves the site edited again. Quitting waits.
    _document.takeInWritten();
    if (_document.isSaving()) {
        if (!_quitting) {
            const QPointer<MyDocumentWindow> window(this);
            _document.whenTakenIn([window] {
                if (window)
                    window->close();
            });
            return false;
        }
        _document.finishSaving();
    }
    saveEditor();
    if (!_document.isDocumentEdited())
        return true;
    const int choice = lq::runAlert(this, QStringLiteral("Save changes to \"") + displayName() + QStringLiteral("\" before closing?"),
        QStringLiteral("If you don't save, your changes will be lost."),
        {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")});
    if (choice == 0) {
        if (_quitting)
            return saveDocument();
        // Written without holding the window, which closes once it is (and
        // asks again about what was typed meanwhile); a save that failed is
        // told, and the window stays.
        const QPointer<MyDocumentWindow> window(this);
        saveDocumentAside([window] {
            if (window)
                window->close();
        });
        return false;
    }
    if (choice != 1)
        return false;
    _document.closeWithoutSaving();
    return true;
}

bool MyDocumentWindow::closeForQuit()
{
    _quitting = true;
    const bool closed = close();
    _quitting = false;
    return closed;
}

void MyDocumentWindow::windowWillClose()
{
    if (_defaults) {
        _defaults->setString(QStringLiteral("DocWindowPos"), QString::fromLatin1(saveGeometry().toBase64()));
        _defaults->synchronize();
    }
}

void MyDocumentWindow::closeEvent(QCloseEvent* event)
{
    // Quitting closes from any tab; a close of the window alone first returns to "Editing".
    if (_closing || (!_quitting && !windowShouldClose()) || !shouldCloseDocument()) {
        event->ignore();
        return;
    }
    _closing = true;
    windowWillClose();
    event->accept();
    Q_EMIT closed(this);
}

void MyDocumentWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (_layout)
        _layout->layoutViewSelectedObjectRefresh();
}

void MyDocumentWindow::delayedRebuildEntireSite()
{
    lq::uiFrame(this, "delayedRebuildEntireSite:", [&] {
        lq::runAlert(this, QStringLiteral("Rebuild Website"),
            QStringLiteral("Lumenquill has detected your site needs to be rebuilt - this will optimize your file and correct any errors."));
        prepareForExport([] {});
    });
}

void MyDocumentWindow::prepareForExport(std::function<void()> then)
{
    _builder->buildSite(
        std::move(then),
        [this](const QString& why) {
            if (_export)
                _export->buildFailed(why);
        },
        {});
}

// --- Current object -----------------------------------------------------------

EditorPanel* MyDocumentWindow::panel(EditorKind kind) const
{
    return _panels[slot(kind)].get();
}

EditorPanel* MyDocumentWindow::panelFor(int editorKind, int type) const
{
    if (editorKind == 0) {
        switch (type) {
        case 0: return panel(EditorKind::Website);
        case 1: return panel(EditorKind::Album);
        case 2: return panel(EditorKind::Group);
        case 3: return panel(EditorKind::ImageWell);
        // The panes over the site's own trees follow every change too.
        case 4: return panel(EditorKind::Trash);
        case 6: return panel(EditorKind::Files);
        case 7: return panel(EditorKind::IPhoto);
        default: return nullptr;
        }
    }
    if (type == 0)
        return panel(EditorKind::Html);
    if (type == 1)
        return panel(EditorKind::PayPal);
    return nullptr;
}

void MyDocumentWindow::showRevertedSite()
{
    lq::uiFrame(this, "showRevertedSite", [&] {
        // Every panel was loaded from the trees the document had: what its
        // controls hold goes into none of the new ones.
        _loadedPanel = nullptr;
        _loadedFrom.reset();
        // The panes over the site's own trees find the new ones.
        for (auto kind : {EditorKind::Navigator, EditorKind::Trash, EditorKind::Files})
            _panels[slot(kind)]->setDocument(this);
        if (_layout)
            _layout->updateTemplateSelector();
        // The home page's site settings, loaded from the new site.
        _currentType = 0;
        _currentEditor = 0;
        _currentAlbum.clear();
        if (_document.site())
            setCurrentObject(_document.site()->homepage());
        showPageAnew();
        _versions->refreshFiles();
    });
}

void MyDocumentWindow::loadPanel(EditorPanel& panel)
{
    // Noted first: a panel that shows another object while it loads notes that one.
    _loadedPanel = &panel;
    _loadedFrom = currentObject();
    panel.loadEditor();
}

bool MyDocumentWindow::mayStore(EditorPanel& panel)
{
    const std::shared_ptr<XmlBase> loadedFrom = _loadedFrom.lock();
    return _loadedPanel == &panel && loadedFrom && loadedFrom == currentObject();
}

void MyDocumentWindow::setCurrentObject(XmlBase* object)
{
    lq::uiFrame(this, "setCurrentObject:", [&] {
        saveEditor();
        if (_currentEditor == 0 && _currentType == 1)
            panel(EditorKind::Album)->clearLastPhotoUUID();
        if (_lastEditView) {
            _lastEditView->hide();
            _editor->layout()->removeWidget(_lastEditView);
            _lastEditView->setParent(nullptr);
            _lastEditView = nullptr;
        }
        _currentObjectUUID = object ? object->UUID() : QString();

        EditorPanel* chosen = nullptr;
        int type = _currentType;
        QString album = _currentAlbum;
        int editorKind = _currentEditor;
        if (object) {
            const std::type_info& cls = typeid(*object);
            if (cls == typeid(XmlTrash)) {
                chosen = panel(EditorKind::Trash), type = 4, album.clear(), editorKind = 0;
            } else if (cls == typeid(XmlFiles)) {
                chosen = panel(EditorKind::Files), type = 6, album.clear(), editorKind = 0;
            } else if (cls == typeid(iPhoto)) {
                // The site's row or the library itself: the pane shows the
                // document's own library.
                chosen = panel(EditorKind::IPhoto), type = 7, album.clear(), editorKind = 0;
            } else if (cls == typeid(XmlGroup)) {
                chosen = panel(EditorKind::Group), type = 2, album = object->UUID(), editorKind = 0;
            } else if (cls == typeid(XmlHomePage)) {
                chosen = panel(_currentEditor == 0 ? EditorKind::Website : EditorKind::Html), type = 0, album.clear();
            } else if (cls == typeid(XmlAlbum)) {
                chosen = panel(_currentEditor == 0 ? EditorKind::Album : EditorKind::PayPal), type = 1, album = object->UUID();
                editorKind = _currentEditor == 0 ? 0 : 1;
            } else if (dynamic_cast<XmlPhoto*>(object)) {
                chosen = panel(EditorKind::ImageWell), type = 3, editorKind = 0;
                album = object->parent() ? object->parent()->UUID() : QString();
            }
        }
        if (chosen) {
            _lastEditView = chosen->superView();
            _lastEditView->setParent(_editor);
            _editor->layout()->addWidget(_lastEditView);
            _lastEditView->show();
            _currentType = type;
            _currentAlbum = album;
            _currentEditor = editorKind;
            loadPanel(*chosen);
        }
        panel(EditorKind::Navigator)->selectObject(object);
    });
}

std::shared_ptr<XmlBase> MyDocumentWindow::currentObject()
{
    XmlSite* site = _document.site();
    auto homepage = [&]() -> std::shared_ptr<XmlBase> {
        return site && site->homepage() ? site->homepage()->shared_from_this() : nullptr;
    };
    auto answer = lq::uiFrame(this, "currentObject", [&]() -> std::shared_ptr<XmlBase> {
        if (_currentType == 7)
            return iPhotoLibrary();
        if (auto live = XmlBase::UUID(_currentObjectUUID))
            return live;
        switch (_currentType) {
        case 0: return homepage();
        case 1:
        case 2: {
            XmlAlbum* album = currentAlbum();
            return album ? album->shared_from_this() : nullptr;
        }
        case 4: return site && site->trash() ? site->trash()->shared_from_this() : nullptr;
        case 6: return site && site->files() ? site->files()->shared_from_this() : nullptr;
        default: break;
        }
        _currentType = 0;
        _currentAlbum.clear();
        return homepage();
    });
    if (!answer) {
        _currentType = 0;
        _currentAlbum.clear();
        answer = homepage();
    }
    return answer;
}

std::shared_ptr<iPhoto> MyDocumentWindow::iPhotoLibrary()
{
    if (!_iPhotoLibrary) {
        _iPhotoLibrary = iPhoto::create();
        _iPhotoLibrary->importFromLibrary();
    }
    return _iPhotoLibrary;
}

QString MyDocumentWindow::photoFolder()
{
    if (_defaults && _defaults->hasKey(QStringLiteral("AddPhotosFolder")))
        return _defaults->stringForKey(QStringLiteral("AddPhotosFolder"));
    return _photoFolder;
}

void MyDocumentWindow::setPhotoFolder(const QString& folder)
{
    _photoFolder = folder;
    if (!_defaults)
        return;
    _defaults->setString(QStringLiteral("AddPhotosFolder"), folder);
    _defaults->synchronize();
}

XmlAlbum* MyDocumentWindow::currentAlbum()
{
    XmlSite* site = _document.site();
    if (!site)
        return nullptr;
    if (!_currentAlbum.isEmpty()) {
        if (auto* album = dynamic_cast<XmlAlbum*>(XmlBase::UUID(_currentAlbum).get()))
            return album;
    }
    return dynamic_cast<XmlAlbum*>(site->defaultAlbum().get());
}

bool MyDocumentWindow::testMode() const
{
    return _document.testMode();
}

void MyDocumentWindow::saveEditor()
{
    lq::uiFrame(this, "saveEditor", [&] {
        if (_layout)
            _layout->saveEdits();
        // Asked first: an object that went away falls back to another type.
        currentObject();
        if (EditorPanel* current = panelFor(_currentEditor, _currentType); current && mayStore(*current))
            current->saveEditor();
    });
}

void MyDocumentWindow::refreshEditor(bool relayoutPage)
{
    lq::uiFrame(this, "refreshEditor", [&] {
        if (relayoutPage && _layout && showsLayout())
            _layout->refreshEditor();
        if (EditorPanel* current = panelFor(_currentEditor, _currentType))
            current->refreshEditor();
    });
}

bool MyDocumentWindow::showsLayout() const
{
    const QString shown = _tabView->selectedIdentifier();
    return shown == QStringLiteral("layout") || shown == QStringLiteral("preview");
}

void MyDocumentWindow::layoutDidContentEditing()
{
    lq::uiFrame(this, "layoutDidContentEditing", [&] {
        if (EditorPanel* current = panelFor(_currentEditor, _currentType))
            loadPanel(*current);
    });
}

void MyDocumentWindow::setEasyLinkOpener(std::unique_ptr<EasyLinkOpener> opener)
{
    _linkOpener = std::move(opener);
}

void MyDocumentWindow::switchToContentEditor()
{
    _tabView->selectTabViewItemWithIdentifier(QStringLiteral("content"));
}

void MyDocumentWindow::switchToHTMLEditor()
{
    lq::uiFrame(this, "switchToHTMLEditor", [&] {
        saveEditor();
        _currentEditor = 1;
        loadPanel(*panel(EditorKind::Html));
        setCurrentObject(currentObject().get());
    });
}

void MyDocumentWindow::switchToPayPalEditor()
{
    lq::uiFrame(this, "switchToPayPalEditor", [&] {
        saveEditor();
        _currentEditor = 1;
        loadPanel(*panel(EditorKind::PayPal));
        setCurrentObject(currentObject().get());
    });
}

void MyDocumentWindow::switchToRegularEditor()
{
    lq::uiFrame(this, "switchToRegularEditor", [&] {
        saveEditor();
        _currentEditor = 0;
        loadPanel(*panel(_currentType == 1 ? EditorKind::Album : EditorKind::Website));
        setCurrentObject(currentObject().get());
    });
}

int MyDocumentWindow::getMenuItemState(int tag)
{
    if (_currentEditor != 0 || _currentType < 0 || _currentType > 3)
        return -1;
    return panelFor(0, _currentType)->getMenuItemState(tag);
}

void MyDocumentWindow::updateNavEditor()
{
    panel(EditorKind::Navigator)->reloadData();
    refreshEditor();
}

int MyDocumentWindow::numPagesUsingStylesheet(XmlStyleSheet* sheet)
{
    return lq::uiFrame(this, "numPagesUsingStylesheet:", [&] {
        int count = 0;
        if (!sheet)
            return count;
        for (const auto& item : _document.webItems()) {
            if (auto* page = dynamic_cast<XmlAlbum*>(item.get()); page && page->templateNum() == sheet->templateSeqNum())
                ++count;
        }
        return count;
    });
}

// --- Tabs and the queue's activity: MyDocumentWindowTabs.cpp ----------------

void MyDocumentWindow::switchToEditMode()
{
    setMainTab(Editing);
}

// --- Menus and commands -------------------------------------------------------------

QAction* MyDocumentWindow::menuItem(int tag) const
{
    for (QAction* menu : _menuBar->actions()) {
        if (!menu->menu())
            continue;
        for (QAction* item : menu->menu()->actions()) {
            if (lq::widgetTag(item) == tag)
                return item;
        }
    }
    return nullptr;
}

void MyDocumentWindow::menuClicked(int tag)
{
    DocumentMenus(*this).menuClicked(tag);
}

void MyDocumentWindow::activate()
{
    if (_layout)
        _layout->activateTab(testMode());
}

void MyDocumentWindow::setNewTheme(const QString& path)
{
    ThemeCommands(*this).setNewTheme(path);
}

void MyDocumentWindow::easyLink(QZTextEditor* editor)
{
    lq::uiFrame(this, "easyLink:", [&] {
        if (!editor)
            editor = QZTextEditor::editorOf(QApplication::focusWidget());
        EasyLinkOpener* opener = _linkOpener ? _linkOpener.get() : static_cast<EasyLinkOpener*>(_easyLink.get());
        if (editor && opener)
            opener->easyLink(editor);
    });
}
