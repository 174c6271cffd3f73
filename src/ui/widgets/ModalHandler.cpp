/*
 * Implements the standard modal handler: alerts as message boxes, open and save panels as file
 * dialogs, and sheets and drags run until they end. Each dialog is made window-modal when it has a
 * window and passed to WithinScreen::keep before exec() blocks. The installed handler sits in one
 * function-local slot that modalHandler() reads and setModalHandler() replaces, and the free
 * shorthands go through it.
 */
#include "ui/widgets/ModalHandler.h"

#include "ui/widgets/WithinScreen.h"

#include <QDialog>
#include <QDrag>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace lq {

namespace {
// Created on first use and kept until exit; handing out the reference lets setModalHandler swap
// the object in place.
std::unique_ptr<ModalHandler>& installed()
{
    static std::unique_ptr<ModalHandler> handler = std::make_unique<ModalHandler>();
    return handler;
}

// "Files (*.qvzip *.lqtm)"; the label names the files when given.
QString typeFilter(const QStringList& types, const QString& label = QString())
{
    QStringList patterns;
    for (const QString& type : types)
        patterns.append(QStringLiteral("*.") + type);
    return (label.isEmpty() ? QStringLiteral("Files") : label) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}
} // namespace

std::unique_ptr<QMessageBox> makeAlertBox(const AlertRequest& request)
{
    auto box = std::make_unique<QMessageBox>(request.window);
    // The title bar names the program: a window manager cuts a long
    // question there to its width, and the box shows it whole.
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    box->setText(request.title);
    box->setInformativeText(request.message);
    box->setTextFormat(Qt::PlainText);
    if (request.window)
        box->setWindowModality(Qt::WindowModal);
    // No buttons means a single "OK"; more than three are cut to the first three.
    const QStringList buttons = request.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : request.buttons.mid(0, 3);
    QList<QPushButton*> made;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // The first button takes the accept role and every other the reject role; the stored
        // index, not the on-screen position, tells runAlert which was clicked.
        made.append(box->addButton(buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
        made.last()->setProperty("alertIndex", static_cast<int>(i));
    }
    // QList::value falls back to the first button when defaultButton is out of range, e.g. 5 with
    // two buttons.
    box->setDefaultButton(made.value(request.defaultButton, made.first()));
    const qsizetype cancel = buttons.indexOf(QStringLiteral("Cancel"));
    // Cancel is searched among the kept buttons, so its index is always valid in made.
    box->setEscapeButton(made[cancel < 0 ? 0 : cancel]);

    // The text decides the width, not the box's own narrow default: its
    // longest line, up to half the screen (less the icon and the margins).
    const QScreen* screen = request.window && request.window->screen() ? request.window->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, half is taken as 640.
    const int half = screen ? screen->availableGeometry().width() / 2 : 640;
    // A 1920-pixel-wide screen gives half 960 and room 840; a 300-pixel one gives 150 - 120 = 30,
    // raised to 200.
    const int room = std::max(200, half - 120);
    int widest = 0;
    for (const QString& text : {request.title, request.message}) {
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, QFontMetrics(box->font()).horizontalAdvance(line));
    }
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->objectName() == QLatin1String("qt_msgbox_label") || label->objectName() == QLatin1String("qt_msgbox_informativelabel")) {
            // The message often quotes a server or names a file: its
            // characters are shown, never drawn as markup.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            // A widest line of 300 px sets the minimum to 308 when room is 840; longer text is
            // held to room and wraps.
            label->setMinimumWidth(std::min(widest + 8, room));
            label->setMaximumWidth(room);
        }
    }
    return box;
}

int ModalHandler::runAlert(const AlertRequest& request)
{
    const std::unique_ptr<QMessageBox> box = makeAlertBox(request);
    WithinScreen::keep(box.get());
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    // When no button was clicked the result is the last button's index, e.g. 2 for three buttons.
    return clicked ? clicked->property("alertIndex").toInt() : static_cast<int>(box->buttons().size()) - 1;
}

namespace {
// Runs an open panel of the mode for the request; the files chosen, none when cancelled.
QStringList runOpen(const FilePanelRequest& request, QFileDialog::FileMode mode)
{
    QFileDialog panel(request.window, request.title, request.folder);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(mode);
    if (request.chooseFolder)
        panel.setOption(QFileDialog::ShowDirsOnly);
    if (!request.prompt.isEmpty())
        panel.setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.nameFieldLabel.isEmpty())
        panel.setLabelText(QFileDialog::FileName, request.nameFieldLabel);
    if (!request.fileTypes.isEmpty())
        panel.setNameFilter(typeFilter(request.fileTypes, request.typesLabel));
    if (request.window)
        panel.setWindowModality(Qt::WindowModal);
    WithinScreen::keep(&panel);
    // Any result but Accepted, such as a cancel, gives an empty list.
    if (panel.exec() != QDialog::Accepted)
        return {};
    return panel.selectedFiles();
}
} // namespace

QString ModalHandler::runOpenPanel(const FilePanelRequest& request)
{
    // A document extension or a folder request opens a directory chooser; only otherwise is one
    // existing file picked.
    const QStringList chosen = runOpen(request,
        request.documentExtension.isEmpty() && !request.chooseFolder ? QFileDialog::ExistingFile : QFileDialog::Directory);
    return chosen.isEmpty() ? QString() : chosen.first();
}

QStringList ModalHandler::runOpenFilesPanel(const FilePanelRequest& request)
{
    return runOpen(request, QFileDialog::ExistingFiles);
}

QString ModalHandler::runSavePanel(const FilePanelRequest& request)
{
    QFileDialog panel(request.window, request.title, request.folder);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.selectFile(request.proposedName);
    if (!request.prompt.isEmpty())
        panel.setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.nameFieldLabel.isEmpty())
        panel.setLabelText(QFileDialog::FileName, request.nameFieldLabel);
    if (!request.fileTypes.isEmpty()) {
        panel.setNameFilter(typeFilter(request.fileTypes));
        // The dialog appends the first type to a name typed without a suffix; savePanelPath checks
        // again afterwards.
        panel.setDefaultSuffix(request.fileTypes.first());
    }
    if (request.window)
        panel.setWindowModality(Qt::WindowModal);
    WithinScreen::keep(&panel);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return QString();
    return savePanelPath(panel.selectedFiles().first(), request);
}

int ModalHandler::runSheet(QDialog* sheet)
{
    if (sheet->parentWidget())
        sheet->setWindowModality(Qt::WindowModal);
    // A sheet larger than the room its screen leaves, or placed by its
    // window partly outside it, is brought within it once it is framed.
    WithinScreen::keep(sheet);
    return sheet->exec();
}

Qt::DropAction ModalHandler::runDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction defaultAction)
{
    return drag->exec(actions, defaultAction);
}

ModalHandler& modalHandler()
{
    return *installed();
}

void setModalHandler(std::unique_ptr<ModalHandler> handler)
{
    // Assigning replaces and destroys the previous handler; a null argument installs a fresh
    // standard handler.
    installed() = handler ? std::move(handler) : std::make_unique<ModalHandler>();
}

int runAlert(QWidget* window, const QString& title, const QString& message, const QStringList& buttons)
{
    return modalHandler().runAlert(AlertRequest{window, title, message, buttons});
}

QString savePanelPath(const QString& chosen, const FilePanelRequest& request)
{
    // With an empty documentExtension the first file type is used, e.g. "Site" with types
    // {"qvzip"} becomes "Site.qvzip"; with neither, value(0) is empty and the path comes back
    // unchanged.
    return withDocumentExtension(chosen, request.documentExtension.isEmpty() ? request.fileTypes.value(0) : request.documentExtension);
}

QString withDocumentExtension(const QString& path, const QString& extension)
{
    if (path.isEmpty() || extension.isEmpty())
        return path;
    const QString suffix = QLatin1Char('.') + extension;
    // The check includes the dot and is case-sensitive: "a.lqxl" stays, "alqxl" becomes
    // "alqxl.lqxl".
    return path.endsWith(suffix) ? path : path + suffix;
}

} // namespace lq
