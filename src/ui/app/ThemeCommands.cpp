#include "ui/app/ThemeCommands.h"

#include "ui/app/DocumentCommands.h"
#include "ui/app/IncludeFiles.h"
#include "ui/app/MyDocumentWindow.h"
#include "document/LayoutControllerBase.h"
#include "document/MyDocument.h"
#include "document/ThemeArchive.h"
#include "model/core/SuppressedChanges.h"
#include "model/files/XmlFiles.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "platform/ConfinedFolder.h"
#include "platform/ExceptionFrame.h"
#include "templates/XmlStyleSheet.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/ScreenText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <future>

ThemeCommands::ThemeCommands(MyDocumentWindow& window)
    : _window(window)
{
}

void ThemeCommands::importTemplate()
{
    lq::uiFrame(&_window, "importTemplate", [&] {
        lq::FilePanelRequest request = DocumentCommands(_window).filePanel(QStringLiteral("Import Theme"), QStringLiteral("Open"), QStringLiteral("Open:"));
        request.fileTypes = {QStringLiteral("qvzip"), QStringLiteral("lqtm")};
        const QString chosen = lq::modalHandler().runOpenPanel(request);
        if (!chosen.isEmpty())
            setNewTheme(chosen);
    });
}

void ThemeCommands::setNewTheme(const QString& path)
{
    lq::uiFrame(&_window, "setNewTheme:", [&] {
        const QString extension = QFileInfo(path).suffix().toLower();
        if (extension != QStringLiteral("qvzip") && extension != QStringLiteral("lqtm")) {
            lq::runAlert(&_window, QStringLiteral("Not a theme"),
                QFileInfo(path).fileName() + QStringLiteral(" is no theme: themes are \".qvzip\" archives or \".lqtm\" files."));
            return;
        }
        // An archive's files are unpacked by the tool on a thread of their
        // own while the window takes the site's text for the autosave.
        const bool legacy = extension == QStringLiteral("lqtm");
        std::future<std::unique_ptr<ThemeArchive>> unpacking;
        if (!legacy)
            unpacking = std::async(std::launch::async, [path] { return ThemeArchive::unpackFiles(path); });
        // The site as it was before the theme came stays among the versions:
        // the import is written after that save, and only when it was.
        if (!DocumentCommands(_window).saveWithCommentText(QStringLiteral("autosave before new Theme selected")))
            return;
        // Each shows what the theme changed once it came.
        if (legacy)
            importLegacyTheme(path);
        else
            importThemeArchive(path, unpacking.get());
    });
}

void ThemeCommands::showNewTheme(MyDocumentWindow& window)
{
    // The page shown anew below is laid out there, once: a page whose menu
    // lists every page of a large site is costly to lay out.
    window.refreshEditor(!window.showsPageAnew());
    if (LayoutControllerBase* layout = window.layout())
        layout->updateTemplateSelector();
    window.showPageAnew();
}

namespace {

// Runs the step on the window once the event loop has handled what came
// before it (input, the timers due, the paint asked for), never in the
// same turn: a timer of its own rather than a queued call.
void afterThisTurn(MyDocumentWindow& window, void (*step)(MyDocumentWindow&))
{
    auto* later = new QTimer(&window);
    later->setSingleShot(true);
    later->setInterval(0);
    QObject::connect(later, &QTimer::timeout, &window, [later, step, shown = QPointer<MyDocumentWindow>(&window)] {
        later->deleteLater();
        if (shown)
            step(*shown);
    });
    later->start();
}

// Lays the page the Layout or Preview tab is to show anew out on its
// template: the costly part of showing it (a menu of every page of a large
// site) in a turn of its own. Showing it lays it out again, which keeps
// what did not change since.
void layOutShownPageAhead(MyDocumentWindow& window)
{
    if (!window.showsPageAnew())
        return;
    XmlAlbum* page = window.currentAlbum();
    if (const std::shared_ptr<XmlStyleSheet> sheet = page ? page->getTemplate() : nullptr)
        sheet->relayoutFlags(page, 0);
}

} // namespace

void ThemeCommands::showReplacedTheme(MyDocumentWindow& window)
{
    // The template list shows the new theme's templates at once: the old
    // ones go with the old theme once the import is written, maybe before
    // the turns below. Until the page is shown the canvas draws it as it
    // was. The page's layout on its new template and its showing take a
    // turn each, so that the window answers between them.
    if (LayoutControllerBase* layout = window.layout())
        layout->showThemesTemplates();
    afterThisTurn(window, [](MyDocumentWindow& shown) {
        layOutShownPageAhead(shown);
        afterThisTurn(shown, showNewTheme);
    });
}

void ThemeCommands::showAddedTemplates(MyDocumentWindow& window)
{
    // Every page keeps its template and the theme its files: what the
    // editors and the canvas show is as it was, only the template list is
    // longer.
    if (LayoutControllerBase* layout = window.layout())
        layout->showThemesTemplates();
}

void ThemeCommands::tellNotImported(MyDocumentWindow& window, const QString& path)
{
    lq::runAlert(&window, QStringLiteral("The theme could not be imported"),
        QFileInfo(path).fileName() + QStringLiteral(" was not imported, and the website is as it was: ") + window.document().lastError());
}

ThemeCommands::ThemeChoice ThemeCommands::askAddOrReplace()
{
    QDialog sheet(&_window);
    sheet.setWindowTitle(QStringLiteral("Import Theme"));
    auto* layout = new QVBoxLayout(&sheet);
    auto* question = lq::plainLabel(QStringLiteral("Add the templates of this theme to the website's templates, or replace the "
                                               "website's theme with it?\n\nReplacing gives every page the first template of the new theme, and "
                                               "discards the website's templates with every change made to them in the inspector."),
        &sheet);
    question->setWordWrap(true);
    question->setMinimumWidth(440);
    layout->addWidget(question);
    auto* buttons = new QDialogButtonBox(&sheet);
    QPushButton* add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    QPushButton* replace = buttons->addButton(QStringLiteral("Replace"), QDialogButtonBox::DestructiveRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    add->setDefault(true);
    QObject::connect(add, &QPushButton::clicked, &sheet, [&sheet] { sheet.done(static_cast<int>(ThemeChoice::Add)); });
    QObject::connect(replace, &QPushButton::clicked, &sheet, [&sheet] { sheet.done(static_cast<int>(ThemeChoice::Replace)); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, [&sheet] { sheet.done(static_cast<int>(ThemeChoice::Cancel)); });
    layout->addWidget(buttons);
    const int answer = lq::modalHandler().runSheet(&sheet);
    if (answer == static_cast<int>(ThemeChoice::Add) || answer == static_cast<int>(ThemeChoice::Replace))
        return static_cast<ThemeChoice>(answer);
    return ThemeChoice::Cancel;
}

bool ThemeCommands::importThemeArchive(const QString& path, std::unique_ptr<ThemeArchive> archive)
{
    if (archive)
        archive->readTheme();
    if (!archive) {
        lq::runAlert(&_window, QStringLiteral("The theme could not be imported"),
            QFileInfo(path).fileName() + QStringLiteral(" could not be read as a theme archive."));
        return false;
    }
    const std::shared_ptr<XmlTheme>& theme = archive->theme();
    // Without a theme the archive brings nothing; the editors show the site anew.
    if (!theme) {
        showNewTheme(_window);
        return true;
    }
    ThemeChoice choice = ThemeChoice::Add;
    if (theme->autoAdd() != 1)
        choice = askAddOrReplace();
    if (choice == ThemeChoice::Cancel)
        return false;

    // The templates come with their pictures and files in one save, or
    // nothing comes: a theme without its pictures would spoil every page,
    // and pictures and files without their theme belong to nothing. The
    // save is written without holding the window; the site shows the new
    // templates at once, and the old ones again if they could not come in.
    MyDocument& document = _window.document();
    const QPointer<MyDocumentWindow> window(&_window);
    const auto imported = [window, path](bool done, const QStringList& kept) {
        if (!window)
            return;
        if (!done) {
            tellNotImported(*window, path);
            showNewTheme(*window);
            return;
        }
        MyDocument& site = window->document();
        if (XmlSite* root = site.site(); root && root->files()) {
            // The files tree shows the folder as it now is; it is no part of the saved site.
            const SuppressedChanges quiet(*root);
            root->files()->removeAllChildren();
            root->refreshFiles();
        }
        QStringList keptFiles;
        for (const QString& file : kept) {
            site.addActivityString(QStringLiteral("The theme's ") + file + QStringLiteral(" was not copied: the website has its own."));
            if (file.startsWith(QStringLiteral("files/")))
                keptFiles.append(file);
        }
        if (!keptFiles.isEmpty())
            lq::runAlert(window, QStringLiteral("Some files of the theme were not copied"),
                QStringLiteral("The website already has these files, which stay as they are:\n") + keptFiles.join(QLatin1Char('\n')));
    };
    if (!document.importThemeAside(std::shared_ptr<const ThemeArchive>(std::move(archive)), choice == ThemeChoice::Replace,
            QStringLiteral("Theme imported"), imported, true)) {
        tellNotImported(_window, path);
        return false;
    }
    // Added templates change no page; a theme put in place of the site's
    // gives every page another template, laid out anew.
    if (choice == ThemeChoice::Replace)
        showReplacedTheme(_window);
    else
        showAddedTemplates(_window);
    return true;
}

bool ThemeCommands::importLegacyTheme(const QString& path)
{
    // Its pictures and templates are converted aside, then come into the
    // site as a theme archive's do: saved together, or not at all.
    MyDocument& document = _window.document();
    std::unique_ptr<ThemeArchive> converted = ThemeArchive::convertLegacy(path, &document);
    if (!converted) {
        lq::runAlert(&_window, QStringLiteral("The theme could not be imported"),
            QFileInfo(path).fileName() + QStringLiteral(" could not be read as a theme file."));
        return false;
    }
    const QPointer<MyDocumentWindow> window(&_window);
    if (!document.importThemeAside(
            std::shared_ptr<const ThemeArchive>(std::move(converted)), true, QStringLiteral("Theme imported"),
            [window, path](bool done, const QStringList&) {
                if (window && !done) {
                    tellNotImported(*window, path);
                    showNewTheme(*window);
                }
            },
            true)) {
        tellNotImported(_window, path);
        return false;
    }
    document.theme()->crossReferenceXmlSite(document.site());
    showNewTheme(_window);
    return true;
}

void ThemeCommands::exportTemplate()
{
    lq::uiFrame(&_window, "exportTemplate", [&] {
        MyDocument& document = _window.document();
        IncludeFiles includeFiles(&_window, document);
        if (!includeFiles.includeFiles())
            return;
        lq::FilePanelRequest request = DocumentCommands(_window).filePanel(QStringLiteral("Export Template"), QStringLiteral("Export"), QStringLiteral("Export As:"));
        request.fileTypes = {QStringLiteral("qvzip")};
        const QString chosen = lq::modalHandler().runSavePanel(request);
        if (chosen.isEmpty())
            return;
        // The archive is made from the saved files, once they are written,
        // without holding the window.
        if (!DocumentCommands(_window).saveWithCommentText(QStringLiteral("Theme Exported")))
            return;
        XmlSite* site = document.site();
        const QStringList files = ThemeArchive::checkedFiles(site ? site->files() : nullptr);
        const QPointer<MyDocumentWindow> window(&_window);
        document.readSavedFolderAside(
            [chosen, files](const lq::ConfinedFolder& folder) {
                QString why;
                if (ThemeArchive::write(chosen, folder, files, &why))
                    return QString();
                return QStringLiteral("Writing ") + chosen + QStringLiteral(" failed") + (why.isEmpty() ? QString() : QStringLiteral(": ") + why)
                    + QStringLiteral(".");
            },
            [window](bool saved, const QString& why) {
                // A save that failed was told already.
                if (window && saved && !why.isEmpty())
                    lq::runAlert(window, QStringLiteral("The theme could not be exported"), why);
            });
    });
}

void ThemeCommands::themes()
{
    _window.setMainTab(QStringLiteral("Themes"));
}
