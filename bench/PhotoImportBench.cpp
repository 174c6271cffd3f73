// An import of camera photos beside vipsthumbnail making thumbnails of the
// same files. N camera-size JPEG files (4000 x 3000, noise over gradients so
// that they compress as photos do, about 3.3 MB each; made once and kept in
// --pictures) come into an album page of a site made from the starter, as
// "Add Photos…" brings them in: one script of import steps run by the
// document's queue in its time slices, on the event loop. Then vipsthumbnail
// makes a 256-pixel thumbnail of each file, in one run. Printed: the
// import's time and CPU (all the program's threads), vipsthumbnail's, and
// the ratio of the times beside its goal (at most 0.8 on a quiet machine);
// the program's peak memory during the import, beside the memory budget of
// the files made ready ahead; and how long the queue's steps waited for
// them (never on the window's thread: a step not ready gives the slice up).
//
// The same photos also come in through the import's steps each made alone
// (no script made them one import), as every step ran before the files of
// an import were made ready on the cores: each step reads, decodes, stores
// and draws its photo in turn. That time is printed beside the other, with
// how the two imports' files compare: the stored pictures byte for byte,
// and the internal images (thumbnail, icon, full size) by their pixels.
//
//     lumenquill_bench_import [--photos n] [--pictures folder]   (100 photos by default)

#include "BenchSupport.h"

#include "application/MyApplication.h"
#include "document/DocumentElements.h"
#include "document/MyDocument.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "pipeline/PhotoImportAhead.h"
#include "pipeline/ProcessorQueue.h"
#include "pipeline/XmlImportPhoto.h"
#include "pipeline/XmlProcessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr double goal = 0.8;
constexpr int photoWidth = 4000;
constexpr int photoHeight = 3000;
constexpr int photoQuality = 90;
constexpr double smallestMegabytes = 3.2;
constexpr double largestMegabytes = 3.5;

// A camera-size picture: a gradient of the photo's own colours with a few
// soft shapes, and noise over every pixel, so that it compresses as a photo does.
QImage cameraPicture(int index, int noise)
{
    QImage picture(photoWidth, photoHeight, QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, photoWidth, photoHeight);
        gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 120, 200));
        gradient.setColorAt(0.6, QColor::fromHsv((index * 37 + 90) % 360, 90, 150));
        gradient.setColorAt(1, QColor::fromHsv((index * 37 + 200) % 360, 150, 90));
        painter.fillRect(picture.rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int shape = 0; shape < 12; ++shape) {
            const int x = (index * 131 + shape * 977) % photoWidth;
            const int y = (index * 71 + shape * 613) % photoHeight;
            painter.setBrush(QColor::fromHsv((index * 53 + shape * 29) % 360, 160, 220, 150));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(x, y), 200 + shape * 40, 150 + shape * 30);
        }
    }
    quint32 state = 2463534242u + static_cast<quint32>(index) * 2654435761u;
    for (int y = 0; y < photoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < photoWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int shift = static_cast<int>(state % (2 * noise + 1)) - noise;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + shift, 0, 255), std::clamp(qGreen(pixel) + shift / 2, 0, 255),
                std::clamp(qBlue(pixel) - shift, 0, 255));
        }
    }
    return picture;
}

double megabytesOf(const QString& path)
{
    return static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// The noise that puts a photo between the sizes a camera's take, found by halving.
int calibratedNoise(const QString& probe)
{
    int low = 1;
    int high = 48;
    int noise = 10;
    for (int tries = 0; tries < 8; ++tries) {
        cameraPicture(0, noise).save(probe, "JPG", photoQuality);
        const double megabytes = megabytesOf(probe);
        if (megabytes < smallestMegabytes)
            low = noise + 1;
        else if (megabytes > largestMegabytes)
            high = noise - 1;
        else
            break;
        noise = (low + high) / 2;
    }
    QFile::remove(probe);
    return noise;
}

// The photos in the folder, made when it does not hold that many already.
QStringList cameraPhotos(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    const auto made = [](const QString& path) { return megabytesOf(path) >= smallestMegabytes * 0.9; };
    if (std::all_of(paths.cbegin(), paths.cend(), made))
        return paths;
    const int noise = calibratedNoise(folder + QStringLiteral("/probe.jpg"));
    std::atomic<int> next { 0 };
    const auto work = [&] {
        for (int i = next++; i < count; i = next++)
            if (!made(paths[i]))
                cameraPicture(i, noise).save(paths[i], "JPG", photoQuality);
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return paths;
}

double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double childrenSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double loadAverage()
{
    double loads[1] {};
    return getloadavg(loads, 1) == 1 ? loads[0] : -1;
}

struct Site {
    QTemporaryDir work;
    MyDocument document;
    std::shared_ptr<XmlAlbum> page;
};

bool makeSite(Site& site)
{
    if (!site.document.newDocument(site.work.filePath(QStringLiteral("Import.lqxl")))) {
        std::fprintf(stderr, "cannot make the site: %s\n", qPrintable(site.document.lastError()));
        return false;
    }
    site.page = XmlAlbum::create();
    site.document.site()->homepage()->addChild(site.page);
    site.page->newDocument();
    site.page->setName(QStringLiteral("Camera"));
    return true;
}

struct Timed {
    double seconds = 0;
    double cpu = 0;
    // The process's peak resident memory during the run, in megabytes.
    double peakMegabytes = -1;
    // The slices the queue ran, and how many ended on a step not ready yet.
    int slices = 0;
    int waits = 0;
};

// The process's most resident memory since it was last set back ("VmHWM"),
// in megabytes; setting it back makes the next look tell what came after.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void setPeakBack()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The script run by the document's queue on the event loop, in its slices.
Timed runScript(Site& site, const std::shared_ptr<XmlProcessor>& script)
{
    bool idle = false;
    Timed timed;
    setPeakBack();
    QElapsedTimer timer;
    timer.start();
    const double cpu = processSeconds();
    // Each slice reads the queue's clock first: counted here, and whether
    // the slice ended waiting.
    bool sliceSeen = false;
    QElapsedTimer clock;
    clock.start();
    site.document.queue().setClock([&] {
        if (!sliceSeen) {
            sliceSeen = true;
            ++timed.slices;
        }
        return clock.elapsed();
    });
    site.document.startProcessor(script);
    site.document.queue().whenIdle(&site, [&idle](bool) { idle = true; });
    while (!idle) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (sliceSeen && site.document.queue().isWaiting())
            ++timed.waits;
        sliceSeen = false;
    }
    site.document.queue().setClock({});
    timed.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    timed.cpu = processSeconds() - cpu;
    timed.peakMegabytes = peakMegabytes();
    return timed;
}

// Pixels apart on average (0..255 per channel) and at most, of two images of one size.
struct Apart {
    double mean = 0;
    int most = 0;
    bool sameSize = true;
};

Apart apart(const QImage& one, const QImage& other)
{
    Apart result;
    const QImage a = one.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size() || a.isNull()) {
        result.sameSize = false;
        return result;
    }
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : { qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q) }) {
                sum += std::abs(d);
                result.most = std::max(result.most, std::abs(d));
            }
        }
    result.mean = sum / (3.0 * a.width() * a.height());
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QGuiApplication application(argc, argv);
    MyApplication app;
    app.setMaxPictureWidth(1024);
    app.setMaxPictureHeight(1024);
    lq::registerDocumentElements();
    int photos = 100;
    QString pictures = QCoreApplication::applicationDirPath() + QStringLiteral("/import-photos");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--photos") == 0)
            photos = std::max(2, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--pictures") == 0)
            pictures = QString::fromLocal8Bit(argv[++i]);
    }
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        std::fprintf(stderr, "vipsthumbnail is missing (package libvips-tools; bench/build.sh installs it)\n");
        return 1;
    }
    const QStringList files = cameraPhotos(pictures, photos);
    double megabytes = 0;
    for (const QString& file : files)
        megabytes += static_cast<double>(QFileInfo(file).size()) / (1024.0 * 1024.0);
    std::printf("import of %d camera photos (%d x %d JPEG, %.2f MB on average) into an album page of a site of the starter,\n"
                "picture limits 1024 x 1024, %d cores; load average %.1f at the start\n\n",
        photos, photoWidth, photoHeight, megabytes / photos, std::max(1u, std::thread::hardware_concurrency()), loadAverage());

    // The import as the program makes it: one script of the files.
    Site ours;
    if (!makeSite(ours))
        return 1;
    const Timed imported = runScript(ours, XmlImportPhoto::createProcessorForFilesAlbumIndex(files, ours.page->UUID(), -1));

    // vipsthumbnail, 256-pixel thumbnails of the same files in one run.
    QDir(ours.work.path()).mkpath(QStringLiteral("vips"));
    QStringList arguments = files;
    arguments << QStringLiteral("--size") << QStringLiteral("256") << QStringLiteral("-o") << ours.work.filePath(QStringLiteral("vips/%s.jpg"));
    QElapsedTimer vipsTimer;
    vipsTimer.start();
    const double vipsChildren = childrenSeconds();
    QProcess vipsRun;
    vipsRun.start(vips, arguments);
    if (!vipsRun.waitForFinished(-1) || vipsRun.exitStatus() != QProcess::NormalExit || vipsRun.exitCode() != 0) {
        std::fprintf(stderr, "vipsthumbnail failed: %s\n", vipsRun.readAllStandardError().constData());
        return 1;
    }
    const Timed thumbnails { static_cast<double>(vipsTimer.nsecsElapsed()) / 1e9, childrenSeconds() - vipsChildren };

    // The steps each made alone, as every step ran before.
    Site alone;
    if (!makeSite(alone))
        return 1;
    auto script = XmlProcessor::create();
    script->setStatusMessage(QStringLiteral("Importing Photos..."));
    for (const QString& file : files)
        script->addChild(XmlImportPhoto::createForFileAlbumIndex(file, alone.page->UUID(), -1));
    const Timed inTurn = runScript(alone, script);

    if (ours.page->numberPhotos() != photos || alone.page->numberPhotos() != photos) {
        std::fprintf(stderr, "the imports gave %d and %d photos of %d\n", ours.page->numberPhotos(), alone.page->numberPhotos(), photos);
        return 1;
    }
    std::printf("  %-56s %8.2f s  %8.2f s CPU  %6.1f ms a photo\n", "import (the files made ready on the cores)", imported.seconds,
        imported.cpu, imported.seconds * 1e3 / photos);
    std::printf("  %-56s %8.2f s  %8.2f s CPU  %6.1f ms a photo\n", "import, each step alone (each photo made in turn)", inTurn.seconds,
        inTurn.cpu, inTurn.seconds * 1e3 / photos);
    std::printf("  %-56s %8.2f s  %8.2f s CPU  %6.1f ms a photo\n", "vipsthumbnail --size 256, one run", thumbnails.seconds,
        thumbnails.cpu, thumbnails.seconds * 1e3 / photos);
    std::printf("  import / vipsthumbnail: %.2f x the time (goal: at most %.1f x on a quiet machine), %.2f x the CPU\n",
        imported.seconds / thumbnails.seconds, goal, imported.cpu / thumbnails.cpu);
    std::printf("  import: peak memory %.0f MB (the files made ready hold at most %.0f MB together); %d slices, %d of them ended on a photo\n"
                "  not made ready yet, giving the window back\n",
        imported.peakMegabytes, static_cast<double>(PhotoImportAhead::memoryBudget()) / (1024.0 * 1024.0), imported.slices, imported.waits);
    std::printf("  import, each step alone: peak memory %.0f MB\n", inTurn.peakMegabytes);
    std::printf("  each step alone / vipsthumbnail: %.2f x the time, %.2f x the CPU\n", inTurn.seconds / thumbnails.seconds,
        inTurn.cpu / thumbnails.cpu);
    std::printf("  load average %.1f at the end\n", loadAverage());

    // The two imports' files, photo by photo.
    int sameStored = 0;
    Apart worst[3];
    double meanSum[3] = {};
    bool sizesAgree = true;
    for (int i = 0; i < photos; ++i) {
        const auto* a = XmlPhoto::cast(ours.page->childAtIndex(i).get());
        const auto* b = XmlPhoto::cast(alone.page->childAtIndex(i).get());
        const auto read = [](const MyDocument& document, const QString& name) {
            QFile file(document.fileName() + QLatin1Char('/') + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray storedA = read(ours.document, a->pictureName());
        if (!storedA.isEmpty() && storedA == read(alone.document, b->pictureName()))
            ++sameStored;
        const QString namesA[3] = { XmlPhoto::thumbnailName(a->imageSeqNumber()), XmlPhoto::iconName(a->imageSeqNumber()),
            XmlPhoto::fullSizeName(a->imageSeqNumber()) };
        const QString namesB[3] = { XmlPhoto::thumbnailName(b->imageSeqNumber()), XmlPhoto::iconName(b->imageSeqNumber()),
            XmlPhoto::fullSizeName(b->imageSeqNumber()) };
        for (int k = 0; k < 3; ++k) {
            const Apart d = apart(QImage(ours.document.fileName() + QLatin1Char('/') + namesA[k]),
                QImage(alone.document.fileName() + QLatin1Char('/') + namesB[k]));
            sizesAgree = sizesAgree && d.sameSize;
            meanSum[k] += d.mean;
            worst[k].mean = std::max(worst[k].mean, d.mean);
            worst[k].most = std::max(worst[k].most, d.most);
        }
    }
    std::printf("\n  stored pictures the same bytes in both imports: %d of %d\n", sameStored, photos);
    const char* kinds[3] = { "thumbnail", "icon", "full size" };
    for (int k = 0; k < 3; ++k)
        std::printf("  %-10s pixels apart between the imports: %.2f on average (0..255 a channel; the worst photo %.2f), at most %d\n",
            kinds[k], meanSum[k] / photos, worst[k].mean, worst[k].most);
    if (!sizesAgree)
        std::printf("  some internal images differ in size between the imports\n");
    return 0;
}
