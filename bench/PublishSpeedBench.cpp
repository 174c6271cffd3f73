// Publishing a site to a server through the program's own road, as the user
// does it: the site is made from the starter, the destination is set, and
// each publication is the Publish command from beginning to end, the save
// and the build included. bench/publish-speed.py runs it beside the tools a
// user would pick instead.
//
//   lumenquill_bench_publish <road> <site> <address> <user> <password> <files folder> [<originals folder>]
//
// road: "webdav" (address: the WebDAV address), "ftp" or "sftp" (address:
// "host:port/folder"). site: "files" (the starter plus 1,000 files of 2 KB
// in five folders of the site's files), "photos" (the starter plus 300
// photos on ten album pages) or "album" (the starter plus one album page of
// 300 photos and ten pages of notes); the photos' originals are made once in
// the originals folder and reused.
//
// Four publications: the first, one after ten files changed (the files
// imported again with new contents, the alternative text of ten photos
// changed, or the text of the ten notes), one with nothing changed, and the
// first of a new session: the site closed, opened again, the same ten files
// changed again and published. After each, the generated site as it was
// sent is copied to "<files folder>/<step>", for the peers to send the same
// files, and one line is printed:
//
//   <step> <total s> <send s> <files sent> <slowest file s> <slowest file> <status calls> <generated files>
//
// total: from Publish to the end; send: from "Calculating Changes" to the
// end; the slowest file: the longest time from a file's start to the start
// of the next one, as the program's progress tells it (the count of files
// left goes down as the next file starts), with the file's name; the status
// calls: those the program made from Publish to "Calculating Changes" (the
// save, the build and its listing; StatusCalls.h), beside the number of
// files of the generated site. The next publication waits for a line on the
// standard input (the peers run meanwhile).

#include "BenchSupport.h"
#include "StatusCalls.h"

#include "application/MyApplication.h"
#include "document/DocumentElements.h"
#include "document/DocumentSiteBuilder.h"
#include "document/MyDocument.h"
#include "model/files/XmlFiles.h"
#include "model/files/XmlFolder.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "publish/PublishObserver.h"
#include "publish/PublishRequest.h"
#include "publish/Publisher.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"
#include "templates/XmlStyleSheet.h"
#include "theme/XmlTheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr int smallFiles = 1000;
constexpr int photoCount = 300;
constexpr int albumPages = 10;
constexpr int notePages = 10;

enum class SiteKind { Files, Photos, Album };

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 2 KB of text that differs from file to file and from round to round; an
// edit makes it a byte longer, as edits do, so that tools that compare
// sizes alone (rclone where the server keeps no times) see the change too.
QByteArray smallFile(int number, int round)
{
    QByteArray bytes = "file " + QByteArray::number(number) + " round " + QByteArray::number(round) + "\n";
    while (bytes.size() < 2048 + round)
        bytes += QByteArray::number(number * 7919 + bytes.size()) + ' ';
    return bytes.left(2048 + round);
}

XmlStyleSheet* templateNumbered(MyDocument& document, int number)
{
    for (const XmlBasePtr& child : document.theme()->children())
        if (auto* sheet = XmlStyleSheet::cast(child.get()); sheet && sheet->templateSeqNum() == number)
            return sheet;
    return nullptr;
}

// Imports the numbered small file of the round into its folder of the site's files.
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

// The photos' originals, made once: photo-like JPEGs of 2400 x 1800, each different.
QStringList originals(const QString& folder)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < photoCount; ++i) {
        const QString path = folder + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!QFile::exists(path)) {
            QImage picture = bench::makePicture(2400, 1800, QImage::Format_RGB32);
            QPainter(&picture).fillRect((i * 37) % 2300, (i * 53) % 1700, 100, 100, QColor::fromHsv(i % 360, 200, 200));
            if (!picture.save(path + QStringLiteral(".part"), "JPG", 90) || !QFile::rename(path + QStringLiteral(".part"), path))
                return {};
        }
        paths << path;
    }
    return paths;
}

// Times a publication as the program's panel tells it.
class Stopwatch final : public PublishObserver {
public:
    void start()
    {
        _clock.start();
        _statusAtStart = bench::statusCalls();
        buildStatusCalls = 0;
        _sendStart = -1;
        _lastDone = -1;
        _lastStage.clear();
        slowestFile = 0;
        slowestName.clear();
        ended = false;
    }
    void stageChanged(const QString& stage, const QString& detail) override
    {
        const qint64 now = _clock.nsecsElapsed();
        if (stage == QLatin1String("Calculating Changes") && _sendStart < 0) {
            _sendStart = now;
            buildStatusCalls = bench::statusCalls() - _statusAtStart;
        }
        // A file starts with the count of those left lowered by the ones done.
        if (stage.endsWith(QLatin1String(" file(s) left")) && stage != _lastStage) {
            if (_lastDone >= 0 && now - _lastDone > slowestFile * 1e9) {
                slowestFile = (now - _lastDone) / 1e9;
                slowestName = _lastDetail;
            }
            _lastDone = now;
            _lastDetail = detail;
        }
        _lastStage = stage;
    }
    void runEnded(const Ending& ending) override
    {
        const qint64 now = _clock.nsecsElapsed();
        total = now / 1e9;
        send = _sendStart < 0 ? 0 : (now - _sendStart) / 1e9;
        outcome = ending;
        ended = true;
    }
    void buildFailed(const QString& why) override
    {
        outcome.outcome = Outcome::Failed;
        outcome.line = QStringLiteral("the build failed: ") + why;
        ended = true;
    }
    void publicationRefused(const QString& title, const QString& why) override
    {
        outcome.outcome = Outcome::Failed;
        outcome.line = title + QStringLiteral(": ") + why;
        ended = true;
    }

    double total = 0;
    double send = 0;
    long buildStatusCalls = 0;
    double slowestFile = 0;
    QString slowestName;
    bool ended = false;
    Ending outcome;

private:
    QElapsedTimer _clock;
    long _statusAtStart = 0;
    qint64 _sendStart = -1;
    qint64 _lastDone = -1;
    QString _lastStage;
    QString _lastDetail;
};

// The open site and what publishes it, for one session of the program.
struct Session {
    MyDocument document;
    SendController sender { &document };
    Publisher publisher { document, sender };
    DocumentSiteBuilder builder { document };

    Session()
    {
        // The bench's own server: its key is trusted as a user who said yes.
        sender.setHostKeyQuestion([](const HostKey&) { return true; });
        publisher.setSiteBuilder(&builder);
    }
};

// The site's pages of the name's prefix, in the order of the site.
std::vector<XmlAlbum*> pagesNamed(MyDocument& document, const QString& prefix)
{
    std::vector<XmlAlbum*> pages;
    for (const XmlBasePtr& item : document.webItems())
        if (auto* page = XmlAlbum::cast(item.get()); page && page->name().startsWith(prefix))
            pages.push_back(page);
    return pages;
}

// The ten files a publication after a change finds changed, in the round;
// each round's are longer than the last's, so that tools that compare sizes
// alone see the change too.
bool changeTenFiles(MyDocument& document, SiteKind site, const QString& scratch, int round)
{
    for (int i = 0; i < 10; ++i) {
        if (site == SiteKind::Files) {
            if (!importSmallFile(*document.site()->files(), scratch, i * 97, round))
                return false;
        } else if (site == SiteKind::Photos) {
            // Photo n was imported onto album page n % 10.
            const int n = i * 29;
            const std::vector<XmlAlbum*> pages = pagesNamed(document, QStringLiteral("Album "));
            const XmlBaseList photos = pages.size() == albumPages ? pages[n % albumPages]->photoObjects() : XmlBaseList();
            auto* photo = n / albumPages < photos.size() ? dynamic_cast<XmlPhoto*>(photos[n / albumPages].get()) : nullptr;
            if (!photo)
                return false;
            photo->setAltText(QStringLiteral("Changed photo %1").arg(i) + QString(round, QLatin1Char('!')));
        } else {
            const std::vector<XmlAlbum*> notes = pagesNamed(document, QStringLiteral("Note "));
            if (notes.size() != notePages)
                return false;
            notes[i]->setContent(QStringLiteral("The words of note %1").arg(i + 1) + QString(round, QLatin1Char('!')));
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The bench's own support folder: its trusted host keys stay its own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QGuiApplication application(argc, argv);
    MyApplication app;
    lq::registerDocumentElements();
    if (qEnvironmentVariableIsEmpty("LUMENQUILL_LIBEXEC"))
        qputenv("LUMENQUILL_LIBEXEC", QByteArray(LQ_BENCH_LIBEXEC));
    const QStringList roads = { QStringLiteral("webdav"), QStringLiteral("ftp"), QStringLiteral("sftp") };
    const QStringList sites = { QStringLiteral("files"), QStringLiteral("photos"), QStringLiteral("album") };
    if (argc < 7 || !roads.contains(QString::fromLatin1(argv[1])) || !sites.contains(QString::fromLatin1(argv[2]))) {
        std::fprintf(stderr, "usage: %s webdav|ftp|sftp files|photos|album <address> <user> <password> <files folder> [<originals folder>]\n", argv[0]);
        return 2;
    }
    const QString road = QString::fromLatin1(argv[1]);
    const SiteKind kind = static_cast<SiteKind>(sites.indexOf(QString::fromLatin1(argv[2])));
    const QString address = QString::fromLocal8Bit(argv[3]);
    const QString user = QString::fromLocal8Bit(argv[4]);
    const QString password = QString::fromLocal8Bit(argv[5]);
    const QString files = QString::fromLocal8Bit(argv[6]);

    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("Publish.lqxl"));
    auto session = std::make_unique<Session>();
    MyDocument* document = &session->document;
    if (!document->newDocument(folder)) {
        std::fprintf(stderr, "cannot make the site: %s\n", qPrintable(document->lastError()));
        return 1;
    }
    const QString scratch = work.filePath(QStringLiteral("scratch"));
    if (kind != SiteKind::Files) {
        const QStringList sources = originals(argc > 7 ? QString::fromLocal8Bit(argv[7]) : work.filePath(QStringLiteral("originals")));
        if (sources.size() != photoCount) {
            std::fprintf(stderr, "cannot make the photos\n");
            return 1;
        }
        std::vector<std::shared_ptr<XmlAlbum>> pages;
        const auto addPage = [&](const QString& name, int templateNumber) {
            auto page = XmlAlbum::create();
            document->site()->homepage()->addChild(page);
            page->newDocument();
            page->setName(name);
            page->setTemplate(templateNumbered(*document, templateNumber));
            return page;
        };
        const int albums = kind == SiteKind::Photos ? albumPages : 1;
        for (int p = 0; p < albums; ++p)
            pages.push_back(addPage(kind == SiteKind::Photos ? QStringLiteral("Album %1").arg(p + 1) : QStringLiteral("Album"), 1));
        if (kind == SiteKind::Album)
            for (int n = 0; n < notePages; ++n)
                addPage(QStringLiteral("Note %1").arg(n + 1), 2)->setContent(QStringLiteral("The words of note %1").arg(n + 1));
        for (int i = 0; i < photoCount; ++i) {
            if (!pages[i % pages.size()]->importPhotoIndexCaption(sources[i], -1, QString())) {
                std::fprintf(stderr, "cannot import %s\n", qPrintable(sources[i]));
                return 1;
            }
        }
    } else {
        for (int i = 0; i < smallFiles; ++i)
            if (!importSmallFile(*document->site()->files(), scratch, i, 0))
                return 1;
    }

    XmlLocation& where = *document->location();
    if (road == QLatin1String("webdav")) {
        where.setServerType(XmlLocation::WebDAV);
        where.setLocation(address);
    } else {
        const qsizetype slash = address.indexOf(QLatin1Char('/'));
        where.setServerType(XmlLocation::FTPServer);
        where.setFtpType(road == QLatin1String("sftp") ? 1 : 0);
        where.setLocation(address.left(slash));
        where.setFtpFolder(slash < 0 ? QString() : address.mid(slash + 1));
    }
    where.setUsername(user);
    where.setPassword(password);
    // Everything the first time, the changes since then afterwards.
    where.setExportType(1);

    Stopwatch stopwatch;
    session->publisher.addObserver(&stopwatch);

    const QString site = folder + QStringLiteral("/homepage");
    const char* steps[] = { "first", "changed", "unchanged", "session" };
    for (const char* step : steps) {
        const bool first = std::strcmp(step, "first") == 0;
        if (std::strcmp(step, "session") == 0) {
            // The program closes the site and starts anew: the site is opened
            // again from its folder, with what the last session saved.
            session->publisher.removeObserver(&stopwatch);
            session.reset();
            session = std::make_unique<Session>();
            document = &session->document;
            if (!document->readFromFile(folder)) {
                std::fprintf(stderr, "cannot open the site again: %s\n", qPrintable(document->lastError()));
                return 1;
            }
            session->publisher.addObserver(&stopwatch);
        }
        const int round = std::strcmp(step, "changed") == 0 ? 1 : std::strcmp(step, "session") == 0 ? 2 : 0;
        if (round > 0 && !changeTenFiles(*document, kind, scratch, round)) {
            std::fprintf(stderr, "cannot change the ten files\n");
            return 1;
        }
        stopwatch.start();
        // The publish panel's Publish the first time, the document's Publish command afterwards.
        // Written as the window writes it, while the build waits for it;
        // a save that fails stops the build, and the publication with it.
        if (!document->saveForPublicationAside([](bool saved) {
                if (!saved)
                    std::fprintf(stderr, "the site was not saved\n");
            })) {
            std::fprintf(stderr, "cannot save the site: %s\n", qPrintable(document->lastError()));
            return 1;
        }
        if (first) {
            session->publisher.publish(PublishRequest::fromLocation(*document->location(), site, true));
        } else {
            session->publisher.sendChanges();
        }
        // Waits for each event as the program's own event loop does (the
        // overload with a time limit never waits: it would spin a core).
        while (!stopwatch.ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (stopwatch.outcome.outcome != PublishObserver::Outcome::Published) {
            std::fprintf(stderr, "the %s publication failed: %s %s\n", step, qPrintable(stopwatch.outcome.line),
                qPrintable(stopwatch.outcome.detail));
            return 1;
        }
        // "Published N files (B bytes) to …"; nothing changed: "No changes …".
        const QRegularExpressionMatch sent = QRegularExpression(QStringLiteral("Published (\\d+) file")).match(stopwatch.outcome.line);
        session->sender.cancel();
        if (QProcess::execute(QStringLiteral("/bin/cp"), { QStringLiteral("-a"), site, files + QLatin1Char('/') + QLatin1String(step) }) != 0)
            return 1;
        int generated = 0;
        for (QDirIterator it(site, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++generated;
        std::printf("%s %.3f %.3f %s %.4f %s %ld %d\n", step, stopwatch.total, stopwatch.send,
            sent.hasMatch() ? qPrintable(sent.captured(1)) : "0", stopwatch.slowestFile,
            stopwatch.slowestName.isEmpty() ? "-" : qPrintable(QString(stopwatch.slowestName).replace(QLatin1Char(' '), QLatin1Char('_'))),
            stopwatch.buildStatusCalls, generated);
        std::fflush(stdout);
        std::string line;
        if (!std::getline(std::cin, line))
            break;
    }
    session->publisher.removeObserver(&stopwatch);
    return 0;
}
