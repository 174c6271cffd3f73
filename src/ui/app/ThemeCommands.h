#pragma once

#include <QString>

#include <memory>

class MyDocumentWindow;
class ThemeArchive;

// The theme commands of a document window: bringing a theme into the site
// (adding its templates or replacing the site's theme) and exporting the
// site's theme as an archive. It takes the window and keeps nothing of its
// own.
class ThemeCommands {
public:
    explicit ThemeCommands(MyDocumentWindow& window);

    // Chooses a theme archive (or a theme file of the first format) and
    // brings its templates into the site (setNewTheme).
    void importTemplate();
    // Saves ("autosave before new Theme selected"), then adds the theme's
    // templates to the site's or replaces the site's theme with it, and
    // shows the site anew. The theme library's "apply" comes here too.
    void setNewTheme(const QString& path);
    // Asks which site files go along and where, then writes a theme archive.
    void exportTemplate();
    // The theme library ("Themes" tab).
    void themes();

private:
    enum class ThemeChoice { Cancel = 0, Add = 1, Replace = 2 };
    ThemeChoice askAddOrReplace();
    // The archive's files, unpacked already, come in, and the window shows
    // what they changed.
    bool importThemeArchive(const QString& path, std::unique_ptr<ThemeArchive> archive);
    bool importLegacyTheme(const QString& path);
    // The site shown anew with its theme, after a theme came (or went back).
    static void showNewTheme(MyDocumentWindow& window);
    // A theme in place of the site's: the site is shown anew with it once
    // the event loop has turned after the import, so that laying the page
    // shown out on its new template (its menu of every page of the site)
    // waits neither for nor with the save that brought the theme; the page
    // is laid out in one turn and shown in the next.
    static void showReplacedTheme(MyDocumentWindow& window);
    // Templates added, every page on its own still: the template list shows them.
    static void showAddedTemplates(MyDocumentWindow& window);
    static void tellNotImported(MyDocumentWindow& window, const QString& path);

    MyDocumentWindow& _window;
};
