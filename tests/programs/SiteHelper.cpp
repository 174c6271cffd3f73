// A second program on a site, which the tests start and kill at will.
//
//   site_helper hold <folder>               opens the site and keeps it until its input ends
//   site_helper save <folder> <label>       opens the site, edits it, and saves once told to
//   site_helper revert <folder> <snapshot>  opens the site and reverts it once told to
//   site_helper export <folder> <destination>  opens the site and exports its generated
//                                           site to the folder once told to ("listed"
//                                           when it starts copying)
//   site_helper publish <folder> <destination>  opens the site and publishes its generated
//                                           site to the folder as the Publisher does (only
//                                           the changes, the site as built), once told to
//   site_helper files-rename <folder> <sub>  renames every file of the folder "sub" of the
//                                           site's files to "renamed-<name>", once told to,
//                                           as the files pane does
//   site_helper files-move <folder> <sub>    moves every file of the folder "sub" of the
//                                           site's files into its folder "moved", once
//                                           told to, as the files pane does
//   site_helper import <folder> <picture>   opens the site, imports the picture into
//                                           its first album page through its queue,
//                                           and keeps it unsaved until its input ends
//   site_helper import-dont-save <folder> <picture>  the same, then closes it with
//                                           Don't Save: "sweeping" once the sweep of
//                                           the pictures nothing saved uses is about to
//                                           read the site, where it waits until the
//                                           input ends
//   site_helper build <folder>              opens the site and builds it as a publication
//                                           does ("building" once under way, then
//                                           "built" or "failed")
//   site_helper save-as <folder> <target>   opens the site and saves it as the target
//                                           (Save As) once told to
//   site_helper import-theme <folder> <archive>  opens the site and adds the templates of
//                                           the theme archive once told to (their
//                                           pictures and files with them)
//   site_helper build-held <folder>         the same, but the build's writer is held after
//                                           its first file, as a slow disk holds it: "held"
//                                           once every step ran and the writer still holds
//                                           the files they handed it
//
// It prints "opened" or "refused: <why>" after opening, "ready" when it waits
// for the line that starts the save or revert, "done" after it, and
// "imported" once an import has run.
#include "document/DocumentSiteBuilder.h"
#include "document/ExportPreparation.h"
#include "document/MyDocument.h"
#include "document/ThemeArchive.h"
#include "application/MyApplication.h"
#include "model/feed/XmlRSS.h"
#include "model/files/XmlFile.h"
#include "model/files/XmlFiles.h"
#include "model/files/XmlFolder.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "pipeline/XmlImportPhoto.h"
#include "document/DocumentElements.h"
#include "publish/ChangeSet.h"
#include "publish/FolderSteps.h"
#include "publish/Publisher.h"
#include "publish/SendController.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlLocation.h"
#include "platform/Resources.h"
#include "platform/SupportPaths.h"
#include "platform/Workspace.h"
#include "templates/XmlStyleSheet.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <future>
#include <iostream>
#include <memory>
#include <string>

// The same sanitizer defaults as the test programs (see tests/support/TestProgram.h).
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace {

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

// Waits for a line (or the end) on standard input.
void waitForInput()
{
    std::string line;
    std::getline(std::cin, line);
}

// The edit a save test makes: every one of the four files changes, the
// names of the site's last page and of the theme's first template among them.
void labelSite(MyDocument& document, const QString& label)
{
    if (XmlAlbum* page = XmlAlbum::cast(document.site()->homepage()->lastChild().get()))
        page->setName(QStringLiteral("Page ") + label);
    if (XmlStyleSheet* first = document.defaultTemplate())
        first->setName(QStringLiteral("Template ") + label);
    document.location()->setUsername(label);
    document.rss()->setTitle(label);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qtApp(argc, argv);
    lq::setApplicationIdentity();
    MyApplication app;
    lq::registerDocumentElements();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    const QString command = arguments[1];
    MyDocument document;
    if (!document.readFromFile(arguments[2])) {
        say(QStringLiteral("refused: ") + document.lastError());
        return 1;
    }
    say(QStringLiteral("opened"));
    if (command == QLatin1String("hold")) {
        waitForInput();
        return 0;
    }
    if (command == QLatin1String("build") || command == QLatin1String("build-held")) {
        // A build as every publication has it made; the test kills it midway.
        const bool held = command == QLatin1String("build-held");
        // The writer writes its first file, then waits there for good.
        auto writes = std::make_shared<std::atomic<int>>(0);
        auto never = std::make_shared<std::promise<void>>();
        if (held)
            document.exportPreparation().outputs().setBeforeWriting([writes, gate = never->get_future().share()] {
                if ((*writes)++ > 0)
                    gate.wait();
            });
        DocumentSiteBuilder builder(document);
        bool ended = false;
        bool built = false;
        builder.buildSite([&] { ended = built = true; }, [&](const QString&) { ended = true; }, {});
        // Under way once made ready from the event loop: the last build is
        // aside and the new one's scripts are queued.
        while (!ended && document.queue().processors().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        say(QStringLiteral("building"));
        if (held) {
            while (!ended && (*writes < 2 || !document.queue().processors().isEmpty()))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!ended && document.exportPreparation().outputs().isWritingAside())
                say(QStringLiteral("held"));
        }
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        say(built ? QStringLiteral("built") : QStringLiteral("failed"));
        return built ? 0 : 1;
    }
    if (arguments.size() < 4)
        return 2;
    if (command == QLatin1String("export")) {
        say(QStringLiteral("ready"));
        waitForInput();
        // The changes since the last export, as the publisher makes them.
        QString error;
        ChangeSet changes = SendController::changesToPublish(&document, document.publishDestination(), false, &error);
        say(QStringLiteral("listed"));
        if (changes.bom)
            error = lq::exportChangesToFolder(&document, changes, document.fileName() + QStringLiteral("/homepage"), arguments[3],
                document.publishDestination());
        say(error.isEmpty() ? QStringLiteral("done") : QStringLiteral("failed: ") + error);
        return error.isEmpty() ? 0 : 1;
    }
    if (command == QLatin1String("publish")) {
        XmlLocation& where = *document.location();
        where.setServerType(XmlLocation::LocalFolder);
        where.setExportFolder(QUrl::fromLocalFile(arguments[3]).toString());
        lq::setOpenURLHandler([](const QUrl&) { return true; });
        SendController sender(&document);
        // No build: the site is sent as it is built.
        Publisher publisher(document, sender);
        say(QStringLiteral("ready"));
        waitForInput();
        publisher.publish(PublishRequest::fromLocation(where, document.fileName() + QStringLiteral("/homepage"), true));
        // The copy goes on a part at a time on a thread of its own: "done"
        // only once it ended.
        QEventLoop loop;
        while (sender.isRunning())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        say(sender.taskError() ? QStringLiteral("failed: ") + sender.status2() : QStringLiteral("done"));
        return sender.taskError() ? 1 : 0;
    }
    if (command == QLatin1String("files-rename") || command == QLatin1String("files-move")) {
        // The same calls as the files pane's rename and move.
        XmlFiles* files = document.site()->files();
        const std::shared_ptr<XmlFolder> from = files ? files->folderWithName(arguments[3]) : nullptr;
        const std::shared_ptr<XmlFolder> moved = command == QLatin1String("files-move") && files ? files->folderWithName(QStringLiteral("moved")) : nullptr;
        if (!from || (command == QLatin1String("files-move") && !moved))
            return 3;
        QList<std::shared_ptr<XmlFile>> pile;
        for (const XmlBasePtr& child : from->children())
            if (XmlFile::cast(child.get()))
                pile.append(std::static_pointer_cast<XmlFile>(child));
        say(QStringLiteral("ready"));
        waitForInput();
        bool done = true;
        for (const std::shared_ptr<XmlFile>& file : pile) {
            QString why;
            if (!moved) {
                done = file->renameFilename(QStringLiteral("renamed-") + file->filename(), &why) && done;
            } else if (moved->moveFileHere(*file, &why)) {
                file->removeFromParentWithoutDeletingChildren();
                moved->addChild(file);
            } else {
                done = false;
            }
            if (!why.isEmpty())
                say(QStringLiteral("refused: ") + why);
        }
        say(done ? QStringLiteral("done") : QStringLiteral("failed"));
        return done ? 0 : 1;
    }
    if (command == QLatin1String("import") || command == QLatin1String("import-dont-save")) {
        XmlAlbum* page = document.site()->homepage()->firstChildOfType<XmlAlbum>().get();
        if (!page)
            return 3;
        document.startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex({ arguments[3] }, page->UUID(), -1));
        while (!document.queue().isIdle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        say(QStringLiteral("imported"));
        if (command == QLatin1String("import-dont-save")) {
            document.setBeforeReadingAside([] {
                say(QStringLiteral("sweeping"));
                waitForInput();
            });
            // Letting the document go waits for the sweep.
            document.closeWithoutSaving();
            return 0;
        }
        waitForInput();
        return 0;
    }
    if (command == QLatin1String("save"))
        labelSite(document, arguments[3]);
    std::unique_ptr<ThemeArchive> theme;
    if (command == QLatin1String("import-theme") && !(theme = ThemeArchive::unpack(arguments[3])))
        return 3;
    say(QStringLiteral("ready"));
    waitForInput();
    bool done = false;
    if (command == QLatin1String("save"))
        done = document.saveFileWithComment(arguments[2], arguments[3]);
    else if (command == QLatin1String("save-as"))
        done = document.saveAs(arguments[3]);
    else if (command == QLatin1String("import-theme"))
        done = document.importTheme(*theme, false, QStringLiteral("Theme imported"));
    else
        done = document.revertFromFile(arguments[3]);
    say(done ? QStringLiteral("done") : QStringLiteral("failed: ") + document.lastError());
    return done ? 0 : 1;
}
