// A build makes again only the outputs whose inputs changed: a changed page
// is written again, the pages that show what changed with it, a replaced
// picture's slide and thumbnail are made again, and everything else stays
// the file it was. After every build the generated site is what a whole
// build makes of the same site in a fresh folder, and a build killed midway
// leaves nothing that a later build takes as current. The slides a build
// draws on every core from the stored pictures' bytes are the images the
// photos' canvases draw.
#include "document/ExportPreparation.h"
#include "document/GeneratedSiteFolder.h"
#include "document/MyDocument.h"
#include "pipeline/SiteBuildRecord.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "model/imaging/DetachedCanvasImage.h"
#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlDrawArrow.h"
#include "model/imaging/XmlDrawBalloon.h"
#include "model/imaging/XmlDrawCircle.h"
#include "model/imaging/XmlDrawCloud.h"
#include "model/imaging/XmlDrawLabel.h"
#include "model/imaging/XmlDrawLetter.h"
#include "model/imaging/XmlDrawLetterBox.h"
#include "model/imaging/XmlDrawObjects.h"
#include "model/imaging/XmlDrawSquare.h"
#include "model/imaging/XmlImage.h"
#include "model/imaging/XmlShape.h"
#include "model/imaging/XmlWatermark.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlPhotoRep.h"
#include "pipeline/BuildLedger.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/PageScripts.h"
#include "pipeline/XmlPhotoStep.h"
#include "pipeline/XmlProcessor.h"
#include "templates/XmlPictureFrame.h"
#include "templates/XmlStyleSheet.h"
#include "platform/ConfinedFolder.h"
#include "platform/Escaping.h"
#include "platform/ValueStrings.h"

#include "support/EventLoop.h"
#include "support/SiteBuildRun.h"
#include "support/SiteHelperProcess.h"
#include "support/SiteInDocument.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/WholeBuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>


#include <cstdlib>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The names whose file is another one, or was written again, or is new.
QSet<QString> rewritten(const QMap<QString, QPair<qint64, qint64>>& before, const QMap<QString, QPair<qint64, qint64>>& after)
{
    QSet<QString> names;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            names.insert(it.key());
    return names;
}

QSet<QString> setOf(const QStringList& names)
{
    return QSet<QString>(names.cbegin(), names.cend());
}

// What the document's last build made (not taken over), names below "homepage".
QSet<QString> made(MyDocument& on)
{
    return setOf(on.exportPreparation().outputs().made());
}

// The first builds of a site settle what its templates and photos hold (the
// fonts a template's pages use, the shape of the thumbnails): built until
// the site is up to date or a build makes nothing.
// A build may leave work to the document's queue (a thumbnail's shape
// stored once it is made): that work is waited for and built too, so that
// what the next build makes again is what the next change made.
void buildUntilSettled(MyDocument& on)
{
    for (int i = 0; i < 5; ++i) {
        QString last;
        EXPECT_TRUE(processEventsUntil([&] {
            const QString now = on.site()->createXml() + on.theme()->createXml();
            const bool still = on.queue().isIdle() && now == last;
            last = now;
            return still;
        }));
        if (on.exportPreparation().siteIsUpToDate())
            return;
        buildAsPublished(on);
        if (made(on).isEmpty() && on.exportPreparation().siteIsUpToDate())
            return;
    }
    ADD_FAILURE() << "the site still makes outputs after five builds";
}

// A photo-like picture: colours that change across it, so that any
// difference in scaling shows; `alpha` makes its lower half fade out.
QImage slidePicture(int w, int h, bool alpha = false)
{
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = alpha && y > h / 2 ? 255 * (h - y) / (h - h / 2) : 255;
            image.setPixel(x, y, qRgba((x * 255) / w, (y * 255) / h, ((x + y) * 7) % 256, a));
        }
    return image;
}

// One callout of every kind over the photo's picture, the ones with a text
// box saying something in a font of their own.
void addCalloutsOfEveryKind(XmlPhoto& photo)
{
    const std::vector<std::shared_ptr<XmlDrawObject>> callouts { XmlDrawBalloon::create(), XmlDrawCloud::create(),
        XmlDrawLabel::create(), XmlDrawLetter::create(), XmlDrawLetterBox::create(), XmlDrawArrow::create(),
        XmlDrawCircle::create(), XmlDrawSquare::create() };
    int at = 0;
    for (const std::shared_ptr<XmlDrawObject>& callout : callouts) {
        const float x = 20.0f + 70.0f * (at % 4);
        const float y = 30.0f + 150.0f * (at / 4);
        callout->setBodyRect(lq::Rect(x, y, 150, 90));
        callout->setAnchorPoint(lq::Point(x + 40, y + 140));
        callout->setTailPoint(lq::Point(x + 5, y + 10));
        callout->setBackgroundColor(lq::Colour(1, 1, 0.8f, 0.9f));
        callout->setForegroundColor(lq::Colour(0.2f, 0, 0.6f));
        callout->setThickness(1.5f + at);
        callout->contents()->setText(lq::StyledText(QStringLiteral("Callout %1 says hello over the picture").arg(at)));
        callout->setDefaultFontSize(12 + 2 * at);
        photo.canvas()->drawObjects()->addChild(callout);
        ++at;
    }
}

// A photo as the photo has it, and whether its slide is drawn apart (a
// drawing whose stored file does not hold the picture the canvas knows
// draws nothing apart: the canvas then draws it).
struct SlideCase {
    const char* name;
    QByteArray bytes;
    const char* extension;
    std::function<void(XmlPhoto&)> change;
    bool detached = true;
    // Whether its thumbnail is drawn apart.
    bool thumbnailDetached = true;
};

std::vector<SlideCase> slideCases()
{
    const QByteArray jpeg = encoded(slidePicture(640, 480), "JPG");
    return {
        { "jpeg", jpeg, "jpg", [](XmlPhoto&) {} },
        { "png with transparent parts", encoded(slidePicture(500, 400, true), "PNG"), "png", [](XmlPhoto&) {} },
        { "turned", jpeg, "jpg",
            [](XmlPhoto& photo) {
                photo.turnPicture(90);
                // As it is once the site is opened again: only the turned picture stored.
                photo.releaseBackstore(nullptr);
            } },
        { "cropped", jpeg, "jpg", [](XmlPhoto& photo) { photo.canvas()->image()->setCrop(lq::Rect(30, 20, 300, 410)); } },
        { "masked, bordered, shadowed", jpeg, "jpg",
            [](XmlPhoto& photo) {
                XmlImage& picture = *photo.canvas()->image();
                picture.shape()->setShape(XmlShape::ShapeKind::Oval);
                picture.setBorderWidth(9);
                picture.setBorderColor(lq::Colour(1, 0, 0));
                picture.setDropShadow(true);
            } },
        { "held in memory", jpeg, "jpg", [](XmlPhoto& photo) { photo.loadBackstore(nullptr); } },
        // Larger than the limits of the build's images: decoded at half its size.
        { "decoded reduced", encoded(slidePicture(1600, 1200), "JPG"), "jpg", [](XmlPhoto&) {} },
        { "watermarked", jpeg, "jpg",
            [](XmlPhoto& photo) {
                photo.canvas()->watermark()->setContent(QStringLiteral("Mine"));
                photo.canvas()->watermark()->setPlacement(1);
            } },
        { "with callouts of every kind", jpeg, "jpg", [](XmlPhoto& photo) { addCalloutsOfEveryKind(photo); } },
        { "stored file replaced", jpeg, "jpg",
            [](XmlPhoto& photo) { writeAll(photo.rootDir() + QLatin1Char('/') + photo.pictureName(), encoded(slidePicture(320, 200), "JPG")); },
            false, false },
        { "shown with its callouts", jpeg, "jpg", [](XmlPhoto& photo) { photo.setShowObjects(true); } },
        { "shown with callouts, watermarked, filtered", jpeg, "jpg",
            [](XmlPhoto& photo) {
                addCalloutsOfEveryKind(photo);
                photo.canvas()->watermark()->setContent(QStringLiteral("All mine, every one of them"));
                photo.canvas()->watermark()->setPlacement(4);
                photo.canvas()->setBrightness(0.2);
                photo.canvas()->setUseFilter(true);
                photo.setShowObjects(true);
            } },
        // Last: the page's watermark is over every photo of the page from
        // then on.
        { "under the page's watermark", jpeg, "jpg",
            [](XmlPhoto& photo) {
                XmlWatermark& page = *XmlAlbum::cast(photo.parent())->watermark();
                page.setContent(QStringLiteral("The page's own"));
                page.setPlacement(9);
                page.setTextColor(lq::Colour(0.9f, 0.1f, 0.1f, 0.7f));
            } },
    };
}

class BuildOutputsTest : public StarterSiteTest {
protected:
    BuildOutputsTest()
        : StarterSiteTest(QStringLiteral("Outputs.lqxl"))
    {
    }

    void SetUp() override
    {
        qputenv("LUMENQUILL_LIBEXEC", QByteArray(LQ_TEST_LIBEXEC));
        StarterSiteTest::SetUp();
    }

    // A text page and an album page of three photos (two JPEG, one PNG),
    // with a file of the user's.
    void fillSite(MyDocument& on, const QString& at)
    {
        auto pageOf = [&](int number, const QString& name) {
            auto page = XmlAlbum::create();
            on.site()->homepage()->addChild(page);
            page->newDocument();
            page->setName(name);
            for (const XmlBasePtr& child : on.theme()->children())
                if (auto* sheet = XmlStyleSheet::cast(child.get()); sheet && sheet->templateSeqNum() == number)
                    page->setTemplate(sheet);
            return page;
        };
        notes = pageOf(2, QStringLiteral("Notes"));
        notes->setContent(QStringLiteral("First words"));
        album = pageOf(1, QStringLiteral("Photos"));
        photos.clear();
        for (int i = 0; i < 3; ++i) {
            const bool png = i == 2;
            const QString source = work.filePath(QStringLiteral("in%1.%2").arg(i).arg(png ? QStringLiteral("png") : QStringLiteral("jpg")));
            const QColor colour = QColor::fromHsv(90 * i, 200, 200);
            writeAll(source, png ? encoded(solid(500, 400, colour), "PNG") : jpegBytes(640, 480, colour, 80));
            photos.push_back(album->importPhotoIndexCaption(source, -1, QStringLiteral("Photo %1").arg(i)));
            ASSERT_NE(photos.back(), nullptr);
        }
        writeAll(at + QStringLiteral("/files/a.txt"), "my own file\n");
        writeAll(at + QStringLiteral("/files/notes/b.txt"), "my file in a folder\n");
    }

    // The published picture of the photo ("slide", "thumb", "image"), below "homepage".
    static QString pictureOf(XmlPhoto& photo, const char* prefix)
    {
        return photo.publishedName(QLatin1String(prefix), QStringLiteral("jpg")).mid(QStringLiteral("homepage/").size());
    }

    // A photo of the case on the album page, imported under limits that
    // keep every picture whole.
    std::shared_ptr<XmlPhoto> import(const SlideCase& with)
    {
        PictureLimits importing(2000, 2000);
        const QString source = work.filePath(QStringLiteral("case%1.%2").arg(++imports).arg(QLatin1String(with.extension)));
        writeAll(source, with.bytes);
        std::shared_ptr<XmlPhoto> photo = album->importPhotoIndexCaption(source, -1, QString::fromLatin1(with.name));
        EXPECT_NE(photo, nullptr) << with.name;
        return photo;
    }

    // The slides of the photos the last build wrote are the bytes the album
    // page's own slide steps write when the queue runs them in turn outside
    // a build.
    void expectTheSlidesTheStepsWriteInTurn()
    {
        QStringList slides;
        for (const std::shared_ptr<XmlPhoto>& photo : photos)
            slides.append(QStringLiteral("homepage/") + pictureOf(*photo, "slide"));
        expectTheStepsWriteInTurn(QStringLiteral("QZcreateSlide"), slides);
    }

    // The files of the names (below the site folder) the last build wrote
    // are the bytes the album page's own steps of the element name write,
    // one a photo, when the queue runs them in turn outside a build; `before`
    // runs once the files are gone. The page is the album page unless given,
    // with a step for each of its photos unless their number is given.
    void expectTheStepsWriteInTurn(const QString& step, const QStringList& names, const std::function<void()>& before = {},
                                   XmlAlbum* of = nullptr, int photoCount = -1)
    {
        XmlAlbum& page = of ? *of : *album;
        QMap<QString, QByteArray> built;
        for (const QString& name : names)
            built.insert(name, readAll(folder + QLatin1Char('/') + name));
        const lq::PageScript script = lq::writeHTMLScript(site(), page.UUID(), page.getTemplate()->UUID());
        QString steps;
        const QRegularExpression stepText(QLatin1Char('<') + step + QStringLiteral(" [^>]*/>"));
        for (auto it = stepText.globalMatch(script.script); it.hasNext();)
            steps += it.next().captured(0);
        ASSERT_EQ(steps.count(QLatin1Char('<') + step), photoCount >= 0 ? photoCount : static_cast<int>(photos.size()));
        for (const QString& name : built.keys())
            ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + name)) << name.toStdString();
        if (before)
            before();
        document.startProcessor(XmlProcessor::createWithScript(
            QStringLiteral("<QZprocessor rootDir=\"") + lq::escape(folder) + QStringLiteral("\">") + steps + QStringLiteral("</QZprocessor>")));
        runQueue();
        EXPECT_EQ(document.queue().failedSteps(), 0);
        for (auto it = built.cbegin(); it != built.cend(); ++it) {
            EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
            EXPECT_EQ(readAll(folder + QLatin1Char('/') + it.key()), it.value()) << it.key().toStdString();
        }
    }

    // Gives every photo a thumbnail shape no album shows, so that the next
    // run of the album page's steps makes each thumbnail again.
    void reshapeThumbnails()
    {
        for (const std::shared_ptr<XmlPhoto>& photo : photos) {
            photo->canvas()->setThumbAspectX(unshownAspect.width);
            photo->canvas()->setThumbAspectY(unshownAspect.height);
        }
    }

    // The thumbnails of the photos the last build wrote, published and in
    // "temp", are the bytes the album page's own web image steps write in
    // turn outside a build, each thumbnail made again.
    void expectTheThumbnailsTheStepsWriteInTurn()
    {
        QStringList thumbnails;
        for (const std::shared_ptr<XmlPhoto>& photo : photos) {
            thumbnails.append(QStringLiteral("homepage/") + pictureOf(*photo, "thumb"));
            thumbnails.append(XmlPhoto::thumbnailName(photo->imageSeqNumber()));
            EXPECT_NE(lq::Size(photo->canvas()->thumbAspectX(), photo->canvas()->thumbAspectY()), unshownAspect)
                << "the build made the thumbnail of the album's shape";
        }
        expectTheStepsWriteInTurn(QStringLiteral("QZcreateWebImage"), thumbnails, [this] { reshapeThumbnails(); });
    }

    static inline const lq::Size unshownAspect { 7, 5 };

    // The frame of the album page's thumbnails, given a drop shadow and
    // borders: its thumbnails are written as framed PNG images.
    XmlPictureFrame& shadowedFrame(XmlAlbum* of = nullptr)
    {
        XmlAlbum& page = of ? *of : *album;
        auto* photoAlbum = XmlWebPhotoAlbum::cast(page.getTemplate()->getElementWithName(QStringLiteral("Photo Album")).get());
        EXPECT_NE(photoAlbum, nullptr);
        XmlPictureFrame& frame = *photoAlbum->frame();
        frame.setDropShadow(1);
        frame.setBt(3);
        frame.setBl(3);
        frame.setBb(5);
        frame.setBr(5);
        EXPECT_TRUE(frame.useFloatPhoto());
        return frame;
    }

    // The framed thumbnails of the photos the last build wrote, published and
    // in "temp", are the bytes the album page's own web image steps write in
    // turn outside a build (with `reshaped`, each thumbnail made again).
    void expectTheFramedThumbnailsTheStepsWriteInTurn(bool reshaped)
    {
        QStringList thumbnails;
        for (const std::shared_ptr<XmlPhoto>& photo : photos) {
            thumbnails.append(photo->publishedName(QStringLiteral("thumb"), QStringLiteral("png")));
            thumbnails.append(XmlPhoto::thumbnailName(photo->imageSeqNumber()));
        }
        expectTheStepsWriteInTurn(QStringLiteral("QZcreateWebImage"), thumbnails, [this, reshaped] {
            if (reshaped)
                reshapeThumbnails();
        });
    }

    // Imports a photo of each case, changed as the case says.
    void importEveryCase()
    {
        for (const SlideCase& with : slideCases()) {
            photos.push_back(import(with));
            ASSERT_NE(photos.back(), nullptr);
            ASSERT_NO_FATAL_FAILURE(with.change(*photos.back()));
        }
    }

    // For a photo of each case: `apart` answers an image to draw apart,
    // reading nothing of the stored picture on this thread; drawn on a
    // thread of its own it is the image `inTurn` then makes, exactly when
    // the case's `detached` says so (and no image otherwise), and answering
    // it leaves the photo as making the image in turn leaves it.
    void expectEveryCaseDrawnApartAsInTurn(const std::function<std::optional<DetachedCanvasImage>(XmlPhoto&)>& apart,
                                           const std::function<QImage(XmlPhoto&)>& inTurn, bool SlideCase::*detached,
                                           const std::function<QImage(const DetachedCanvasImage&)>& drawApart = {})
    {
        for (const SlideCase& with : slideCases()) {
            SCOPED_TRACE(with.name);
            std::shared_ptr<XmlPhoto> photo = import(with);
            ASSERT_NE(photo, nullptr);
            ASSERT_NO_FATAL_FAILURE(with.change(*photo));
            const bool held = QLatin1String(with.name) == QLatin1String("held in memory");
            EXPECT_EQ(photo->canvas()->image()->image().isNull(), !held) << "only a photo held keeps its picture in memory";
            photo->canvas()->setThumbAspectX(unshownAspect.width);
            photo->canvas()->setThumbAspectY(unshownAspect.height);

            std::optional<DetachedCanvasImage> image;
            {
                lq::ConfinedFolder::ReadsNoted reads;
                image = apart(*photo);
                for (const lq::ConfinedFolder::ReadsNoted::Read& read : reads.reads())
                    EXPECT_FALSE(read.path.endsWith(photo->pictureName())) << "the stored picture was read here: " << read.path.toStdString();
            }
            ASSERT_TRUE(image.has_value());
            const int holds = photo->backstoreCount();
            const bool inMemory = !photo->canvas()->image()->image().isNull();
            const QImage made = inTurn(*photo);
            ASSERT_FALSE(made.isNull());
            EXPECT_EQ(photo->backstoreCount(), holds) << "left as making it leaves it";
            EXPECT_EQ(!photo->canvas()->image()->image().isNull(), inMemory);
            const QImage drawn = std::async(std::launch::async, [&] { return drawApart ? drawApart(*image) : image->draw().toQImage(); }).get();
            if (!(with.*detached)) {
                EXPECT_TRUE(drawn.isNull()) << "a stored file that is not the picture known was drawn apart";
                continue;
            }
            EXPECT_EQ(drawn.size(), made.size());
            EXPECT_TRUE(drawn == made) << "the same pixels";
        }
    }

    std::shared_ptr<XmlAlbum> notes;
    std::shared_ptr<XmlAlbum> album;
    std::vector<std::shared_ptr<XmlPhoto>> photos;
    int imports = 0;
};

} // namespace

// The first build draws the album page's thumbnails in the page's shape,
// and the photos' own thumbnails with them: the build after it, for a
// change of nothing they show, takes them over instead of making them all
// again, and the site is what a whole build makes.
TEST_F(BuildOutputsTest, TheBuildAfterTheFirstTakesOverTheThumbnailsItShaped)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    buildAsPublished(document);
    for (const std::shared_ptr<XmlPhoto>& photo : photos)
        ASSERT_TRUE(made(document).contains(pictureOf(*photo, "thumb"))) << pictureOf(*photo, "thumb").toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return document.queue().isIdle(); }));

    writeAll(folder + QStringLiteral("/files/a.txt"), "my own file, changed\n");
    buildAsPublished(document);
    const QSet<QString> again = made(document);
    EXPECT_TRUE(again.contains(QStringLiteral("a.txt")));
    for (const std::shared_ptr<XmlPhoto>& photo : photos) {
        EXPECT_FALSE(again.contains(pictureOf(*photo, "thumb"))) << pictureOf(*photo, "thumb").toStdString() << " was made again";
        EXPECT_TRUE(document.exportPreparation().outputs().takenOver().contains(pictureOf(*photo, "thumb")));
    }
    const QMap<QString, QByteArray> bytes = generated();
    EXPECT_EQ(wholeBuildOf(document, folder, work.filePath(QStringLiteral("Whole.lqxl"))), bytes);
}

// Each change makes again only what it changes; what a build takes over is
// the file it was, and the generated site is what a whole build makes.
TEST_F(BuildOutputsTest, OnlyTheOutputsWhoseInputsChangedAreMadeAgain)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    buildUntilSettled(document);
    for (const std::shared_ptr<XmlPhoto>& photo : photos)
        for (const char* prefix : { "slide", "thumb" })
            ASSERT_TRUE(QFileInfo::exists(homepage(pictureOf(*photo, prefix)))) << pictureOf(*photo, prefix).toStdString();
    const QString notesFile = notes->fileName();
    QStringList pages;
    for (const QString& name : QDir(homepage()).entryList({ QStringLiteral("*.html") }, QDir::Files))
        pages.append(name);
    ASSERT_GT(pages.size(), 3);

    // Every page of the site, by UUID.
    QSet<QString> everyPage;
    for (const XmlBasePtr& item : document.webItems())
        if (auto* page = XmlAlbum::cast(item.get()); page && !page->isExternalLink())
            everyPage.insert(page->UUID());
    ASSERT_GT(everyPage.size(), 2);
    const QSet<QString> notesPage { notes->UUID() };
    const QSet<QString> albumPage { album->UUID() };

    struct Change {
        const char* what;
        std::function<void()> make;
        // What may be written again; what must be.
        std::function<bool(const QString&)> mayChange;
        std::function<QSet<QString>()> mustChange;
        // The pages whose script is written again (the others' are reused).
        QSet<QString> pagesWritten;
    };
    XmlPhoto& replaced = *photos.front();
    const QSet<QString> replacedPictures { pictureOf(replaced, "slide"), pictureOf(replaced, "thumb"), pictureOf(replaced, "image") };
    const auto topPage = [](const QString& name) { return name.endsWith(QStringLiteral(".html")) && !name.contains(QLatin1Char('/')); };
    XmlStyleSheet* notesTemplate = notes->getTemplate().get();
    ASSERT_NE(notesTemplate, nullptr);
    const auto only = [](const QString& name) { return [name](const QString& other) { return other == name; }; };
    const auto just = [](const QString& name) { return [name] { return QSet<QString> { name }; }; };
    const std::vector<Change> changes {
        { "a file of the user's given other bytes", [&] { writeAll(folder + QStringLiteral("/files/a.txt"), "my own file, changed\n"); },
            only(QStringLiteral("a.txt")), just(QStringLiteral("a.txt")), {} },
        { "a file of the user's in a folder given other bytes",
            [&] { writeAll(folder + QStringLiteral("/files/notes/b.txt"), "my file in a folder, changed\n"); },
            only(QStringLiteral("notes/b.txt")), just(QStringLiteral("notes/b.txt")), {} },
        // Every page copies the program's script unless a file is there
        // already: the user's own stays, in the builds after it too.
        { "a file of the user's in place of the script every page copies",
            [&] { writeAll(folder + QStringLiteral("/files/lumenquill.js"), "// my own script\n"); }, only(QStringLiteral("lumenquill.js")),
            just(QStringLiteral("lumenquill.js")), {} },
        { "a page's text", [&] { notes->setContent(QStringLiteral("Other words")); },
            [&](const QString& name) { return name == notesFile; }, [&] { return QSet<QString> { notesFile }; }, notesPage },
        { "a page's title, which every page's navigation shows", [&] { notes->setName(QStringLiteral("Journal")); }, topPage,
            [&] { return QSet<QString> { notes->fileName() }; }, everyPage },
        { "a photo's picture replaced by new pixels under the same name", [&] {
             writeAll(folder + QLatin1Char('/') + photos.front()->pictureName(), jpegBytes(640, 480, Qt::red, 80));
         },
            [&](const QString& name) { return replacedPictures.contains(name); },
            [&] { return QSet<QString> { pictureOf(replaced, "slide"), pictureOf(replaced, "thumb") }; }, albumPage },
        { "the theme: a template's pages centred", [&] { notesTemplate->setCenterHorz(!notesTemplate->centerHorz()); },
            // A framed thumbnail draws the theme's pictures: it is always made.
            [&](const QString& name) {
                return topPage(name) || name.endsWith(QStringLiteral(".css")) || name.startsWith(QStringLiteral("pictures/thumb"));
            },
            [&] { return QSet<QString> { notes->fileName() }; }, everyPage },
        { "the text of the page again, after the theme changed", [&] { notes->setContent(QStringLiteral("Last words")); },
            [&](const QString& name) { return name == notes->fileName(); }, [&] { return QSet<QString> { notes->fileName() }; },
            notesPage },
        { "a photo's alternative text, which no picture of it shows", [&] { photos[1]->setAltText(QStringLiteral("A view")); },
            topPage, [&] { return QSet<QString> { album->fileName() }; }, albumPage },
        // The photo's steps share what they read of it: the crop reaches its slide.
        { "a photo cropped", [&] { photos.front()->canvas()->image()->setCrop(lq::Rect(30, 20, 300, 410)); },
            [&](const QString& name) { return replacedPictures.contains(name) || topPage(name); },
            [&] { return QSet<QString> { pictureOf(replaced, "slide") }; }, albumPage },
        // A page whose file of the last build can no longer be taken over
        // as it was is written again.
        { "a page's file of the last build changed by hand", [&] { writeAll(homepage(notes->fileName()), "changed by hand\n"); },
            [&](const QString& name) { return name == notes->fileName(); }, [] { return QSet<QString>(); }, notesPage },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        buildUntilSettled(document);
        const QMap<QString, QByteArray> bytesBefore = generated();
        const auto before = writeTimes(homepage());
        change.make();
        buildAsPublished(document);
        const QMap<QString, QByteArray> bytes = generated();
        const QSet<QString> changed = rewritten(before, writeTimes(homepage()));
        for (const QString& name : changed)
            EXPECT_TRUE(change.mayChange(name)) << name.toStdString() << " was written again";
        for (const QString& name : made(document))
            EXPECT_TRUE(change.mayChange(name)) << name.toStdString() << " was made again";
        EXPECT_EQ(setOf(document.exportPreparation().ledger().pagesWritten()), change.pagesWritten);
        EXPECT_EQ(document.exportPreparation().ledger().pagesReused(), everyPage.size() - change.pagesWritten.size());
        for (const QString& name : change.mustChange()) {
            EXPECT_TRUE(changed.contains(name)) << name.toStdString();
            EXPECT_NE(bytes.value(name), bytesBefore.value(name)) << name.toStdString();
        }
        EXPECT_FALSE(document.exportPreparation().outputs().takenOver().isEmpty());
        // The user's files that did not change are taken over, not copied again.
        for (const QString& name : { QStringLiteral("a.txt"), QStringLiteral("notes/b.txt") })
            EXPECT_EQ(document.exportPreparation().outputs().takenOver().contains(name), !change.mayChange(name)) << name.toStdString();
        EXPECT_EQ(wholeBuildOf(document, folder, work.filePath(QStringLiteral("Whole.lqxl"))), bytes);
        // Built again without a change, nothing is written.
        const auto built = writeTimes(homepage());
        buildAsPublished(document);
        EXPECT_EQ(writeTimes(homepage()), built);
        EXPECT_EQ(generated(), bytes);
    }
}

// Right after the first build of the starter's site (which gives the
// templates' text boxes the font records their pages' text asks for, and
// lays out menus of more pages than their width holds), a change to one
// page makes the next build write that page alone again, and the generated
// site is what a whole build makes.
TEST_F(BuildOutputsTest, AfterTheFirstBuildAChangedPageIsTheOnlyPageWrittenAgain)
{
    for (int i = 0; i < 9; ++i)
        addPage(home(), 2, QStringLiteral("Page %1").arg(i + 1))->setContent(QStringLiteral("Words of page %1").arg(i + 1));
    // Pictures of the shape of the album's thumbnails: the first build has
    // no thumbnail to shape anew.
    const auto album = addPage(home(), 1, QStringLiteral("Album"));
    for (int i = 0; i < 3; ++i) {
        const QString source = work.filePath(QStringLiteral("album%1.jpg").arg(i));
        writeAll(source, jpegBytes(120, 90, QColor::fromHsv(60 * i, 200, 200), 80));
        ASSERT_NE(album->importPhotoIndexCaption(source, -1, QString()), nullptr);
    }
    QSet<QString> everyPage;
    std::shared_ptr<XmlAlbum> withPhotos;
    std::shared_ptr<XmlAlbum> withText;
    for (const XmlBasePtr& item : document.webItems()) {
        const auto page = std::dynamic_pointer_cast<XmlAlbum>(item);
        if (!page || page->isExternalLink())
            continue;
        everyPage.insert(page->UUID());
        if (!page->photoObjects().isEmpty())
            withPhotos = page;
        else if (page.get() != home().webItems().front().get())
            withText = page;
    }
    ASSERT_GE(everyPage.size(), 3);
    ASSERT_TRUE(withPhotos && withText);
    auto* photo = dynamic_cast<XmlPhoto*>(withPhotos->photoObjects().back().get());
    ASSERT_NE(photo, nullptr);
    const QString themeBefore = document.theme()->createXml();
    buildAsPublished(document);
    ASSERT_EQ(setOf(document.exportPreparation().ledger().pagesWritten()), everyPage);
    const QString themeAfter = document.theme()->createXml();
    EXPECT_GT(themeAfter.count(QStringLiteral("<cssFont")), themeBefore.count(QStringLiteral("<cssFont"))) << "the first build added no font record";
    EXPECT_NE(themeAfter.count(QStringLiteral(" width=\"800\"")), themeBefore.count(QStringLiteral(" width=\"800\""))) << "no menu grew wider";

    struct Change {
        const char* what;
        std::function<void()> make;
        XmlAlbum* page;
    };
    const std::vector<Change> changes {
        { "a photo's alternative text", [&] { photo->setAltText(QStringLiteral("A view")); }, withPhotos.get() },
        { "a page's text", [&] { withText->setContent(QStringLiteral("Other words")); }, withText.get() },
        { "the photo's alternative text again", [&] { photo->setAltText(QStringLiteral("Another view")); }, withPhotos.get() },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const QMap<QString, QByteArray> before = generated();
        change.make();
        buildAsPublished(document);
        EXPECT_EQ(setOf(document.exportPreparation().ledger().pagesWritten()), QSet<QString> { change.page->UUID() });
        EXPECT_EQ(document.exportPreparation().ledger().pagesReused(), everyPage.size() - 1);
        const QMap<QString, QByteArray> bytes = generated();
        EXPECT_NE(bytes.value(change.page->fileName()), before.value(change.page->fileName()));
        EXPECT_EQ(wholeBuildOf(document, folder, work.filePath(QStringLiteral("Whole.lqxl"))), bytes);
    }
}

// While the cores hold as many of a build's images as they take ahead, the
// queue ends its slice instead of waiting for them, and the event loop
// turns: an edit made then (a page's text, a photo's alternative text, after
// the save an export makes) is neither lost nor taken as built. The build
// ends with the thumbnails the steps write in turn, the document is still
// to be saved, and the next build gives what a whole build of the edited
// site makes.
TEST_F(BuildOutputsTest, AnEditMadeWhileTheCoresHoldTheBuildsImagesIsBuiltNext)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    // More photos than the cores take ahead, each large enough to keep a core a while.
    const int more = 2 * QThread::idealThreadCount() + 6;
    for (int i = 0; i < more; ++i) {
        const QString source = work.filePath(QStringLiteral("more%1.jpg").arg(i));
        writeAll(source, jpegBytes(1600, 1200, QColor::fromHsv((i * 23) % 360, 180, 200), 85));
        photos.push_back(album->importPhotoIndexCaption(source, -1, QStringLiteral("More %1").arg(i)));
        ASSERT_NE(photos.back(), nullptr);
    }
    buildUntilSettled(document);
    reshapeThumbnails();
    ASSERT_TRUE(document.saveForPublication()) << document.lastError().toStdString();
    ASSERT_FALSE(document.isDocumentEdited());

    const QString words = QStringLiteral("Words typed while the site was built");
    SiteBuildRun run(document);
    bool edited = false;
    const BuildOutputs& outputs = document.exportPreparation().outputs();
    ASSERT_TRUE(processEventsUntil(
        [&] {
            if (!edited && outputs.isBuilding() && !outputs.hasRoomAside()) {
                notes->setContent(words);
                photos.front()->setAltText(words);
                edited = true;
            }
            return run.ended;
        },
        600000));
    ASSERT_TRUE(edited) << "the event loop never turned while the cores held the build's images";
    ASSERT_TRUE(run.published) << run.why.toStdString();
    EXPECT_FALSE(outputs.isWritingAside());
    EXPECT_TRUE(document.isDocumentEdited()) << "the edit made during the build is no longer to be saved";
    EXPECT_FALSE(document.exportPreparation().siteIsUpToDate()) << "the edit is taken as built";

    buildAsPublished(document);
    const QMap<QString, QByteArray> bytes = generated();
    EXPECT_TRUE(bytes.value(notes->fileName()).contains(words.toUtf8()));
    EXPECT_EQ(wholeBuildOf(document, folder, work.filePath(QStringLiteral("Whole.lqxl"))), bytes);
    expectTheThumbnailsTheStepsWriteInTurn();
}

// A build killed midway leaves nothing a later build takes as current: the
// build after it is what a whole build makes.
TEST_F(BuildOutputsTest, ABuildKilledMidwayIsFollowedByWhatAWholeBuildMakes)
{
    const QString killed = work.filePath(QStringLiteral("Killed.lqxl"));
    QString page;
    {
        MyDocument first;
        ASSERT_TRUE(first.newDocument(killed)) << first.lastError().toStdString();
        ASSERT_NO_FATAL_FAILURE(fillSite(first, killed));
        buildUntilSettled(first);
        ASSERT_TRUE(QFileInfo::exists(killed + QLatin1Char('/') + BuildOutputs::fileName()));
        // Every page changes, so the killed build writes pages the record does not name.
        notes->setName(QStringLiteral("Renamed before the kill"));
        writeAll(killed + QLatin1Char('/') + photos.back()->pictureName(), encoded(solid(500, 400, Qt::blue), "PNG"));
        page = notes->fileName();
        notes.reset();
        album.reset();
        photos.clear();
        ASSERT_TRUE(first.saveFileWithComment(killed, QStringLiteral("before the kill")));
    }
    {
        SiteHelperProcess helper(QStringLiteral("build"), killed);
        ASSERT_EQ(helper.nextLine(), QStringLiteral("opened"));
        ASSERT_EQ(helper.nextLine(), QStringLiteral("building"));
        processEventsUntil([&] { return !QDir(killed + QStringLiteral("/homepage")).entryList({ QStringLiteral("*.html") }, QDir::Files).isEmpty(); },
            120000);
        helper.kill();
    }
    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(killed)) << reopened.lastError().toStdString();
    buildAsPublished(reopened);
    const QMap<QString, QByteArray> bytes = filesWithBytesBelow(killed + QStringLiteral("/homepage"));
    EXPECT_TRUE(bytes.value(page).contains("Renamed before the kill"));
    EXPECT_EQ(wholeBuildOf(reopened, killed, work.filePath(QStringLiteral("Whole.lqxl"))), bytes);
}

// A build's photo steps read no stored picture on the main thread, the
// window's: each hands the core that draws its image the picture's file,
// which the core reads. Here the first build of a new session of a site of
// photos (no picture held in memory), which makes the album page's
// thumbnails in its shape and its slides; the page that places the slides
// reads each picture's size from the start of its file. The build is what
// a whole build makes.
TEST_F(BuildOutputsTest, ThePhotoStepsReadNoStoredPictureOnTheMainThread)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("photos"))) << document.lastError().toStdString();
    const QString session = work.filePath(QStringLiteral("Session.lqxl"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), folder, session }), 0);
    MyDocument opened;
    ASSERT_TRUE(opened.readFromFile(session)) << opened.lastError().toStdString();
    {
        lq::ConfinedFolder::ReadsNoted reads;
        buildAsPublished(opened);
        QStringList pictures;
        for (const lq::ConfinedFolder::ReadsNoted::Read& read : reads.reads())
            if (read.path.startsWith(session + QStringLiteral("/pictures/")) && !read.start)
                pictures.append(read.path + QStringLiteral(" (%1 bytes)").arg(read.bytes));
        EXPECT_TRUE(pictures.isEmpty()) << "read on the main thread: " << pictures.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_EQ(opened.queue().failedSteps(), 0);
    for (const std::shared_ptr<XmlPhoto>& photo : photos)
        for (const char* kind : { "thumb", "slide" })
            EXPECT_TRUE(QFileInfo::exists(session + QStringLiteral("/homepage/") + pictureOf(*photo, kind))) << kind;
    const QMap<QString, QByteArray> built = filesWithBytesBelow(session + QStringLiteral("/homepage"));
    EXPECT_EQ(wholeBuildOf(opened, session, work.filePath(QStringLiteral("Whole.lqxl"))), built);
}

// A build decodes each photo's stored picture once for all the images it
// makes of it (its thumbnail and slide drawn on the cores, its internal
// images made on the main thread), and a picture replaced between two
// builds by new pixels of the same size under the same name reaches every
// one of them in the second: none comes from a decode of the file it
// replaced.
TEST_F(BuildOutputsTest, ABuildDecodesEachStoredPictureOnceAndAReplacedOneReachesEveryImage)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    const auto decodedByABuild = [&] {
        const qint64 before = DetachedCanvasImage::storedPicturesDecoded();
        buildAsPublished(document);
        EXPECT_TRUE(processEventsUntil([&] { return document.queue().isIdle(); }));
        EXPECT_EQ(document.queue().failedSteps(), 0);
        return DetachedCanvasImage::storedPicturesDecoded() - before;
    };
    EXPECT_EQ(decodedByABuild(), static_cast<qint64>(photos.size())) << "the first build";
    for (const std::shared_ptr<XmlPhoto>& photo : photos)
        for (const char* kind : { "thumb", "slide" })
            EXPECT_TRUE(made(document).contains(pictureOf(*photo, kind))) << kind;

    // Far from the colours the photos had.
    const QColor colours[] = { QColor(30, 30, 230), QColor(230, 30, 230), QColor(240, 240, 40) };
    ASSERT_LE(photos.size(), std::size(colours));
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const lq::Size known = photos[i]->canvas()->image()->storedBodyRect().size;
        writeAll(folder + QLatin1Char('/') + photos[i]->pictureName(),
                 jpegBytes(static_cast<int>(known.width), static_cast<int>(known.height), colours[i], 90));
    }
    EXPECT_EQ(decodedByABuild(), static_cast<qint64>(photos.size())) << "the build after the pictures were replaced";
    for (std::size_t i = 0; i < photos.size(); ++i) {
        XmlPhoto& photo = *photos[i];
        const int number = photo.imageSeqNumber();
        QStringList images { photo.publishedName(QStringLiteral("slide"), QStringLiteral("jpg")), XmlPhoto::thumbnailName(number),
                             XmlPhoto::fullSizeName(number) };
        for (const char* extension : { "jpg", "png" })
            images.append(photo.publishedName(QStringLiteral("thumb"), QLatin1String(extension)));
        images.append(photo.publishedName(QStringLiteral("image"), QStringLiteral("jpg")));
        int found = 0;
        for (const QString& name : images) {
            SCOPED_TRACE(name.toStdString());
            const QImage image(folder + QLatin1Char('/') + name);
            if (image.isNull())
                continue;
            ++found;
            const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
            EXPECT_LE(std::abs(centre.red() - colours[i].red()) + std::abs(centre.green() - colours[i].green())
                          + std::abs(centre.blue() - colours[i].blue()),
                      30)
                << "the centre is " << centre.name().toStdString() << ", not the replaced picture's " << colours[i].name().toStdString();
        }
        EXPECT_GE(found, 4) << "the slide, the published and internal thumbnails and the full size";
    }
}

// A stored picture another program replaces while the site is built (by a
// picture of another size, its file keeping the time it had), after the
// page that shows it was written and before its images are made: the core
// that reads it finds it is not the picture the photo knows and draws
// nothing, and the photo's thumbnail and slide are made on the main thread
// instead, from the file as it is then. The build goes through, and they
// are what a whole build makes of that file.
TEST_F(BuildOutputsTest, APictureReplacedWhileTheSiteIsBuiltIsMadeFromTheFileAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("photos"))) << document.lastError().toStdString();
    const QString session = work.filePath(QStringLiteral("Session.lqxl"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), folder, session }), 0);
    MyDocument opened;
    ASSERT_TRUE(opened.readFromFile(session)) << opened.lastError().toStdString();
    // The photo as this session knows it (each session draws its UUIDs anew).
    XmlPhoto* known = nullptr;
    for (const XmlBasePtr& item : opened.webItems())
        if (auto* page = XmlAlbum::cast(item.get()))
            for (const std::shared_ptr<XmlPhoto>& each : page->childrenOfType<XmlPhoto>())
                if (each->imageSeqNumber() == photos[1]->imageSeqNumber())
                    known = each.get();
    ASSERT_NE(known, nullptr);
    XmlPhoto& photo = *known;
    const QString replaced = session + QLatin1Char('/') + photo.pictureName();
    const QDateTime time = QFileInfo(replaced).lastModified();

    lq::ConfinedFolder::ReadsNoted reads;
    SiteBuildRun run(opened);
    ASSERT_TRUE(run.waitUntilReady(opened));
    // One step a slice; the picture is replaced as the photo's first step is next.
    qint64 now = 0;
    opened.queue().setClock([&now] { return now += 300; });
    bool swapped = false;
    for (int slice = 0; slice < 100000 && !run.ended; ++slice) {
        const QList<std::shared_ptr<XmlProcessor>>& scripts = opened.queue().processors();
        if (!swapped && !scripts.isEmpty() && scripts.first()->numberChildren() > 0) {
            const auto* step = dynamic_cast<const XmlPhotoStep*>(scripts.first()->firstChild().get());
            if (step && step->photo() == photo.UUID()) {
                writeAll(replaced, encoded(slidePicture(320, 200), "JPG"));
                QFile file(replaced);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime));
                swapped = true;
            }
        }
        opened.queue().processor();
    }
    opened.queue().stopProcessor();
    opened.queue().setClock({});
    ASSERT_TRUE(swapped) << "the photo's steps never came";
    ASSERT_TRUE(run.published) << run.why.toStdString();
    EXPECT_EQ(opened.queue().failedSteps(), 0);
    bool madeHere = false;
    for (const lq::ConfinedFolder::ReadsNoted::Read& read : reads.reads())
        madeHere = madeHere || (read.path == replaced && !read.start);
    EXPECT_TRUE(madeHere) << "the replaced picture's images were not made on the main thread";
    EXPECT_EQ(photo.canvas()->image()->storedBodyRect().size, lq::Size(320, 200)) << "the photo does not know the picture it holds now";

    const QMap<QString, QByteArray> built = filesWithBytesBelow(session + QStringLiteral("/homepage"));
    const QMap<QString, QByteArray> whole = wholeBuildOf(opened, session, work.filePath(QStringLiteral("Whole.lqxl")));
    for (const char* kind : { "thumb", "slide" }) {
        const QString name = pictureOf(photo, kind);
        ASSERT_TRUE(whole.contains(name)) << name.toStdString();
        EXPECT_EQ(built.value(name), whole.value(name)) << name.toStdString();
    }
}

// A photo's steps share what they read of the photo and of its pictures on
// disk while it does not change, and a page's tree is worked out once while
// the site does not change. A change made in the middle of a build, after
// the photo's first step took its images over and before its slide's step
// runs (the photo cropped, its picture replaced on disk by another program,
// the album page given another template), is not lost: the build after it
// gives what a whole build of the site as it is then makes.
TEST_F(BuildOutputsTest, AChangeBetweenAPhotosStepsReachesTheOutputs)
{
    struct Change {
        const char* what;
        std::function<void(XmlPhoto&)> make;
    };
    const std::vector<Change> changes {
        { "the photo cropped", [](XmlPhoto& photo) { photo.canvas()->image()->setCrop(lq::Rect(30, 20, 300, 410)); } },
        { "its picture replaced on disk",
          [&](XmlPhoto& photo) { writeAll(folder + QLatin1Char('/') + photo.pictureName(), jpegBytes(640, 480, Qt::darkRed, 80)); } },
        { "the album page given another template",
          [&](XmlPhoto&) {
              album->setTemplate(notes->getTemplate().get());
          } },
    };
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    buildUntilSettled(document);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        XmlPhoto& photo = *photos[1];
        const QByteArray slideBefore = readAll(homepage(pictureOf(photo, "slide")));
        ASSERT_FALSE(slideBefore.isEmpty());
        // A build for another page's text: the photo's steps find their images to take over.
        notes->setContent(QStringLiteral("Words before ") + QLatin1String(change.what));
        SiteBuildRun run(document);
        ASSERT_TRUE(run.waitUntilReady(document));
        // One step a slice; the change is made as the photo's slide is next,
        // once a step of the photo ran before it.
        qint64 now = 0;
        document.queue().setClock([&now] { return now += 300; });
        bool stepOfThePhotoRan = false;
        bool changed = false;
        for (int slice = 0; slice < 100000 && !run.ended; ++slice) {
            const QList<std::shared_ptr<XmlProcessor>>& scripts = document.queue().processors();
            if (!changed && !scripts.isEmpty() && scripts.first()->numberChildren() > 0) {
                const auto* step = dynamic_cast<const XmlPhotoStep*>(scripts.first()->firstChild().get());
                if (step && step->photo() == photo.UUID()) {
                    if (stepOfThePhotoRan && step->elementName() == QStringLiteral("QZcreateSlide")) {
                        change.make(photo);
                        changed = true;
                    }
                    stepOfThePhotoRan = true;
                }
            }
            document.queue().processor();
        }
        document.queue().stopProcessor();
        document.queue().setClock({});
        ASSERT_TRUE(changed) << "the photo's slide never came after another of its steps";
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(document.queue().failedSteps(), 0);

        buildAsPublished(document);
        const QMap<QString, QByteArray> bytes = generated();
        if (QLatin1String(change.what) != QLatin1String("the album page given another template"))
            EXPECT_NE(bytes.value(pictureOf(photo, "slide")), slideBefore) << "the slide was not made again";
        EXPECT_EQ(wholeBuildOf(document, folder, work.filePath(QStringLiteral("Whole.lqxl"))), bytes);
    }
}

// A build digests its photos' pictures and internal images as the look it
// began with found them (the look taken when the build was asked for),
// rather than asking the disk for each at each step. A picture another
// program replaces on disk reaches the outputs all the same: before the
// build is asked for, in that very build; after its look, in the build
// after it, which looks again; and every build gives what a whole build of
// the site as it is then makes.
TEST_F(BuildOutputsTest, APictureReplacedOnDiskAroundTheBuildsLookReachesTheOutputs)
{
    enum class When { BeforeTheBuild, AfterItsLook };
    struct Change {
        const char* what;
        When when;
        int photo;
        std::function<void(XmlPhoto&)> make;
    };
    const std::vector<Change> changes {
        { "a picture replaced before the build is asked for", When::BeforeTheBuild, 0,
          [&](XmlPhoto& photo) { writeAll(folder + QLatin1Char('/') + photo.pictureName(), jpegBytes(640, 480, Qt::darkBlue, 80)); } },
        { "a picture replaced after the build's look", When::AfterItsLook, 1,
          [&](XmlPhoto& photo) { writeAll(folder + QLatin1Char('/') + photo.pictureName(), jpegBytes(640, 480, Qt::darkGreen, 80)); } },
        { "a picture replaced by one of another size after the build's look", When::AfterItsLook, 0,
          [&](XmlPhoto& photo) { writeAll(folder + QLatin1Char('/') + photo.pictureName(), jpegBytes(480, 640, Qt::darkCyan, 80)); } },
    };
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    buildUntilSettled(document);
    int round = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        XmlPhoto& photo = *photos[static_cast<std::size_t>(change.photo)];
        const QByteArray slideBefore = readAll(homepage(pictureOf(photo, "slide")));
        ASSERT_FALSE(slideBefore.isEmpty());
        // Another page's text changes too: the photos' steps find their images to take over.
        notes->setContent(QStringLiteral("Words, round %1").arg(++round));
        if (change.when == When::BeforeTheBuild)
            change.make(photo);
        {
            SiteBuildRun run(document);
            ASSERT_TRUE(run.waitUntilReady(document));
            ASSERT_FALSE(run.ended) << "the build ended before its steps ran";
            if (change.when == When::AfterItsLook)
                change.make(photo);
            ASSERT_TRUE(run.wait()) << run.why.toStdString();
        }
        if (change.when == When::AfterItsLook)
            buildAsPublished(document);
        const QMap<QString, QByteArray> bytes = generated();
        EXPECT_NE(bytes.value(pictureOf(photo, "slide")), slideBefore) << "the slide was not made again";
        EXPECT_EQ(wholeBuildOf(document, folder, work.filePath(QStringLiteral("Whole.lqxl"))), bytes);
    }
}

// While a build waits for its first turn it looks at the last build's images
// of each photo, which the photo's steps then take over without asking the
// disk again while the document does not change. A change made after that
// look reaches the outputs all the same: one of the document (a caption, an
// alternative text, a crop, a picture replaced through the program) in that
// very build; one another program makes on disk to the last build's images
// in the build after it, which looks again. Each build then gives what a
// whole build of the site as it is makes.
TEST_F(BuildOutputsTest, AChangeAfterTheBuildLookedAtThePhotosImagesReachesTheOutputs)
{
    enum class Reached { InThatBuild, InTheNext };
    struct Change {
        const char* what;
        Reached reached;
        std::function<void(XmlPhoto&)> make;
    };
    const auto lastBuilt = [&](XmlPhoto& photo, const char* prefix) {
        return folder + QLatin1Char('/') + GeneratedSiteFolder::lastBuild() + QLatin1Char('/') + pictureOf(photo, prefix);
    };
    const std::vector<Change> changes {
        { "the last build's slide of the photo replaced on disk", Reached::InTheNext,
          [&](XmlPhoto& photo) {
              ASSERT_TRUE(QFileInfo::exists(lastBuilt(photo, "slide")));
              writeAll(lastBuilt(photo, "slide"), jpegBytes(64, 48, Qt::darkRed, 80));
          } },
        { "the last build's thumbnail of the photo removed", Reached::InTheNext,
          [&](XmlPhoto& photo) { ASSERT_TRUE(QFile::remove(lastBuilt(photo, "thumb"))); } },
        { "the photo's caption changed", Reached::InThatBuild,
          [](XmlPhoto& photo) { photo.caption()->setContent(QStringLiteral("Another caption")); } },
        { "the photo's alternative text changed", Reached::InThatBuild,
          [](XmlPhoto& photo) { photo.setAltText(QStringLiteral("Another alternative text")); } },
        { "the photo cropped", Reached::InThatBuild,
          [](XmlPhoto& photo) { photo.canvas()->image()->setCrop(lq::Rect(30, 20, 300, 410)); } },
        { "the photo's picture replaced", Reached::InThatBuild,
          [](XmlPhoto& photo) {
              // As the photo's image well replaces it.
              photo.canvas()->image()->setCrop(lq::Rect());
              photo.setNewImage(lq::GraphicsImage(solid(640, 480, Qt::darkMagenta)));
          } },
    };
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    buildUntilSettled(document);
    int round = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        XmlPhoto& photo = *photos[1];
        // Another page's text changes: the photo's steps find their images to take over.
        notes->setContent(QStringLiteral("Words, round %1").arg(++round));
        {
            SiteBuildRun run(document);
            ASSERT_TRUE(run.waitUntilReady(document));
            ASSERT_FALSE(run.ended) << "the build ended before its steps ran";
            ASSERT_NO_FATAL_FAILURE(change.make(photo));
            ASSERT_TRUE(run.wait()) << run.why.toStdString();
        }
        EXPECT_EQ(document.queue().failedSteps(), 0);
        if (change.reached == Reached::InTheNext)
            buildAsPublished(document);
        const QMap<QString, QByteArray> whole = wholeBuildOf(document, folder, work.filePath(QStringLiteral("Whole.lqxl")));
        const QMap<QString, QByteArray> built = generated();
        QStringList differing;
        for (const QString& name : QSet<QString>(whole.keyBegin(), whole.keyEnd()) | QSet<QString>(built.keyBegin(), built.keyEnd()))
            if (whole.value(name) != built.value(name) || whole.contains(name) != built.contains(name))
                differing.append(name);
        differing.sort();
        EXPECT_TRUE(differing.isEmpty()) << "not what a whole build makes: " << differing.join(QStringLiteral(", ")).toStdString();
    }
}

// The slides a build writes on every core are the bytes the same steps write
// one after another outside a build.
TEST_F(BuildOutputsTest, SlidesWrittenOnEveryCoreAreTheBytesOfSlidesWrittenInTurn)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    buildAsPublished(document);
    expectTheSlidesTheStepsWriteInTurn();
}

// A slide drawn apart from the model, on a thread of its own, is the image
// the photo's canvas draws, and drawing it leaves the photo as the canvas's
// drawing leaves it, callouts and watermarks included; a stored file that is
// not the picture the canvas knows is drawn by the canvas.
TEST_F(BuildOutputsTest, ASlideDrawnApartIsTheSlideTheCanvasDraws)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    // The build's images under limits below the largest picture.
    PictureLimits limits(700, 700);
    const lq::Size size(300, 300);
    expectEveryCaseDrawnApartAsInTurn([&](XmlPhoto& photo) { return photo.detachedSlideImage(size); },
                                      [&](XmlPhoto& photo) { return photo.slideImage(size).toQImage(); }, &SlideCase::detached);
}

// A build writes the slides of photos of every kind as the steps write them
// in turn.
TEST_F(BuildOutputsTest, SlidesOfEveryKindOfPhotoAreTheBytesOfSlidesWrittenInTurn)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    PictureLimits limits(700, 700);
    ASSERT_NO_FATAL_FAILURE(importEveryCase());
    buildAsPublished(document);
    expectTheSlidesTheStepsWriteInTurn();
}

// A thumbnail drawn apart from the model, on a thread of its own, is the
// thumbnail the photo makes when its shape changes, and drawing it leaves
// the photo as making it leaves it, the callouts and watermarks of a
// thumbnail that shows them included; a stored file that is not the picture
// the canvas knows is made by the photo.
TEST_F(BuildOutputsTest, AThumbnailDrawnApartIsTheThumbnailThePhotoMakes)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    PictureLimits limits(700, 700);
    const lq::Size size(150, 100);
    expectEveryCaseDrawnApartAsInTurn(
        [&](XmlPhoto& photo) {
            std::optional<DetachedCanvasImage> thumbnail = photo.detachedThumbnail(size);
            EXPECT_EQ(lq::Size(photo.canvas()->thumbAspectX(), photo.canvas()->thumbAspectY()), size) << "the new shape at once";
            return thumbnail;
        },
        [&](XmlPhoto& photo) {
            photo.resizeThumbnail(lq::sizeToString(size));
            return photo.thumbnail().toQImage();
        },
        &SlideCase::thumbnailDetached);
}

// A thumbnail drawn apart in the album's frame, on a thread of its own, is
// the framed thumbnail the photo writes when its shape changes.
TEST_F(BuildOutputsTest, AFramedThumbnailDrawnApartIsTheOneThePhotoWrites)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    PictureLimits limits(700, 700);
    XmlPictureFrame& frame = shadowedFrame();
    const lq::Size size(150, 100);
    const lq::Rect frameRect(0, 0, 160, 112);
    const lq::Rect thumbRect(3, 3, 150, 100);
    expectEveryCaseDrawnApartAsInTurn(
        [&](XmlPhoto& photo) {
            bool remade = false;
            std::optional<DetachedCanvasImage> framed = photo.detachedFramedThumbnail(size, frame, frameRect, thumbRect, &remade);
            EXPECT_TRUE(!framed || remade) << "a new shape is made again";
            return framed;
        },
        [&](XmlPhoto& photo) {
            photo.createWebImageFullSizeFrameFrameRectThumbRect(size, false, &frame, frameRect, thumbRect);
            return QImage(photo.rootDir() + QLatin1Char('/') + photo.publishedName(QStringLiteral("thumb"), QStringLiteral("png")));
        },
        &SlideCase::thumbnailDetached,
        [](const DetachedCanvasImage& framed) { return framed.drawFramed().toQImage().convertToFormat(QImage::Format_ARGB32); });
}

// A build writes the framed thumbnails of photos of every kind as the steps
// write them in turn, both when their shape changes and when the photos
// hold them already.
TEST_F(BuildOutputsTest, FramedThumbnailsOfEveryKindOfPhotoAreTheBytesOfThumbnailsWrittenInTurn)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    PictureLimits limits(700, 700);
    shadowedFrame();
    ASSERT_NO_FATAL_FAILURE(importEveryCase());
    reshapeThumbnails();
    buildAsPublished(document);
    {
        SCOPED_TRACE("made again");
        expectTheFramedThumbnailsTheStepsWriteInTurn(true);
    }
    buildAsPublished(document);
    SCOPED_TRACE("held");
    expectTheFramedThumbnailsTheStepsWriteInTurn(false);
}

// A build writes the representative pictures of a group's pages, their
// thumbnails published (plain or framed) and in "temp" and their icons, as
// the group page's own steps write them in turn, both when the thumbnails
// change their shape and when they keep it.
TEST_F(BuildOutputsTest, RepresentativePicturesAreTheBytesOfThoseWrittenInTurn)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    PictureLimits limits(700, 700);
    const std::shared_ptr<XmlGroup> group = addGroup();
    bool framed = false;
    group->setName(QStringLiteral("Trips"));
    std::vector<std::shared_ptr<XmlAlbum>> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(addPage(*group, 1, QStringLiteral("Trip %1").arg(i)));
        const bool png = i == 1;
        const QString source = work.filePath(QStringLiteral("trip%1.%2").arg(i).arg(png ? QStringLiteral("png") : QStringLiteral("jpg")));
        writeAll(source, png ? encoded(slidePicture(500, 400, true), "PNG") : encoded(slidePicture(900 + 100 * i, 600), "JPG"));
        ASSERT_NE(pages.back()->importPhotoIndexCaption(source, -1, QStringLiteral("Trip photo %1").arg(i)), nullptr);
    }
    const auto reshape = [&] {
        for (const std::shared_ptr<XmlAlbum>& page : pages) {
            page->rep()->canvas()->setThumbAspectX(unshownAspect.width);
            page->rep()->canvas()->setThumbAspectY(unshownAspect.height);
        }
    };
    const auto expectInTurn = [&](bool reshaped) {
        SCOPED_TRACE(framed ? "framed" : "plain");
        QStringList names;
        for (const std::shared_ptr<XmlAlbum>& page : pages) {
            const std::shared_ptr<XmlPhotoRep> picture = page->rep();
            ASSERT_NE(picture, nullptr);
            names.append(picture->publishedName(QStringLiteral("thumb"), framed ? QStringLiteral("png") : QStringLiteral("jpg")));
            names.append(XmlPhoto::thumbnailName(picture->imageSeqNumber()));
            if (!reshaped)
                names.append(XmlPhoto::iconName(picture->imageSeqNumber()));
        }
        expectTheStepsWriteInTurn(
            QStringLiteral("QZcreateWebImage"), names,
            [&] {
                if (reshaped)
                    reshape();
            },
            group.get(), static_cast<int>(pages.size()));
    };
    // The first build gives the new pictures the group's shape; the next keeps it.
    buildAsPublished(document);
    for (const bool inFrame : { false, true }) {
        // Then the same drawn in the frame of the group's thumbnails.
        if (inFrame)
            shadowedFrame(group.get());
        framed = inFrame;
        buildAsPublished(document);
        {
            SCOPED_TRACE("shape kept");
            expectInTurn(false);
        }
        reshape();
        buildAsPublished(document);
        SCOPED_TRACE("shape changed");
        expectInTurn(true);
    }
}

// A build that changes the shape of the thumbnails of photos of every kind
// writes them, published and in "temp", as the steps write them in turn;
// the photos keep the thumbnails the build made.
TEST_F(BuildOutputsTest, ThumbnailsOfEveryKindOfPhotoAreTheBytesOfThumbnailsWrittenInTurn)
{
    ASSERT_NO_FATAL_FAILURE(fillSite(document, folder));
    PictureLimits limits(700, 700);
    ASSERT_NO_FATAL_FAILURE(importEveryCase());
    reshapeThumbnails();
    buildAsPublished(document);
    for (const std::shared_ptr<XmlPhoto>& photo : photos) {
        const QImage kept = photo->thumbnail().toQImage();
        EXPECT_EQ(kept.size(), QSize(static_cast<int>(photo->canvas()->thumbAspectX()), static_cast<int>(photo->canvas()->thumbAspectY())));
    }
    expectTheThumbnailsTheStepsWriteInTurn();
}
