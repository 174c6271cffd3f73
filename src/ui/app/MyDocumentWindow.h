#pragma once
#include "ui/editors/EditorHost.h"
#include "ui/editors/EditorPanel.h"

#include <QWidget>

#include <functional>
#include <memory>

class EasyLinkOpener;
class EasyLink;
class ExportController;
class LayoutControllerBase;
class DocumentSiteBuilder;
class Publisher;
class SendController;
class SendPanel;
class ThemeController;
class MyDocument;
class MyTabView;
class PaintPacer;
class QAction;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QShortcut;
class XmlAlbum;
class XmlBase;
class XmlStyleSheet;
class QSplitter;
class QZTextEditor;
class VersionList;
namespace lq {
class UserDefaults;
}

// The window of one open site: the outer tabs "Editing", "Activity",
// "Versions", "Themes" and "Send"; inside "Editing" the site navigator, the
// editor area that shows one panel at a time, and the inner tabs "content",
// "layout" and "preview"; under the tabs, whichever shows, the status line
// and bar of the site's queue while it works. It tracks the current object,
// swaps the panels when it changes and shows the document's edited mark.
//
// Its menu bar (made by DocumentMenus) carries the program's commands by
// tag (MenuTag): the application's go to the application controller
// (applicationMenuClicked), the document's to menuClicked, which hands the
// text commands on to the current panel. A menu checks its items as it
// opens (DocumentMenus::validateMenuItem), and every command is checked
// again when it is chosen, so a key shortcut never runs a command that is
// not available.
class MyDocumentWindow : public QWidget, public EditorHost {
    Q_OBJECT
public:
    // The window makes each panel through the services' panelFactory, and
    // for a kind it answers none of, its own: the navigator, the photo
    // editor, the text panes, and the trash, files and iPhoto panes. Its
    // layout editor comes from the services' layoutFactory; without one the
    // "layout" and "preview" tabs stay empty.
    //
    // The defaults keep the window frame ("DocWindowPos"); may be none.
    MyDocumentWindow(MyDocument& document, lq::UserDefaults* defaults, QWidget* parent = nullptr);
    ~MyDocumentWindow() override;

    MyDocument& document() override { return _document; }
    QWidget* myWindow() override { return this; }
    ExportController* exportController() { return _export; }
    // The uploader and its panel.
    SendController* sender() { return _sender.get(); }
    SendPanel* sendPanel() const { return _sendPanel; }

    // --- Set-up and close ---------------------------------------------------------
    void setSimpleMode();
    // The site's name as the window shows it ("MyWebsite" for "MyWebsite.lqxl").
    QString displayName() const;
    // Saves the document (pending panel values first) and waits for its
    // files to be written; a failure is told in an alert. Only quitting waits so.
    bool saveDocument();
    // The Save command: saves the document (pending panel values first)
    // without holding the window (MyDocument::saveAside), and without moving
    // the keyboard focus: what the user types on goes where it went, and
    // counts as an edit. A failure is told in an alert once the writing
    // ended; `then` is called once it was written. Answers whether the save
    // started.
    bool saveDocumentAside(std::function<void()> then = {});
    // The save before an export, a publication or a preview: what the open
    // editor holds is stored first, and the save adds a version only when
    // the site changed since the newest one. Its files are written without
    // holding the window (MyDocument::saveForPublicationAside), and the
    // build that follows waits for them; a failure is told in an alert, and
    // that build is not made. Answers whether the save started.
    bool saveForPublication();
    // With unsaved changes, asks whether to save them: Save saves them
    // without holding the window and answers false, the window closing once
    // they are written (when quitting: waits, and answers whether that
    // worked); Don't Save drops the changes with the pictures only they used
    // and answers true, Cancel false. A change of the site's files still
    // being written answers false, and the window closes (or asks) once it
    // is written.
    bool shouldCloseDocument();
    bool windowShouldClose();
    // Closes the window for quitting: from any tab, asking about unsaved changes.
    bool closeForQuit();
    void windowWillClose();
    void delayedRebuildEntireSite();
    // Rebuilds the site, then calls the operation.
    void prepareForExport(std::function<void()> then);

    // --- Current object and panels ------------------------------------------
    void setCurrentObject(XmlBase* object) override;
    std::shared_ptr<XmlBase> currentObject() override;
    XmlAlbum* currentAlbum() override;
    std::shared_ptr<iPhoto> iPhotoLibrary() override;
    // Kept under "AddPhotosFolder" in the user's defaults (for the window's
    // time only without them).
    QString photoFolder() override;
    void setPhotoFolder(const QString& folder) override;
    int currentType() const { return _currentType; }
    int currentEditor() const { return _currentEditor; }
    bool testMode() const;
    void saveEditor();
    // The panel shown, and the page the layout or preview tab shows laid
    // out again (unless relayoutPage is false).
    void refreshEditor(bool relayoutPage = true);
    // After the site or its theme was replaced: the layout or preview tab,
    // when shown, shows the current page with its own template again.
    void showPageAnew();
    // Whether showPageAnew lays a page out: the layout or preview tab is
    // shown, and a page in it.
    bool showsPageAnew();
    void layoutDidContentEditing();
    void switchToContentEditor();
    void switchToHTMLEditor() override;
    void switchToPayPalEditor() override;
    void switchToRegularEditor() override;
    // Opens the link picker for a rich-text editor (none: the one with the
    // keyboard focus): the window's link sheet, or the picker installed in
    // its place.
    void easyLink(QZTextEditor* editor) override;
    void setEasyLinkOpener(std::unique_ptr<EasyLinkOpener> opener);
    int getMenuItemState(int tag);
    void updateNavEditor() override;
    EasyLink& easyLink() override { return *_easyLink; }
    // How many album and group pages use the template; 0 after a failure.
    int numPagesUsingStylesheet(XmlStyleSheet* sheet);
    EditorPanel* panel(EditorKind kind) const;
    // The panel the window shows for the editor (0: the regular panes, 1:
    // HTML and PayPal) and the current object's type; none for other types.
    EditorPanel* panelFor(int editorKind, int type) const;
    QWidget* lastEditView() const { return _lastEditView; }

    // --- Tabs ---------------------------------------------------------------------
    void setMainTab(const QString& identifier);
    void switchToEditMode();
    // The theme library of the "Themes" tab.
    ThemeController* themeController() const { return _themes.get(); }
    MyTabView* masterTab() const { return _masterTab; }
    MyTabView* tabView() const { return _tabView; }
    bool tabViewShouldSelectTabViewItem(MyTabView* tabs, const QString& identifier);
    void tabViewDidSelectTabViewItem(MyTabView* tabs, const QString& identifier);

    QPlainTextEdit* activityView() const { return _activity; }
    // The "Versions" tab.
    VersionList* versionList() const { return _versions; }
    // The layout editor of the "layout" and "preview" tabs, or none.
    LayoutControllerBase* layout() const { return _layout.get(); }
    // The line under the tabs that names the queue's script under way.
    QLabel* statusLine() const { return _statusLine; }
    // The bar under it: the share done of the work the queue was given
    // since it was last idle (a whole build's, an import's), 0 to 100. The
    // line and the bar take each change of the queue at once and are
    // painted together at the screen's pace (PaintPacer); the Activity log
    // takes what the queue wrote with them.
    QProgressBar* progressBar() const { return _progressBar; }
    bool progressBarHidden() const;
    // Beside the bar while a photo import is under way: it stops the import
    // (MyDocument::cancelImports), as Escape anywhere in the window does
    // then (but while a publication runs: its Escape stops the publication).
    QPushButton* cancelImportButton() const { return _cancelImport; }
    void cancelImports();
    // The navigator beside the editor area: at least 100 wide, at most half.
    QSplitter* splitView() const { return _split; }

    // --- Menus and commands (DocumentMenus, DocumentCommands, ThemeCommands) ------
    QMenuBar* menuBar() const { return _menuBar; }
    // The item carrying the tag, or none.
    QAction* menuItem(int tag) const;
    // Performs the document command of the tag (see DocumentMenus).
    void menuClicked(int tag);
    // The layout editor shows the tab that fits the document's mode.
    void activate();
    // Brings the theme of the file into the site (see ThemeCommands); the
    // theme library's "apply" comes here too.
    void setNewTheme(const QString& path);

Q_SIGNALS:
    // After the window closed; its owner may then let it and its document go.
    void closed(MyDocumentWindow* window);
    // A command of the application (a tag below 100) was chosen in the window's menus.
    void applicationMenuClicked(int tag);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The alert of a save that failed, with why (MyDocument::lastError).
    void tellNotSaved();
    void tellNotPublished();
    // The frame stored when the window last closed, or its first size,
    // within the room of the screen (MyDocumentWindowFrame.cpp).
    void placeWithinScreen();
    // The window's parts, in the order the constructor makes them.
    QWidget* buildTabs();
    QWidget* buildEditingTab();
    void connectDocument();
    void loadPanels();
    void windowControllerDidLoadNib(QWidget* send);
    // After a revert: the new trees in every pane, the home page's site
    // settings shown.
    void showRevertedSite();
    // Loads the panel from the current object, noting both.
    void loadPanel(EditorPanel& panel);
    // Whether the panel's controls may be stored: it is the panel last
    // loaded, and what it was loaded from is still the current object.
    bool mayStore(EditorPanel& panel);

    void showActivity();
    // Cancel and Escape stop an import while one is under way.
    void showImportCancel();
    // The Activity log gets what the queue wrote since it was last shown.
    void showActivityLog();
    void connectTabs(MyTabView* tabs);
    bool showsLayout() const;
    // The layout editor shows the current album page.
    void showCurrentPage();

    MyDocument& _document;
    lq::UserDefaults* _defaults;
    MyTabView* _masterTab = nullptr;
    MyTabView* _tabView = nullptr;
    QWidget* _navigator = nullptr;
    QSplitter* _split = nullptr;
    QWidget* _editor = nullptr;
    QWidget* _lastEditView = nullptr;
    QPlainTextEdit* _activity = nullptr;
    VersionList* _versions = nullptr;
    QMenuBar* _menuBar = nullptr;
    std::unique_ptr<LayoutControllerBase> _layout;
    QLabel* _statusLine = nullptr;
    QProgressBar* _progressBar = nullptr;
    QPushButton* _cancelImport = nullptr;
    QShortcut* _escapeImport = nullptr;
    PaintPacer* _queuePainting = nullptr;
    // The queue's Activity text the log shows: its revision and length.
    quint64 _activityShownRevision = 0;
    qsizetype _activityShownLength = 0;
    ExportController* _export = nullptr;
    std::unique_ptr<SendController> _sender;
    std::unique_ptr<Publisher> _publisher;
    // Declared after the publisher, so that it goes first: its waits call the publisher.
    std::unique_ptr<DocumentSiteBuilder> _builder;
    SendPanel* _sendPanel = nullptr;
    std::unique_ptr<EditorPanel> _panels[10];
    // The window's own link sheet, and the picker a test installed in its
    // place for the panels' rich-text editors.
    std::unique_ptr<EasyLink> _easyLink;
    std::unique_ptr<EasyLinkOpener> _linkOpener;
    std::unique_ptr<ThemeController> _themes;
    std::shared_ptr<iPhoto> _iPhotoLibrary;

    // The panel last loaded and the element it was loaded from. A panel's
    // controls are stored only into that element, while it is the current
    // object: after a revert, or once the element is gone, they hold what
    // belongs to nothing the document has.
    EditorPanel* _loadedPanel = nullptr;
    std::weak_ptr<XmlBase> _loadedFrom;
    QString _currentObjectUUID;
    int _currentType = -1;
    QString _currentAlbum;
    int _currentEditor = 0;
    bool _closing = false;
    bool _quitting = false;
    // Where "Add Photos…" took pictures from, without user defaults.
    QString _photoFolder;
};
