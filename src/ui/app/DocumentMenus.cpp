// The document window's menus: the menu bar, the checks of its items and
// the commands they go to.
#include "ui/app/DocumentMenus.h"

#include "ui/app/DocumentCommands.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/ThemeCommands.h"
#include "ui/app/VersionList.h"
#include "document/MyDocument.h"
#include "model/site/XmlSite.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ControlTags.h"
#include "ui/widgets/MyMenu.h"
#include "ui/widgets/MyTabView.h"

#include <QMenuBar>

namespace {

// This is compared against the master tab's selected identifier.
const QString Editing = QStringLiteral("Editing");

struct MenuEntry {
    int tag;                 // 0: a separator
    const char* title;
    // An empty key sequence gives the item no shortcut.
    QKeySequence shortcut;
};

struct MenuDefinition {
    const char* title;
    QList<MenuEntry> entries;
};

// The list is built anew on each call; its order is the order of the menu bar and of each menu's
// items.
QList<MenuDefinition> menuDefinitions()
{
    using namespace MenuTag;
    return {
        {"&File",
            {{NewSite, "New Website…", QKeySequence::New}, {Open, "Open…", QKeySequence::Open}, {0, "", {}},
                {Close, "Close", QKeySequence::Close}, {Save, "Save", QKeySequence::Save},
                {SaveWithComment, "Save with Comment…", {}}, {SaveAs, "Save As…", QKeySequence::SaveAs},
                {Archive, "Archive…", {}}, {Versions, "Versions", {}}, {0, "", {}}, {Preferences, "Preferences…", QKeySequence::Preferences},
                {0, "", {}}, {Quit, "Quit", QKeySequence::Quit}}},
        {"&Site",
            {{AddAlbum, "Add Album Page", {}}, {AddGroup, "Add Group Page", {}}, {AddPhotos, "Add Photos…", {}}, {0, "", {}},
                {Watermark, "Watermark…", {}},
                {0, "", {}}, {Rebuild, "Rebuild Website", {}}, {Publish, "Publish", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
                {ExportWebsite, "Export Website…", {}}, {0, "", {}}, {Activity, "Activity", {}}}},
        {"&Theme", {{ImportTheme, "Import Theme…", {}}, {ExportTheme, "Export Theme…", {}}, {Themes, "Theme Library", {}}}},
        {"Te&xt",
            {{Bold, "Bold", QKeySequence::Bold}, {Italic, "Italic", QKeySequence::Italic}, {Underline, "Underline", QKeySequence::Underline},
                {0, "", {}}, {Heading, "Heading", {}}, {Normal, "Normal", {}}, {0, "", {}}, {AlignLeft, "Align Left", {}},
                {Center, "Center", {}}, {AlignRight, "Align Right", {}}, {0, "", {}}, {Link, "Link…", {}}}},
        {"&Help",
            {{Manual, "Lumenquill Help", QKeySequence::HelpContents}, {HelpIndex, "Help Index", {}}, {Tips, "Tips and Tricks", {}},
                {TemplatesPage, "More Templates", {}}, {Supplement, "Supplement", {}}, {0, "", {}}, {ReportBug, "Report a Bug…", {}}, {CheckForUpdates, "Check for Updates…", {}},
                {0, "", {}}, {About, "About Lumenquill", {}}}},
    };
}

} // namespace

DocumentMenus::DocumentMenus(MyDocumentWindow& window)
    : _window(window)
{
}

QMenuBar* DocumentMenus::buildMenuBar()
{
    auto* menuBar = new QMenuBar(&_window);
    MyDocumentWindow* window = &_window;
    for (const MenuDefinition& definition : menuDefinitions()) {
        // Titles are decoded from UTF-8 because some contain "…".
        auto* menu = new MyMenu(QString::fromUtf8(definition.title), menuBar);
        for (const MenuEntry& entry : definition.entries) {
            if (entry.tag == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* item = menu->addAction(QString::fromUtf8(entry.title));
            lq::setWidgetTag(item, entry.tag);
            item->setShortcut(entry.shortcut);
            // Each trigger builds a temporary DocumentMenus on the window, which needs only the
            // window, so no state is kept between choices.
            QObject::connect(item, &QAction::triggered, window, [window, item] { DocumentMenus(*window).chooseMenuItem(item); });
        }
        // Items show what they allow while the menu is open; closed, they
        // stay enabled so that their keys reach chooseMenuItem, which checks.
        QObject::connect(menu, &QMenu::aboutToShow, window, [window, menu] { DocumentMenus(*window).validateMenu(menu); });
        // The menu itself is the receiver, so this connection ends when the menu is destroyed.
        QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
            for (QAction* item : menu->actions())
                item->setEnabled(true);
        });
        menuBar->addMenu(menu);
        // The keys work wherever the focus is in the window.
        _window.addActions(menu->actions());
    }
    // The bar is localized once every menu has been added.
    MyMenu::localizeMenuBar(menuBar);
    return menuBar;
}

void DocumentMenus::validateMenu(QMenu* menu)
{
    // Separators are skipped; every other item is enabled only if validateMenuItem allows it.
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator())
            item->setEnabled(validateMenuItem(item));
    }
}

bool DocumentMenus::validateMenuItem(QAction* item)
{
    const int tag = lq::widgetTag(item);
    // Tags that are not document tags are always allowed.
    if (MenuTag::isDocumentTag(tag))
        return adjustMenuItem(item);
    return true;
}

bool DocumentMenus::adjustMenuItem(QAction* item)
{
    return lq::uiFrame(&_window, "adjustMenuItem:", [&] {
        // The check is cleared each time the menu opens, so a check from an earlier opening does
        // not linger.
        item->setChecked(false);
        item->setCheckable(false);
        const QString outer = _window.masterTab()->selectedIdentifier();
        const QString inner = _window.tabView()->selectedIdentifier();
        XmlSite* site = _window.document().site();
        const int currentType = _window.currentType();
        const int currentEditor = _window.currentEditor();
        using namespace MenuTag;
        switch (lq::widgetTag(item)) {
        case Save: case SaveAs: case Archive: case Versions: case SaveWithComment:
            return true;
        case Rebuild: case Publish: case ExportWebsite:
            // These items need a site that has a default album.
            return site && site->defaultAlbum() != nullptr;
        case Activity:
            return outer == Editing;
        case ImportTheme: case ExportTheme: case Themes:
            return outer == Editing && inner == QStringLiteral("preview");
        case AddGroup: case AddAlbum:
            return inner == QStringLiteral("content");
        case Watermark:
            // The current type must be 1 or 2 while the content tab is selected.
            return inner == QStringLiteral("content") && (currentType == 1 || currentType == 2);
        case AddPhotos:
            return inner == QStringLiteral("content") && currentEditor == 0 && currentType == 1;
        default: {
            // State 1 makes the item checked and enabled, 0 makes it enabled and unchecked, and
            // any other state disables it. Example: Bold in state 1 shows a check mark.
            const int state = _window.getMenuItemState(lq::widgetTag(item));
            if (state == 1) {
                item->setCheckable(true);
                item->setChecked(true);
            }
            return state == 0 || state == 1;
        }
        }
    });
}

void DocumentMenus::chooseMenuItem(QAction* item)
{
    lq::uiFrame(&_window, "menuClicked:", [&] {
        // The item is checked again here because shortcuts fire while every item is enabled.
        if (!validateMenuItem(item))
            return;
        const int tag = lq::widgetTag(item);
        // Application tags leave as a signal, document tags go to menuClicked, and all other tags
        // go to windowCommand, which handles only Link and Close.
        if (MenuTag::isApplicationTag(tag))
            Q_EMIT _window.applicationMenuClicked(tag);
        else if (MenuTag::isDocumentTag(tag))
            menuClicked(tag);
        else
            windowCommand(tag);
    });
}

void DocumentMenus::windowCommand(int tag)
{
    switch (tag) {
    case MenuTag::Link: _window.easyLink(nullptr); break;
    case MenuTag::Close: _window.close(); break;
    default: break;
    }
}

void DocumentMenus::menuClicked(int tag)
{
    lq::uiFrame(&_window, "menuClicked:", [&] {
        switch (tag) {
        case MenuTag::Save:
            // A save changes nothing the window shows: the keyboard focus and
            // the page stay as they are.
            _window.saveDocumentAside();
            break;
        case MenuTag::Rebuild:
            _window.document().rebuildEntireSite();
            _window.activate();
            break;
        case MenuTag::Publish: DocumentCommands(_window).publish(); break;
        case MenuTag::SaveAs: DocumentCommands(_window).fileSaveAs(); break;
        case MenuTag::Archive: DocumentCommands(_window).archiveDocument(); break;
        case MenuTag::Versions:
            // The content editor is switched to first, then the Versions tab is shown and its list
            // reread.
            _window.switchToContentEditor();
            _window.setMainTab(QStringLiteral("Versions"));
            _window.versionList()->refreshFiles();
            break;
        case MenuTag::SaveWithComment: DocumentCommands(_window).saveWithComment(); break;
        case MenuTag::Activity: _window.setMainTab(QStringLiteral("Activity")); break;
        case MenuTag::ImportTheme: ThemeCommands(_window).importTemplate(); break;
        case MenuTag::ExportTheme: ThemeCommands(_window).exportTemplate(); break;
        case MenuTag::Themes: ThemeCommands(_window).themes(); break;
        case MenuTag::AddGroup: _window.panel(EditorKind::Navigator)->addGroup(); break;
        case MenuTag::AddAlbum: _window.panel(EditorKind::Navigator)->addAlbum(); break;
        case MenuTag::AddPhotos: _window.panel(EditorKind::Album)->addPhotos(); break;
        case MenuTag::ExportWebsite: DocumentCommands(_window).exportWebsite(); break;
        case MenuTag::Watermark: DocumentCommands(_window).watermark(); break;
        default:
            // Panel tags reach a panel only when editor 0 is current and the current type is 0 to
            // 3; any other tag is ignored.
            if (MenuTag::isPanelTag(tag) && _window.currentEditor() == 0 && _window.currentType() >= 0 && _window.currentType() <= 3)
                _window.panelFor(0, _window.currentType())->menuClicked(tag);
            break;
        }
    });
}
