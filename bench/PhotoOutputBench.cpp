// The heart of a site build: one photo's web image and thumbnail. A
// 24-megapixel JPEG (6000 x 4000, made here) becomes a web image of at most
// 1024 pixels and a 160 x 120 thumbnail through the program's own path (the
// stored picture loaded for the build's images, the canvas rendered with the
// filters off, resampled and written as JPEG), and the same two files are made by vipsthumbnail
// (package libvips-tools), side by side in the same run: once on the
// original for the web image, then once on that web image for the
// thumbnail, as a build would use it. Prints the median wall time per photo
// of a few rounds of each (three by default), the ratio, and where the program's
// time goes. A second row starts from the file as an import reads it (only
// as much of the JPEG decoded as the picture limits need, then limited) and
// makes the same two images from that picture. Last, how far the two images
// made from the stored picture decoded at the size they need are from the
// same images made from the whole picture decoded, in JPEG bytes and pixels.
//
// Then the import of camera photos (4000 x 3000 JPEG files, noise over
// gradients as a camera's pictures compress): each photo added to an album
// page as Add Photos... adds it (read, turned upright, limited to the picture
// limits of 1024 pixels, stored, its thumbnail and icon made), once as the
// camera stored it untagged and once with each Exif orientation that turns
// it (3, 6, 8: the same pixels, only the tag differs). Prints the CPU time
// per photo of each (all the program's threads; the least of the photos),
// the same of the picture's own step, and the ratio of a tagged photo to an
// untagged one (goal: at most 1.3), then the whole import of the
// photos, half of them tagged, against vipsthumbnail making the same
// 1024-pixel pictures upright from the same files in one run (goal: at most
// 1.5 x its time).
//
//     lumenquill_bench_photo [rounds] [camera photos]   (3 and 24 by default)

#include "BenchSupport.h"
#include "model/imaging/XmlCanvas.h"
#include "document/DocumentElements.h"
#include "model/imaging/XmlImage.h"
#include "application/MyApplication.h"
#include "document/MyDocument.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "model/core/ModelSettings.h"
#include "platform/ImageFiles.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ctime>

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QSize sizeOf(const QString& path)
{
    return QImageReader(path).size();
}

// Prints the sizes of two JPEG files of the same picture and how far their
// pixels are apart.
void printDifference(const char* what, const QString& before, const QString& after)
{
    const QImage a = QImage(before).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(after).convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size() || a.isNull()) {
        std::printf("%s: the two images differ in size\n", what);
        return;
    }
    double sum = 0;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : { qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q) }) {
                sum += std::abs(d);
                largest = std::max(largest, std::abs(d));
            }
        }
    std::printf("%s %d x %d written as JPEG: %lld bytes, %lld bytes; pixels differ by %.2f on average (0..255 per channel), "
                "at most %d\n",
        what, b.width(), b.height(), static_cast<long long>(QFileInfo(before).size()),
        static_cast<long long>(QFileInfo(after).size()), sum / (3.0 * a.width() * a.height()), largest);
}

// --- The camera photos ------------------------------------------------------------------------

constexpr int cameraWidth = 4000;
constexpr int cameraHeight = 3000;

// A camera-size picture: the photo-like picture with noise over every pixel,
// so that it compresses as a photo does (its size at quality 90 is printed).
QImage cameraPicture(int index)
{
    QImage picture = bench::makePicture(cameraWidth, cameraHeight, QImage::Format_RGB32);
    quint32 state = 2463534242u + static_cast<quint32>(index) * 2654435761u;
    for (int y = 0; y < cameraHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < cameraWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int shift = static_cast<int>(state % 5u) - 2;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + shift, 0, 255), std::clamp(qGreen(pixel) + shift / 2, 0, 255),
                           std::clamp(qBlue(pixel) - shift, 0, 255));
        }
    }
    return picture;
}

// The JPEG bytes with an Exif segment whose first image directory holds the
// Orientation tag, right after the start of the image, as a camera writes it.
QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray tiff("II*\0", 4);
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        tiff.append(b, 2);
    };
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        tiff.append(b, 4);
    };
    u32(8);
    u16(1);
    u16(0x0112); // Orientation, one SHORT
    u16(3);
    u32(1);
    u16(static_cast<quint16>(orientation));
    u16(0);
    u32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const int length = 2 + static_cast<int>(payload.size());
    segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF)).append(payload);
    QByteArray out = jpeg;
    out.insert(2, segment);
    return out;
}

double cpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The CPU time of the child processes that ended and were waited for.
double childrenSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct ImportFigures {
    // Seconds per photo, the least of the photos (what a busy machine adds
    // to some of them left out): CPU of all the threads, CPU of the
    // importing thread alone, wall time.
    double cpu = 0;
    double thread = 0;
    double wall = 0;
    // The CPU of the picture's own step alone (read, turned upright, limited).
    double picture = 0;
    QSize stored; // the stored picture's size
};

double least(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Each file imported into the album page as Add Photos... does it, one at a
// time; the photo leaves the page again after it is timed.
ImportFigures importEach(XmlAlbum& album, const QStringList& files)
{
    std::vector<double> cpu, thread, wall, picture;
    ImportFigures figures;
    for (const QString& file : files) {
        const double pictureBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        if (XmlPhoto::importedPicture(file).isNull()) {
            std::fprintf(stderr, "%s cannot be read\n", qPrintable(file));
            std::exit(1);
        }
        picture.push_back(cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - pictureBefore);
        QElapsedTimer timer;
        timer.start();
        const double before = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double threadBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const std::shared_ptr<XmlPhoto> photo = album.importPhotoIndexCaption(file, -1, QString());
        cpu.push_back(cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - before);
        thread.push_back(cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore);
        wall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!photo) {
            std::fprintf(stderr, "the import of %s failed\n", qPrintable(file));
            std::exit(1);
        }
        figures.stored = sizeOf(photo->originalFilename());
        photo->removeFromParent();
    }
    figures.cpu = least(cpu);
    figures.thread = least(thread);
    figures.wall = least(wall);
    figures.picture = least(picture);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication qtApp(argc, argv);
    MyApplication app;
    lq::registerDocumentElements();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        std::fprintf(stderr, "vipsthumbnail is missing (package libvips-tools)\n");
        return 1;
    }

    QTemporaryDir folder;
    const QString root = folder.path();
    QDir(root).mkpath(QStringLiteral("pictures"));
    QDir(root).mkpath(QStringLiteral("out"));
    const QString original = root + QStringLiteral("/pictures/image1.jpg");
    {
        QImageWriter writer(original, "jpeg");
        writer.setQuality(92);
        if (!writer.write(bench::makePicture(6000, 4000, QImage::Format_RGB32))) {
            std::fprintf(stderr, "cannot write the picture\n");
            return 1;
        }
    }

    // A photo of an album page whose stored picture is that file.
    app.setMaxPictureWidth(1024);
    app.setMaxPictureHeight(1024);
    auto site = XmlSite::create();
    site->newDocument();
    site->setRootDir(root);
    auto album = XmlAlbum::create();
    site->homepage()->addChild(album);
    auto photo = XmlPhoto::create();
    album->addChild(photo);
    photo->setImageSeqNumber(1);
    XmlCanvas& canvas = *photo->canvas();
    canvas.setHighboost(0);
    canvas.setThumbAspectX(160);
    canvas.setThumbAspectY(120);

    // As in a document read from disk, the canvas knows the size of the
    // stored picture before reading it.
    photo->loadBackstore(nullptr);
    photo->releaseBackstore(nullptr);

    const QString webFile = root + QStringLiteral("/out/image1.jpg");
    const QString thumbFile = root + QStringLiteral("/out/thumb1.jpg");
    double load = 0, webRender = 0, webWrite = 0, thumbRender = 0, thumbWrite = 0;
    const auto stage = [](double& total, auto&& work) {
        QElapsedTimer timer;
        timer.start();
        work();
        total += static_cast<double>(timer.nsecsElapsed()) / 1e9;
    };
    const double ours = bench::medianSeconds(rounds, [&] {
        stage(load, [&] { photo->loadBackstoreForImages(lq::Size(160, 120)); });
        lq::GraphicsImage web;
        stage(webRender, [&] { web = canvas.makeImageWithLimitWidthAndLimitHeight(app.maxPictureWidth(), app.maxPictureHeight()); });
        stage(webWrite, [&] { lq::saveImageFile(web.toQImage(), webFile, ModelSettings::shared().jpgCompressionFactor()); });
        lq::GraphicsImage thumb;
        stage(thumbRender, [&] { thumb = canvas.createThumbnailWithSize(lq::Size(160, 120)); });
        stage(thumbWrite, [&] { lq::saveImageFile(thumb.toQImage(), thumbFile, ModelSettings::shared().jpgCompressionFactor()); });
        photo->releaseBackstore(nullptr);
    });

    // The same from the file as an import reads it.
    double imported = 0, importedWeb = 0, importedThumb = 0;
    const QString importedWebFile = root + QStringLiteral("/out/imported-image1.jpg");
    const QString importedThumbFile = root + QStringLiteral("/out/imported-thumb1.jpg");
    const double oursImported = bench::medianSeconds(rounds, [&] {
        std::shared_ptr<XmlPhoto> fresh;
        stage(imported, [&] { fresh = XmlPhoto::createFromFile(original); });
        XmlCanvas& freshCanvas = *fresh->canvas();
        freshCanvas.setHighboost(0);
        stage(importedWeb, [&] {
            lq::saveImageFile(
                freshCanvas.makeImageWithLimitWidthAndLimitHeight(app.maxPictureWidth(), app.maxPictureHeight()).toQImage(),
                importedWebFile, ModelSettings::shared().jpgCompressionFactor());
        });
        stage(importedThumb, [&] {
            lq::saveImageFile(freshCanvas.createThumbnailWithSize(lq::Size(160, 120)).toQImage(),
                                                  importedThumbFile, ModelSettings::shared().jpgCompressionFactor());
        });
    });

    const QString vipsWebFile = root + QStringLiteral("/out/vips-image1.jpg");
    const QString vipsWeb = vipsWebFile + QStringLiteral("[Q=95]");
    const QString vipsThumb = root + QStringLiteral("/out/vips-thumb1.jpg[Q=95]");
    bool vipsOk = true;
    const double theirs = bench::medianSeconds(rounds, [&] {
        vipsOk = run(vips, { original, QStringLiteral("--size"), QStringLiteral("1024"), QStringLiteral("-o"), vipsWeb }) && vipsOk;
        vipsOk = run(vips, { vipsWebFile, QStringLiteral("--size"), QStringLiteral("160x120"), QStringLiteral("--smartcrop"),
                             QStringLiteral("centre"), QStringLiteral("-o"), vipsThumb })
            && vipsOk;
    });
    if (!vipsOk) {
        std::fprintf(stderr, "vipsthumbnail failed\n");
        return 1;
    }

    const QSize ourWeb = sizeOf(webFile), ourThumb = sizeOf(thumbFile);
    const QSize vipsWebSize = sizeOf(root + QStringLiteral("/out/vips-image1.jpg"));
    const QSize vipsThumbSize = sizeOf(root + QStringLiteral("/out/vips-thumb1.jpg"));
    std::printf("picture: 6000 x 4000 JPEG, median of %d rounds\n", rounds);
    std::printf("ours:          %.1f ms per photo (web image %d x %d, thumbnail %d x %d)\n", ours * 1e3, ourWeb.width(),
                ourWeb.height(), ourThumb.width(), ourThumb.height());
    std::printf("vipsthumbnail: %.1f ms per photo (web image %d x %d, thumbnail %d x %d from the web image; two processes)\n",
                theirs * 1e3,
                vipsWebSize.width(), vipsWebSize.height(), vipsThumbSize.width(), vipsThumbSize.height());
    std::printf("ratio ours / vipsthumbnail: %.2f\n", ours / theirs);
    std::printf("ours, mean per round: load %.1f ms, web render %.1f ms, web write %.1f ms, thumbnail render %.1f ms, "
                "thumbnail write %.1f ms\n",
                load / rounds * 1e3, webRender / rounds * 1e3, webWrite / rounds * 1e3, thumbRender / rounds * 1e3,
                thumbWrite / rounds * 1e3);
    const QSize importedWebSize = sizeOf(importedWebFile), importedThumbSize = sizeOf(importedThumbFile);
    std::printf("ours, as imported: %.1f ms per photo (web image %d x %d, thumbnail %d x %d)\n", oursImported * 1e3,
                importedWebSize.width(), importedWebSize.height(), importedThumbSize.width(), importedThumbSize.height());
    std::printf("ratio ours as imported / vipsthumbnail: %.2f\n", oursImported / theirs);
    std::printf("ours as imported, mean per round: read and limit %.1f ms, web image %.1f ms, thumbnail %.1f ms\n",
                imported / rounds * 1e3, importedWeb / rounds * 1e3, importedThumb / rounds * 1e3);
    // What decoding at a reduced size changes: the picture an import keeps,
    // against the whole picture decoded and then limited, both written as
    // the web image is.
    {
        QImage full;
        full.load(original);
        const lq::Size limit(static_cast<float>(app.maxPictureWidth()), static_cast<float>(app.maxPictureHeight()));
        const QImage before = XmlImage::resizeImageToLimitSize(lq::GraphicsImage(full), limit).toQImage();
        const QImage after = XmlPhoto::createFromFile(original)->canvas()->image()->image().toQImage();
        const QString beforeFile = root + QStringLiteral("/out/before.jpg"), afterFile = root + QStringLiteral("/out/after.jpg");
        lq::saveImageFile(before, beforeFile, ModelSettings::shared().jpgCompressionFactor());
        lq::saveImageFile(after, afterFile, ModelSettings::shared().jpgCompressionFactor());
        printDifference("imported picture, from the whole decode and from the reduced one:", beforeFile, afterFile);
    }
    // What decoding the stored picture at the size the images need changes:
    // the web image and the thumbnail from the whole picture, against the
    // ones written above.
    {
        const QString wholeWeb = root + QStringLiteral("/out/whole-image1.jpg");
        const QString wholeThumb = root + QStringLiteral("/out/whole-thumb1.jpg");
        photo->loadBackstore(nullptr);
        lq::saveImageFile(
            canvas.makeImageWithLimitWidthAndLimitHeight(app.maxPictureWidth(), app.maxPictureHeight()).toQImage(), wholeWeb, ModelSettings::shared().jpgCompressionFactor());
        lq::saveImageFile(canvas.createThumbnailWithSize(lq::Size(160, 120)).toQImage(), wholeThumb, ModelSettings::shared().jpgCompressionFactor());
        photo->releaseBackstore(nullptr);
        printDifference("web image from the stored picture, whole and reduced decode:", wholeWeb, webFile);
        printDifference("thumbnail from the stored picture, whole and reduced decode:", wholeThumb, thumbFile);
    }

    // The import of camera photos, untagged and tagged, into an album page
    // of a site made from the starter.
    MyDocument document;
    if (!document.newDocument(root + QStringLiteral("/Bench.lqxl"))) {
        std::fprintf(stderr, "cannot make the site: %s\n", qPrintable(document.lastError()));
        return 1;
    }
    const std::shared_ptr<XmlAlbum> page = XmlAlbum::create();
    document.site()->homepage()->addChild(page);
    page->newDocument();
    page->setName(QStringLiteral("Camera"));
    const int cameraPhotos = argc > 2 ? std::max(2, std::atoi(argv[2])) : 24;
    const int distinct = std::min(cameraPhotos, 4);
    QDir(root).mkpath(QStringLiteral("camera"));
    std::vector<QByteArray> plain;
    for (int i = 0; i < distinct; ++i) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        if (!writer.write(cameraPicture(i))) {
            std::fprintf(stderr, "cannot write a camera picture\n");
            return 1;
        }
        plain.push_back(bytes);
    }
    // Each kind of file, for the photos in turn.
    const auto cameraFiles = [&](const QString& kind, int count, const std::function<int(int)>& orientation) {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const int tag = orientation(i);
            const QByteArray& bytes = plain[static_cast<std::size_t>(i % distinct)];
            const QString file = root + QStringLiteral("/camera/%1_%2.jpg").arg(kind, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(tag == 1 ? bytes : withOrientation(bytes, tag)) < 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                std::exit(1);
            }
            files << file;
        }
        return files;
    };
    const int each = std::max(rounds, std::min(cameraPhotos, 12));
    std::printf("import of camera photos (%d x %d JPEG, %.1f MB), picture limits 1024 x 1024, %d photos of each kind:\n",
                cameraWidth, cameraHeight, static_cast<double>(plain.front().size()) / (1024.0 * 1024.0), each);
    const ImportFigures untagged = importEach(*page, cameraFiles(QStringLiteral("untagged"), each, [](int) { return 1; }));
    std::printf("  untagged:        %6.1f ms CPU per photo (its thread %6.1f ms; %6.1f ms wall; the picture's step %6.1f ms CPU), "
                "stored %d x %d\n",
                untagged.cpu * 1e3, untagged.thread * 1e3, untagged.wall * 1e3, untagged.picture * 1e3, untagged.stored.width(),
                untagged.stored.height());
    double worst = 0;
    for (const int tag : { 3, 6, 8 }) {
        const ImportFigures tagged
            = importEach(*page, cameraFiles(QStringLiteral("tag%1").arg(tag), each, [tag](int) { return tag; }));
        const double ratio = tagged.cpu / untagged.cpu;
        worst = std::max(worst, ratio);
        std::printf("  orientation %d:   %6.1f ms CPU per photo (its thread %6.1f ms; %6.1f ms wall; the picture's step %6.1f ms CPU), "
                    "stored %d x %d; %.2f x the untagged CPU (its thread %.2f x, the picture's step %.2f x)\n",
                    tag, tagged.cpu * 1e3, tagged.thread * 1e3, tagged.wall * 1e3, tagged.picture * 1e3, tagged.stored.width(),
                    tagged.stored.height(), ratio, tagged.thread / untagged.thread, tagged.picture / untagged.picture);
    }
    std::printf("  a tagged photo / an untagged one: at most %.2f x the CPU (goal: at most 1.3)\n", worst);

    // The whole import of the photos, half tagged, against vipsthumbnail.
    const QStringList mixed = cameraFiles(QStringLiteral("mixed"), cameraPhotos, [](int i) { return i % 2 == 0 ? 1 : (i % 4 == 1 ? 6 : 8); });
    QElapsedTimer whole;
    whole.start();
    const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    importEach(*page, mixed);
    const double oursWhole = static_cast<double>(whole.nsecsElapsed()) / 1e9;
    const double oursCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    QDir(root).mkpath(QStringLiteral("vips"));
    QStringList arguments = mixed;
    arguments << QStringLiteral("--size") << QStringLiteral("1024x1024") << QStringLiteral("-o")
              << root + QStringLiteral("/vips/%s.jpg[Q=98]");
    QElapsedTimer vipsTimer;
    vipsTimer.start();
    const double childrenBefore = childrenSeconds();
    if (!run(vips, arguments)) {
        std::fprintf(stderr, "vipsthumbnail failed on the camera photos\n");
        return 1;
    }
    const double vipsWhole = static_cast<double>(vipsTimer.nsecsElapsed()) / 1e9;
    const double vipsCpu = childrenSeconds() - childrenBefore;
    const QSize vipsTurned = sizeOf(root + QStringLiteral("/vips/mixed_0001.jpg"));
    std::printf("import of %d camera photos, half of them tagged (6 and 8): %.2f s (%.2f s CPU); vipsthumbnail, the same "
                "files to 1024 pixels upright (a turned one %d x %d) in one run: %.2f s (%.2f s CPU); ours / vipsthumbnail: "
                "%.2f x the time, %.2f x the CPU (goal: at most 1.5 x the time on a quiet machine)\n",
                cameraPhotos, oursWhole, oursCpu, vipsTurned.width(), vipsTurned.height(), vipsWhole, vipsCpu, oursWhole / vipsWhole,
                oursCpu / vipsCpu);
    return 0;
}
