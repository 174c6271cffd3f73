// The document window's File and Site commands: saving with a comment,
// save as, archive, publish, export and the watermark.
#include "ui/app/DocumentCommands.h"

#include "ui/app/ExportController.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/VersionList.h"
#include "ui/app/WatermarkSheet.h"
#include "document/MyDocument.h"
#include "model/imaging/XmlWatermark.h"
#include "model/site/XmlAlbum.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/SheetBuilder.h"
#include "publish/PublisherBase.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

DocumentCommands::DocumentCommands(MyDocumentWindow& window)
    : _window(window)
{
}

// Every panel opens in the home folder with the name "Untitled"; callers add an extension or file
// types before running it.
lq::FilePanelRequest DocumentCommands::filePanel(const QString& title, const QString& prompt, const QString& nameFieldLabel)
{
    lq::FilePanelRequest request;
    request.window = &_window;
    request.title = title;
    request.prompt = prompt;
    request.nameFieldLabel = nameFieldLabel;
    request.folder = QDir::homePath();
    request.proposedName = QStringLiteral("Untitled");
    return request;
}

// --- Saving -----------------------------------------------------------------------------------

bool DocumentCommands::saveWithCommentText(const QString& comment)
{
    MyDocument& document = _window.document();
    // The open editor is saved first, so its pending edits reach the document before it is
    // written.
    _window.saveEditor();
    // Written without holding the window; a failure is told once it ended.
    const QPointer<MyDocumentWindow> window(&_window);
    const auto tellNotSaved = [window](const MyDocument& saving) {
        if (window)
            lq::runAlert(window, QStringLiteral("The website could not be saved"),
                QStringLiteral("\"") + window->displayName() + QStringLiteral("\" was not saved: ") + saving.lastError());
    };
    // A true return hands the outcome to the callback, which alerts only when the write failed; a
    // false return is alerted here at once and reported to the caller.
    if (document.saveWithCommentAside(comment, [tellNotSaved, &document](bool saved) {
            if (!saved)
                tellNotSaved(document);
        }))
        return true;
    tellNotSaved(document);
    return false;
}

void DocumentCommands::saveWithComment()
{
    lq::uiFrame(&_window, "saveWithComment", [&] {
        QDialog sheet(&_window);
        sheet.setWindowTitle(QStringLiteral("Save with Comment"));
        SheetBuilder fields(&sheet, &_window, {});
        // The field's text is read only after the sheet closes with its Save result.
        MyTextField* SaveWithComment = fields.label(QStringLiteral("Comment")).textField(0);
        SaveWithComment->setMinimumWidth(300);
        SaveWithComment->setPlaceholderText(QStringLiteral("What this version is"));
        fields.sheetButtons(&sheet, QStringLiteral("Save"));
        // Any result other than 1 leaves the document untouched.
        if (lq::modalHandler().runSheet(&sheet) != 1)
            return;
        // The comment names a version; the edited mark stays as it was.
        MyDocument& document = _window.document();
        // The edited state is read before the save so that the state from before saving is the one
        // restored.
        const bool edited = document.isDocumentEdited();
        // The document is marked edited again only when the save call succeeded and the document
        // had been edited beforehand.
        if (saveWithCommentText(SaveWithComment->text()) && edited)
            document.updateChangeCount(DocumentBase::ChangeDone);
    });
}

void DocumentCommands::fileSaveAs()
{
    lq::uiFrame(&_window, "fileSaveAs", [&] {
        lq::FilePanelRequest request = filePanel(QStringLiteral("Save File As"), QStringLiteral("Save"), QStringLiteral("Save As:"));
        request.documentExtension = QStringLiteral("lqxl");
        const QString chosen = lq::modalHandler().runSavePanel(request);
        if (chosen.isEmpty())
            return;
        const QFileInfo target(chosen);
        // Any existing path is refused. isSymLink also catches a link whose target is gone, which
        // exists() reports as absent.
        if (target.exists() || target.isSymLink()) {
            lq::runAlert(&_window, QStringLiteral("File Exists"),
                QStringLiteral("The File you select to 'Save As' already exists.  Lumenquill will not overwrite existing files."));
            return;
        }
        MyDocument& document = _window.document();
        _window.saveEditor();
        // The copy and its save are written without holding the window; the
        // window names the new folder once they are.
        const QPointer<MyDocumentWindow> window(&_window);
        const auto tellNotSaved = [window, chosen](const MyDocument& saving) {
            if (window)
                lq::runAlert(window, QStringLiteral("The website could not be saved"),
                    QStringLiteral("\"") + window->displayName() + QStringLiteral("\" was not saved as ") + chosen + QStringLiteral(": ")
                        + saving.lastError());
        };
        // On success, "[*]" in the title lets Qt show the window's modified mark, the file path
        // follows the document's new file name, and the version list is reread from the new
        // location.
        if (!document.saveAsAside(chosen, [window, tellNotSaved, &document](bool saved) {
                if (!window)
                    return;
                if (!saved) {
                    tellNotSaved(document);
                    return;
                }
                window->setWindowTitle(window->displayName() + QStringLiteral("[*]"));
                window->setWindowFilePath(document.fileName());
                window->versionList()->refreshFiles();
            }))
            tellNotSaved(document);
    });
}

void DocumentCommands::archiveDocument()
{
    lq::uiFrame(&_window, "archiveDocument:", [&] {
        // The site is saved, then packed from the saved folder once that is
        // written: neither holds the window.
        if (!_window.saveDocumentAside())
            return;
        lq::FilePanelRequest request = filePanel(QStringLiteral("Archive Document"), QStringLiteral("Archive"), QStringLiteral("Archive As:"));
        // The save panel is limited to the zip type.
        request.fileTypes = {QStringLiteral("zip")};
        const QString chosen = lq::modalHandler().runSavePanel(request);
        if (chosen.isEmpty())
            return;
        const QPointer<MyDocumentWindow> window(&_window);
        MyDocument& document = _window.document();
        // The callback gets two flags: whether the save succeeded and whether the archive was
        // made. It alerts only when the save worked but packing failed.
        document.archiveDocumentAside(chosen, [window, chosen, &document](bool saved, bool made) {
            // A save that failed was told already.
            if (window && saved && !made)
                lq::runAlert(window, QStringLiteral("The website could not be archived"), chosen + QStringLiteral(": ") + document.lastError());
        });
    });
}

// --- Publishing ---------------------------------------------------------------------------------

bool DocumentCommands::saveForExport()
{
    return _window.saveForPublication();
}

void DocumentCommands::publish()
{
    lq::uiFrame(&_window, "publish", [&] {
        // A site that was never published goes through export instead, which saves first.
        if (!_window.document().wasPublished()) {
            exportWebsite();
            return;
        }
        if (!saveForExport())
            return;
        // When there is no sender, nothing is uploaded, but the window is still activated.
        if (PublisherBase* uploader = _window.exportController()->sender())
            uploader->sendChanges();
        _window.activate();
    });
}

void DocumentCommands::exportWebsite()
{
    lq::uiFrame(&_window, "exportWebsite", [&] {
        if (!saveForExport())
            return;
        _window.exportController()->exportWebsite();
        _window.activate();
    });
}

// --- Watermark ----------------------------------------------------------------------------------

void DocumentCommands::watermark()
{
    lq::uiFrame(&_window, "watermark", [&] {
        MyDocument& document = _window.document();
        XmlAlbum* page = _window.currentAlbum();
        // The command needs a current album with a watermark; otherwise it returns before the
        // sheet opens.
        if (!page || !page->watermark())
            return;
        WatermarkSheet sheet(&_window);
        sheet.fill(*page->watermark());
        if (lq::modalHandler().runSheet(&sheet) != 1)
            return;
        const bool everyPage = sheet.target() == WatermarkSheet::EveryPage;
        QList<XmlAlbum*> targets;
        if (everyPage) {
            // Every album among the web items is targeted, and the current page is one of them.
            for (const auto& item : document.webItems()) {
                if (auto* album = dynamic_cast<XmlAlbum*>(item.get()))
                    targets.append(album);
            }
        } else {
            targets.append(page);
        }
        for (XmlAlbum* target : targets) {
            // Albums without a watermark are skipped.
            if (target->watermark())
                sheet.applyTo(*target->watermark());
        }
        // The rebuild matches the scope chosen: the whole site for every page, or only the current
        // album.
        if (everyPage)
            document.rebuildEntireSite();
        else
            document.rebuildPhotoAlbum(page);
    });
}
