// How often the build before a publication looks at the disk: a site made
// from the starter with 1,000 small files in five folders of the site's
// files (the Files pane's), built and listed as a publication builds and
// lists it (the save, DocumentSiteBuilder, the listing with its digests off
// the window's thread) until "Calculating Changes" would begin: the first
// build, one after ten of the files were imported again with new contents,
// one with nothing changed, one after ten changed in a new session (the
// site opened again, a quarter of a second after its last build), one after
// ten were changed on disk by another program while the site was closed
// (written in place of the site's own files, not through the program) and
// the site opened again, and the same in a new run of the program (the
// bench runs itself again with the same support folder, so with the same
// key of the user's build records). Each prints its time, the status calls
// of the whole program meanwhile (StatusCalls.h: stat, lstat, fstat,
// fstatat, statx) and those calls per generated file, beside the goal of at
// most 2 a file where the files changed on disk.
//
//   lumenquill_bench_build_looks [--files n]
//
// Under `strace -f -e trace=newfstatat,statx,lstat,stat,access` each
// counted part lies between two looks at the names "lq-bench-begin-<step>"
// and "lq-bench-end-<step>", which are never there, so the system's own
// count of a part can be taken from the trace.

#include "StatusCalls.h"

#include "application/MyApplication.h"
#include "document/DocumentElements.h"
#include "document/DocumentSiteBuilder.h"
#include "document/MyDocument.h"
#include "model/files/XmlFiles.h"
#include "model/files/XmlFolder.h"
#include "model/site/XmlSite.h"
#include "publish/XmlD.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 2 KB of text that differs from file to file and from round to round.
QByteArray smallFile(int number, int round)
{
    QByteArray bytes = "file " + QByteArray::number(number) + " round " + QByteArray::number(round) + "\n";
    while (bytes.size() < 2048 + round)
        bytes += QByteArray::number(number * 7919 + bytes.size()) + ' ';
    return bytes.left(2048 + round);
}

// Imports the numbered file of the round into its folder of the site's
// files, as the Files pane's Add File does.
bool importSmallFile(XmlFiles& files, const QString& scratch, int number, int round)
{
    const QString source = scratch + QStringLiteral("/file%1.txt").arg(number, 4, 10, QLatin1Char('0'));
    if (!writeFile(source, smallFile(number, round)))
        return false;
    const std::shared_ptr<XmlFolder> folder = files.folderWithName(QStringLiteral("data%1").arg(number % 5));
    QString why;
    if (folder && folder->importFilename(source, &why))
        return true;
    std::fprintf(stderr, "cannot import %s: %s\n", qPrintable(source), qPrintable(why));
    return false;
}

int filesBelow(const QString& folder)
{
    int files = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++files;
    }
    return files;
}

// A look the trace shows: the name is never there.
void markTrace(const char* what, const char* step)
{
    const QByteArray name = QByteArray("lq-bench-") + what + '-' + step;
    ::access(name.constData(), F_OK);
}

// The build and listing a publication makes, from the save to the tree of
// the generated site; false when either failed.
bool buildAndList(MyDocument& document, DocumentSiteBuilder& builder)
{
    if (!document.saveForPublication()) {
        std::fprintf(stderr, "cannot save the site: %s\n", qPrintable(document.lastError()));
        return false;
    }
    bool ended = false;
    bool listed = false;
    QObject receiver;
    builder.buildSiteToList(
        [&] {
            document.createXmlDAside(&receiver, [&](std::shared_ptr<XmlD> tree) {
                listed = tree != nullptr;
                ended = true;
            });
        },
        [&](const QString& why) {
            std::fprintf(stderr, "the build failed: %s\n", qPrintable(why));
            ended = true;
        },
        {});
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return listed;
}

// A new run of the program: the site opened, built and listed; prints the
// status calls and the time.
int buildInNewRun(const QString& folder)
{
    MyDocument document;
    if (!document.readFromFile(folder)) {
        std::fprintf(stderr, "cannot open the site in a new run: %s\n", qPrintable(document.lastError()));
        return 1;
    }
    DocumentSiteBuilder builder(document);
    markTrace("begin", "run");
    const long before = bench::statusCalls();
    QElapsedTimer timer;
    timer.start();
    if (!buildAndList(document, builder))
        return 1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long calls = bench::statusCalls() - before;
    markTrace("end", "run");
    std::printf("%ld %.3f\n", calls, seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The bench's own support folder (the user's key of the build's records
    // among what it holds); a new run of the program uses its parent's.
    const bool newRun = argc == 3 && std::strcmp(argv[1], "--new-run-of") == 0;
    QTemporaryDir home;
    if (!newRun) {
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    }
    // Read before the application takes its own arguments out of the list.
    const QString newRunOf = newRun ? QString::fromLocal8Bit(argv[2]) : QString();
    QGuiApplication application(argc, argv);
    MyApplication app;
    lq::registerDocumentElements();
    if (newRun)
        return buildInNewRun(newRunOf);
    int files = 1000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::max(10, std::atoi(argv[++i]));

    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("Looks.lqxl"));
    const QString scratch = work.filePath(QStringLiteral("scratch"));
    auto document = std::make_unique<MyDocument>();
    if (!document->newDocument(folder)) {
        std::fprintf(stderr, "cannot make the site: %s\n", qPrintable(document->lastError()));
        return 1;
    }
    for (int i = 0; i < files; ++i)
        if (!importSmallFile(*document->site()->files(), scratch, i, 0))
            return 1;
    auto builder = std::make_unique<DocumentSiteBuilder>(*document);

    std::printf("The build before a publication of a site of the starter and %d small files of the Files pane, from the save\n"
                "to the listing of the generated site (status calls: stat, lstat, fstat, fstatat and statx of the whole program)\n\n",
        files);
    std::printf("  %-34s %9s %14s %10s %14s\n", "build", "time", "status calls", "generated", "calls a file");
    const char* steps[] = { "first", "changed", "unchanged", "session", "disk", "run" };
    for (const char* step : steps) {
        const bool onDisk = std::strcmp(step, "disk") == 0;
        const bool newRun = std::strcmp(step, "run") == 0;
        const int round = std::strcmp(step, "changed") == 0 ? 1
            : std::strcmp(step, "session") == 0             ? 2
            : onDisk                                        ? 3
            : newRun                                        ? 4
                                                            : 0;
        if (std::strcmp(step, "session") == 0 || onDisk || newRun) {
            // A site is opened again well after its last build, when the
            // folders that build changed are older than a step of the file
            // system's clock: a build within that step lists such a folder
            // once more, since it cannot tell a later change of the folder
            // from the one it knows.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            builder.reset();
            document.reset();
            if (onDisk || newRun) {
                // Another program writes ten of the site's files anew in
                // place while the site is closed.
                for (int i = 0; i < 10; ++i) {
                    const int number = i * 97 % files;
                    const QString target = folder + QStringLiteral("/files/data%1/file%2.txt").arg(number % 5).arg(number, 4, 10, QLatin1Char('0'));
                    if (!QFileInfo::exists(target) || !writeFile(target, smallFile(number, round))) {
                        std::fprintf(stderr, "cannot change %s\n", qPrintable(target));
                        return 1;
                    }
                }
            }
            if (!newRun) {
                document = std::make_unique<MyDocument>();
                if (!document->readFromFile(folder)) {
                    std::fprintf(stderr, "cannot open the site again: %s\n", qPrintable(document->lastError()));
                    return 1;
                }
                builder = std::make_unique<DocumentSiteBuilder>(*document);
            }
        }
        if (round > 0 && !onDisk && !newRun) {
            for (int i = 0; i < 10; ++i)
                if (!importSmallFile(*document->site()->files(), scratch, i * 97 % files, round))
                    return 1;
        }
        long calls = 0;
        double seconds = 0;
        if (newRun) {
            // The site opened in a new run of the program, as after a restart.
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--new-run-of"), folder });
            if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
                std::fprintf(stderr, "the new run failed\n");
                return 1;
            }
            const QList<QByteArray> figures = run.readAllStandardOutput().trimmed().split(' ');
            calls = figures.value(0).toLong();
            seconds = figures.value(1).toDouble();
        } else {
            markTrace("begin", step);
            const long before = bench::statusCalls();
            QElapsedTimer timer;
            timer.start();
            if (!buildAndList(*document, *builder))
                return 1;
            seconds = timer.nsecsElapsed() / 1e9;
            calls = bench::statusCalls() - before;
            markTrace("end", step);
        }
        const int generated = filesBelow(folder + QStringLiteral("/homepage"));
        const QString title = std::strcmp(step, "first") == 0 ? QStringLiteral("the first")
            : std::strcmp(step, "changed") == 0             ? QStringLiteral("after 10 files changed")
            : std::strcmp(step, "unchanged") == 0           ? QStringLiteral("nothing changed")
            : std::strcmp(step, "session") == 0             ? QStringLiteral("new session, 10 files changed")
            : onDisk                                        ? QStringLiteral("new session, 10 changed on disk")
                                                            : QStringLiteral("new run, 10 changed on disk");
        std::printf("  %-34s %6.0f ms %14ld %10d %14.2f%s\n", qPrintable(title), seconds * 1000, calls, generated,
            static_cast<double>(calls) / std::max(1, generated), onDisk || newRun ? "  (goal: at most 2)" : "");
        std::fflush(stdout);
    }
    return 0;
}
