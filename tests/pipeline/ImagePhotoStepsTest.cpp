/*
 * Tests the photo and picture steps of the pipeline: step scripts are parsed into step objects,
 * run through the document's queue or called one by one, and judged by the pictures they publish,
 * the activity lines they leave and the log. The fixture writes generated JPEGs into a temporary
 * source folder and imports them into the album it inherits, so each test starts with real photos
 * of known sizes. `header` opens a script whose status becomes the prefix of every step's activity
 * line; callers append steps and the closing tag. After a step runs on the queue, `drain` must be
 * called before its results are checked.
 */
#include "pipeline/ProcessorQueue.h"
#include "pipeline/XmlCreateBitmapSlice.h"
#include "pipeline/XmlCreateSlide.h"
#include "pipeline/XmlCreateWebBitmap.h"
#include "pipeline/XmlCreateWebImage.h"
#include "pipeline/XmlCreateWinIEBitmap.h"
#include "pipeline/XmlImportPhoto.h"
#include "pipeline/XmlPasswordProtect.h"
#include "pipeline/XmlProcessor.h"
#include "pipeline/XmlRebuildPhoto.h"
#include "pipeline/XmlResizeThumbnail.h"
#include "model/imaging/XmlCanvas.h"
#include "model/site/XmlPhoto.h"
#include "platform/ConfinedFolder.h"
#include "platform/Escaping.h"
#include "platform/graphics/GraphicsImage.h"
#include "templates/XmlCSSBackground.h"
#include "templates/XmlCSSImage.h"
#include "support/ScopedServices.h"
#include "support/ChildNames.h"
#include "support/LogCapture.h"
#include "support/Printers.h"
#include "support/QueueDocument.h"
#include "support/ThemeInFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A photo with a pattern, so that scaling shows.
QByteArray photoBytes(int w, int h)
{
    // The top half is red and the bottom half blue, so a stretched or cropped copy no longer
    // matches. With an odd height such as 5, the red part takes 5/2 = 2 rows and the blue part
    // takes 5 - 2 = 3 rows, so every row is painted.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h / 2, Qt::red);
    painter.fillRect(0, h / 2, w, h - h / 2, Qt::blue);
    painter.end();
    return encoded(image, "JPG");
}

// Uses the inherited document, album, folder and homepage helpers. Adds its own source folder and
// an import counter.
class ImagePhotoStepsTest : public SiteWithQueueTest {
protected:
    std::shared_ptr<XmlPhoto> import(int w, int h)
    {
        // The counter is increased before it is used, so the first import writes in1.jpg and the
        // second in2.jpg. Sources never overwrite each other within a test, and the names in1 and
        // in2 are what the ordering test expects to find.
        const QString path = sources.filePath(QStringLiteral("in") + QString::number(++_imports) + QStringLiteral(".jpg"));
        writeAll(path, photoBytes(w, h));
        // The result can be null, so callers check it before using it.
        return album->importPhotoIndexCaption(path, -1, QString());
    }
    QString header(const QString& status) const
    {
        // The root folder is escaped so that it fits inside the attribute's quotes. The status
        // text is inserted as given.
        return QStringLiteral("<QZprocessor rootDir=\"") + lq::escape(folder.path()) + QStringLiteral("\" status=\"")
            + status + QStringLiteral("\">");
    }
    QString published(const QString& name) const { return homepage(QStringLiteral("pictures/") + name); }
    // Runs the queue so that the checks that follow see what the started steps produced.
    void drain() { document.drain(); }

    QTemporaryDir sources;
    int _imports = 0;
};

} // namespace

TEST_F(ImagePhotoStepsTest, PhotoStepsOfAScriptWriteTheImagesAndTheirLines)
{
    // The limits stay in force for this scope. A 1600x1200 photo shrinks by 0.64 to 1024x768,
    // which gives the full-size image checked below.
    PictureLimits limits(1024, 768);
    auto first = import(1600, 1200);
    auto second = import(800, 600);
    ASSERT_TRUE(first && second);
    // The files are named after these sequence numbers, for example image<a>.jpg and thumb<a>.jpg.
    const int a = first->imageSeqNumber();
    const int b = second->imageSeqNumber();
    LogCapture log;
    // Two steps point at real photos and two at an unknown UUID. The unknown ones must leave no
    // ERROR line in the activity; they only log "no photo!".
    document.queue.startProcessor(processorScript(header(QStringLiteral("Creating HTML for Home"))
        + QStringLiteral("<QZcreateWebImage photo=\"") + first->UUID() + QStringLiteral("\" thumbSize=\"{160, 120}\" fullSize=\"1\" />")
        + QStringLiteral("<QZcreateSlide photo=\"") + second->UUID() + QStringLiteral("\" size=\"{300, 300}\" />")
        + QStringLiteral("<QZcreateSlide photo=\"0000000000000BAD\" size=\"{300, 300}\" />")
        + QStringLiteral("<QZcreateWebImage photo=\"0000000000000BAD\" thumbSize=\"{160, 120}\" />")
        + QStringLiteral("</QZprocessor>")));
    drain();

    EXPECT_EQ(pictureSize(published(QStringLiteral("image%1.jpg").arg(a))), QSize(1024, 768));
    EXPECT_EQ(pictureSize(published(QStringLiteral("thumb%1.jpg").arg(a))), QSize(160, 120));
    // The 800x600 photo is fitted into the 300x300 box: the scale is 300/800 = 0.375, which gives
    // 300x225.
    EXPECT_EQ(pictureSize(published(QStringLiteral("slide%1.jpg").arg(b))), QSize(300, 225));
    // The first photo was only given a web-image step, so it has no slide.
    EXPECT_FALSE(QFileInfo::exists(published(QStringLiteral("slide%1.jpg").arg(a))));
    const QString activity = document.queue.activityText();
    EXPECT_TRUE(activity.contains(QStringLiteral("Creating HTML for Home create web image:%1\n").arg(a))) << activity.toStdString();
    // A slide's line carries the photo's UUID after its sequence number, which the web-image line
    // does not.
    EXPECT_TRUE(activity.contains(QStringLiteral("Creating HTML for Home create slide:") + QString::number(b) + QLatin1Char(' ')
        + second->UUID() + QLatin1Char('\n')))
        << activity.toStdString();
    EXPECT_FALSE(activity.contains(QStringLiteral("ERROR"))) << activity.toStdString();
    EXPECT_TRUE(log.lines.contains(QStringLiteral("no photo!"))) << log.lines.join('\n').toStdString();
}

TEST_F(ImagePhotoStepsTest, ScriptAttributesAndTheirDefaults)
{
    // Each case pairs one step element with checks on the object it parses into.
    struct Case {
        const char* text;
        std::function<void(XmlBase*)> check;
    };
    const std::vector<Case> cases {
        { "<QZcreateWebImage photo=\"P\" thumbSize=\"{160, 120}\" fullSize=\"1\" frame=\"F\" frameRect=\"{{1, 2}, {30, 40}}\" thumbRect=\"{{5, 6}, {20, 10}}\" />",
            [](XmlBase* s) {
                auto* step = XmlCreateWebImage::cast(s);
                ASSERT_NE(step, nullptr);
                EXPECT_EQ(step->photo(), QStringLiteral("P"));
                EXPECT_EQ(step->thumbSize(), lq::Size(160, 120));
                EXPECT_EQ(step->fullSize(), 1);
                EXPECT_EQ(step->frame(), QStringLiteral("F"));
                EXPECT_EQ(step->frameRect(), lq::Rect(1, 2, 30, 40));
                EXPECT_EQ(step->thumbRect(), lq::Rect(5, 6, 20, 10));
            } },
        { "<QZcreateWebImage photo=\"P\" fullSize=\"yes\" />",
            [](XmlBase* s) {
                auto* step = XmlCreateWebImage::cast(s);
                ASSERT_NE(step, nullptr);
                // "yes" is not a number, so it reads as 0. The attributes left out fall back to an
                // empty size, empty rects and a null frame.
                EXPECT_EQ(step->fullSize(), 0) << "not a number";
                EXPECT_EQ(step->thumbSize(), lq::Size());
                EXPECT_TRUE(step->frame().isNull());
                EXPECT_EQ(step->frameRect(), lq::Rect());
                EXPECT_EQ(step->thumbRect(), lq::Rect());
            } },
        { "<QZcreateSlide photo=\"P\" size=\"{640, 480}\" />",
            [](XmlBase* s) {
                auto* step = XmlCreateSlide::cast(s);
                ASSERT_NE(step, nullptr);
                EXPECT_EQ(step->photo(), QStringLiteral("P"));
                EXPECT_EQ(step->size(), lq::Size(640, 480));
            } },
        { "<QZcreateWebBitmap image=\"I\" />",
            [](XmlBase* s) {
                auto* step = XmlCreateWebBitmap::cast(s);
                ASSERT_NE(step, nullptr);
                EXPECT_EQ(step->imageuuid(), QStringLiteral("I"));
            } },
        { "<QZcreateBitmapSlice image=\"I\" top=\"12\" bottom=\"x\"/>",
            [](XmlBase* s) {
                auto* step = XmlCreateBitmapSlice::cast(s);
                ASSERT_NE(step, nullptr);
                EXPECT_EQ(step->image(), QStringLiteral("I"));
                EXPECT_EQ(step->topSlice(), 12);
                // The non-numeric "x" in bottom reads as 0, just as fullSize did above.
                EXPECT_EQ(step->bottomSlice(), 0);
            } },
        { "<QZcreateWinIEBitmap image=\"I\" filename=\"ie1.png\" size=\"{200, 100}\" type=\"1\" x=\"50\" y=\"-3\" />",
            [](XmlBase* s) {
                auto* step = XmlCreateWinIEBitmap::cast(s);
                ASSERT_NE(step, nullptr);
                EXPECT_EQ(step->image(), QStringLiteral("I"));
                EXPECT_EQ(step->imageFilename(), QStringLiteral("ie1.png"));
                EXPECT_EQ(step->imageSize(), lq::Size(200, 100));
                EXPECT_EQ(step->imageType(), 1);
                EXPECT_EQ(step->xoffset(), 50);
                EXPECT_EQ(step->yoffset(), -3);
            } },
        { "<QZpassword album=\"A\" filename=\"p.html\" newname=\"xxA.html\" bkgnd=\"#FFFFFF\" />",
            [](XmlBase* s) {
                auto* step = XmlPasswordProtect::cast(s);
                ASSERT_NE(step, nullptr);
                EXPECT_EQ(step->album(), QStringLiteral("A"));
                EXPECT_EQ(step->filename(), QStringLiteral("p.html"));
                EXPECT_EQ(step->newname(), QStringLiteral("xxA.html"));
                EXPECT_EQ(step->bkgnd(), QStringLiteral("#FFFFFF"));
                // The round trip keeps the attributes in the order they were written in the source
                // text.
                EXPECT_EQ(step->createXml().trimmed(), QStringLiteral("<QZpassword album=\"A\" filename=\"p.html\" newname=\"xxA.html\" bkgnd=\"#FFFFFF\"/>"))
                    << "written back as read";
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // An empty root folder is passed because these cases only parse; nothing runs.
        const XmlBasePtr step = XmlBase::createWithXmlRootDir(QString::fromUtf8(c.text), QString());
        ASSERT_NE(step, nullptr);
        c.check(step.get());
    }
}

TEST_F(ImagePhotoStepsTest, ImportedFilesEndInTheirOrderAtAnIndexAndAtTheEnd)
{
    // Two photos there already: "in1" and "in2".
    import(120, 90);
    import(120, 90);
    struct Case {
        const char* what;
        int index;
        QStringList names;
    };
    const Case cases[] = {
        { "between the two", 1, { "in1", "x", "y", "z", "in2" } },
        { "at the end", -1, { "in1", "in2", "x", "y", "z" } },
    };
    for (const Case& c : cases) {
        for (const auto& photo : album->childrenOfType<XmlPhoto>()) {
            // Removes the x, y and z left by the previous case, so every case starts again from
            // in1 and in2.
            if (photo->name().size() == 1)
                album->removeChild(photo.get());
        }
        QStringList files;
        for (const char* name : { "x", "y", "z" }) {
            files.append(sources.filePath(QString::fromLatin1(name) + QStringLiteral(".jpg")));
            writeAll(files.last(), photoBytes(80, 60));
        }
        // The script holds one import step per file. The expected lists show that the three files
        // keep their given order, whether they go at index 1 or at the end (-1).
        document.queue.startProcessor(XmlImportPhoto::createProcessorForFilesAlbumIndex(files, album->UUID(), c.index));
        drain();
        EXPECT_EQ(childNames(*album), c.names) << c.what;
    }
}

TEST_F(ImagePhotoStepsTest, InMemoryStepsAndObjectsThatAreGone)
{
    auto photo = import(400, 300);
    ASSERT_TRUE(photo);
    const QString picture = sources.filePath(QStringLiteral("new.jpg"));
    writeAll(picture, photoBytes(200, 100));

    // The script is built in memory rather than parsed from text. Its steps take their lines from
    // this status message.
    auto processor = XmlProcessor::create();
    processor->setStatusMessage(QStringLiteral("Rebuilding photo album..."));
    processor->addChild(XmlRebuildPhoto::createForUUID(photo->UUID()));
    processor->addChild(XmlResizeThumbnail::createForUUIDSize(photo->UUID(), lq::Size(100, 100)));
    processor->addChild(XmlImportPhoto::createForFileAlbumIndex(picture, album->UUID(), 0));
    int refreshes = 0;
    // Counts the queue's refresh calls; at least one is expected once the steps have run.
    document.queue.setRefreshHandler([&] { ++refreshes; });
    document.queue.startProcessor(processor);
    drain();

    const QString activity = document.queue.activityText();
    const QString n = QString::number(photo->imageSeqNumber());
    EXPECT_TRUE(activity.contains(QStringLiteral("Rebuilding photo album... rebuild photo:") + n + QLatin1Char('\n'))) << activity.toStdString();
    EXPECT_TRUE(activity.contains(QStringLiteral("Rebuilding photo album... resize thumbnail:") + n + QLatin1Char('\n'))) << activity.toStdString();
    // The import's line is the bare status plus a newline, unlike the rebuild and resize lines,
    // which add the step name and sequence number.
    EXPECT_TRUE(activity.contains(QStringLiteral("Rebuilding photo album...\n"))) << "the import's line: " << activity.toStdString();
    EXPECT_TRUE(QFileInfo::exists(photo->iconFilename())) << "internal images made";
    // The requested 100x100 resize leaves the canvas with a thumb aspect width of 100.
    EXPECT_EQ(photo->canvas()->thumbAspectX(), 100);
    const auto photos = album->childrenOfType<XmlPhoto>();
    ASSERT_EQ(photos.size(), 2);
    // Index 0 puts the imported picture ahead of the photo that was already there.
    EXPECT_NE(photos.front(), photo) << "imported at index 0";
    EXPECT_GE(refreshes, 1);

    // Objects deleted before their steps run: the answers stay, nothing happens.
    struct Gone {
        const char* what;
        std::shared_ptr<XmlRun> step;
        bool answer;
        QString line;
    };
    const std::vector<Gone> gone {
        { "rebuild", XmlRebuildPhoto::createForUUID(QStringLiteral("0000000000000BAD")), true, QString() },
        { "resize", XmlResizeThumbnail::createForUUIDSize(QStringLiteral("0000000000000BAD"), lq::Size(9, 9)), true, QString() },
        { "import", XmlImportPhoto::createForFileAlbumIndex(picture, QStringLiteral("0000000000000BAD"), 0), false, QStringLiteral("S\n") },
        { "password", XmlPasswordProtect::createForAlbumFilenameNewnameBkgnd(QStringLiteral("0000000000000BAD"),
              QStringLiteral("p.html"), QStringLiteral("xx.html"), QStringLiteral("#FFFFFF")), false, QString() },
    };
    auto holder = XmlProcessor::create();
    holder->setStatusMessage(QStringLiteral("S"));
    for (const Gone& g : gone) {
        SCOPED_TRACE(g.what);
        // The step's status line is read only after it joins the holder. The import's expected
        // "S\n" is the holder's status, so the line depends on the parent.
        holder->addChild(g.step);
        EXPECT_EQ(g.step->statusMessage(), g.line) << "the import keeps the base line";
        EXPECT_EQ(g.step->run(), g.answer);
    }
    // The import into the unknown album added nothing, so the album still has its two photos.
    EXPECT_EQ(album->childrenOfType<XmlPhoto>().size(), 2);
}

TEST_F(ImagePhotoStepsTest, ThumbnailsOfNewSizesAreMadeByOneResizingScript)
{
    auto first = import(400, 300);
    auto second = import(300, 400);
    ASSERT_TRUE(first && second);
    // Builds one resize step for each photo and size pair, all under the single status "Resizing
    // Thumbnails...".
    const std::shared_ptr<XmlProcessor> resizing = XmlResizeThumbnail::createProcessorForThumbnails(
        { { first->UUID(), lq::Size(100, 75) }, { second->UUID(), lq::Size(45, 60) } });
    EXPECT_EQ(resizing->statusMessage(), QStringLiteral("Resizing Thumbnails..."));
    ASSERT_EQ(resizing->numberChildren(), 2);
    document.queue.startProcessor(resizing);
    drain();

    const QString activity = document.queue.activityText();
    for (const auto& [photo, size] : { std::pair { first, lq::Size(100, 75) }, std::pair { second, lq::Size(45, 60) } }) {
        SCOPED_TRACE(photo->imageSeqNumber());
        EXPECT_TRUE(activity.contains(QStringLiteral("Resizing Thumbnails... resize thumbnail:")
            + QString::number(photo->imageSeqNumber()) + QLatin1Char('\n'))) << activity.toStdString();
        EXPECT_EQ(photo->thumbnail().size(), size);
        EXPECT_FALSE(photo->pendingResize());
    }
}

// The album on the canvas asks for thumbnails of its own shape: the step
// reads, decodes and draws no picture on the window's thread; each
// thumbnail is drawn on another core and written to "temp" there, not drawn
// by the album while it is under way, and taken in once it came, the canvas
// drawn again then.
TEST_F(ImagePhotoStepsTest, TheAlbumsThumbnailsAreDrawnOnAnotherCoreAndShownAsTheyCome)
{
    auto first = import(400, 300);
    auto second = import(300, 400);
    ASSERT_TRUE(first && second);
    const std::shared_ptr<XmlProcessor> resizing = XmlResizeThumbnail::createProcessorForThumbnails(
        { { first->UUID(), lq::Size(100, 75) }, { second->UUID(), lq::Size(45, 60) } });
    document.redisplayed.clear();
    {
        // Records the file reads made while this object is in scope. The steps run directly on
        // this thread, so any read under /pictures/ would be a read on the window's thread.
        lq::ConfinedFolder::ReadsNoted reads;
        for (const XmlBasePtr& step : resizing->children())
            EXPECT_TRUE(XmlRun::cast(step.get())->run());
        for (const lq::ConfinedFolder::ReadsNoted::Read& read : reads.reads())
            EXPECT_FALSE(read.path.contains(QStringLiteral("/pictures/"))) << read.path.toStdString() << " read on the window's thread";
    }
    for (const auto& [photo, size] : { std::pair { first, lq::Size(100, 75) }, std::pair { second, lq::Size(45, 60) } }) {
        SCOPED_TRACE(photo->imageSeqNumber());
        EXPECT_FALSE(photo->pendingResize());
        // The shape is the album's at once; the album draws the thumbnail once it came.
        EXPECT_EQ(photo->canvas()->thumbAspectX(), size.width);
        // Only while the thumbnail is still being made does the album have to refuse to draw it.
        // If it has already arrived, the check is skipped instead of racing.
        if (photo->thumbnailUnderWay()) {
            // The 200x200 image and its focus give the draw call a surface to draw on.
            lq::GraphicsImage canvas = lq::GraphicsImage::withSize(lq::Size(200, 200));
            lq::GraphicsImage::Focus focus(canvas);
            EXPECT_EQ(photo->drawThumbNailAtFrameFrameRect(lq::Rect(lq::Point(), size), nullptr, lq::Rect()), std::nullopt);
        }
    }
    // Pumps events until both thumbnails have arrived and the canvas has been redrawn at least
    // once per thumbnail.
    ASSERT_TRUE(processEventsUntil([&] { return !first->thumbnailUnderWay() && !second->thumbnailUnderWay() && document.redisplayed.size() >= 2; }));
    for (const auto& [photo, size] : { std::pair { first, lq::Size(100, 75) }, std::pair { second, lq::Size(45, 60) } }) {
        SCOPED_TRACE(photo->imageSeqNumber());
        const QImage written(folder.filePath(XmlPhoto::thumbnailName(photo->imageSeqNumber())));
        // The lq::Size fields are converted to int to build a QSize for the comparison.
        EXPECT_EQ(written.size(), QSize(static_cast<int>(size.width), static_cast<int>(size.height)));
        EXPECT_EQ(photo->thumbnail().size(), size);
    }
}

// Uses a fake document and a theme in a temporary folder instead of the site fixture. The source
// picture is written as bitmaps2/U.png.
TEST(ImageBackgroundSteps, BackgroundStepsNameTheImageByItsUUID)
{
    QTemporaryDir folder;
    FakeDocument document;
    auto theme = ThemeInFolder::create(folder.path());
    theme->setDocument(&document);
    auto background = XmlCSSBackground::create();
    theme->addChild(background);
    auto record = XmlCSSImage::create();
    record->setParent(background.get());
    record->setImageUUID(QStringLiteral("U"));
    record->setIType(2);
    writeAll(folder.filePath(QStringLiteral("bitmaps2/U.png")), encoded(bands(10, { { 20, Qt::red }, { 30, Qt::green }, { 10, Qt::blue } }), "PNG"));

    // The steps name the record's own UUID, not the image UUID "U" it points to. The loop checks
    // that this UUID is 16 characters long.
    const QString uuid = record->UUID();
    auto processor = processorScript(QStringLiteral("<QZprocessor rootDir=\"") + lq::escape(folder.path())
        + QStringLiteral("\" status=\"Creating CSS for Main\">") + QStringLiteral("<QZcreateWebBitmap image=\"") + uuid
        + QStringLiteral("\" /><QZcreateBitmapSlice image=\"") + uuid + QStringLiteral("\" top=\"20\" bottom=\"10\"/>")
        + QStringLiteral("<QZcreateWinIEBitmap image=\"") + uuid
        + QStringLiteral("\" filename=\"ie.png\" size=\"{40, 40}\" type=\"0\" x=\"0\" y=\"0\" /></QZprocessor>"));
    ASSERT_NE(processor, nullptr);
    const QStringList names { QStringLiteral("create web bitmap:"), QStringLiteral("create bitmap slice:"),
        QStringLiteral("create win ie bitmap:") };
    const auto steps = processor->children();
    ASSERT_EQ(steps.size(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* step = XmlRun::cast(steps[i].get());
        // Each line is the script's status, two spaces, then the step's name and the UUID.
        EXPECT_EQ(step->statusMessage(), QStringLiteral("Creating CSS for Main  ") + names[i] + uuid + QLatin1Char('\n'));
        EXPECT_EQ(uuid.size(), 16);
        // run answers false for all three steps. What they actually made is checked through the
        // files below.
        EXPECT_FALSE(step->run());
    }
    const QDir made(folder.filePath(QStringLiteral("homepage/bitmaps")));
    EXPECT_TRUE(made.exists(QStringLiteral("U.png")));
    EXPECT_TRUE(made.exists(QStringLiteral("ie.png")));
    EXPECT_EQ(QImage(made.filePath(QStringLiteral("ie.png"))).size(), QSize(40, 40));
    // The slice step must leave at least three JPEGs: the top, middle and bottom pieces.
    EXPECT_GE(made.entryList({ QStringLiteral("*.jpg") }).size(), 3) << "top, middle and bottom slices";

    // Gone images: empty lines, nothing written.
    record->setParent(nullptr);
    // Once the record is detached and released, its UUID no longer resolves. A step made for it
    // then shows an empty line and writes nothing.
    const QString stale = uuid;
    record.reset();
    auto again = processorScript(QStringLiteral("<QZprocessor rootDir=\"") + lq::escape(folder.path())
        + QStringLiteral("\" status=\"S\"><QZcreateWebBitmap image=\"") + stale + QStringLiteral("\" /></QZprocessor>"));
    auto* step = XmlRun::cast(again->children().front().get());
    EXPECT_EQ(step->statusMessage(), QString());
    EXPECT_FALSE(step->run());
    theme->setDocument(nullptr);
}

namespace {

TEST_F(ImagePhotoStepsTest, ImportStepsTakeTheLibrarysCaptionWhenMade)
{
    const QString beach = sources.filePath(QStringLiteral("beach.jpg"));
    const QString hills = sources.filePath(QStringLiteral("hills.jpg"));
    writeAll(beach, photoBytes(40, 30));
    writeAll(hills, photoBytes(40, 30));
    // Only beach has a library caption, so the lookup for hills returns a null QString.
    QHash<QString, QString> library { { beach, QStringLiteral("Sun & <sea>") } };
    QStringList asked;
    // The caption lookup is installed only for this scope. It records every file it is asked
    // about, in the order asked.
    const ScopedServices lookup([&](lq::Services& services) {
        services.captionLookup = [&](const QString& file) {
            asked.append(file);
            return library.value(file);
        };
    });

    const auto script = XmlImportPhoto::createProcessorForFilesAlbumIndex({ beach, hills }, album->UUID(), 0);
    // The steps are made from the last file to the first, hills then beach. Each one inserts at
    // index 0, so the photos end up in their given order: beach, then hills.
    EXPECT_EQ(asked, (QStringList { hills, beach })) << "one question per step, when it is made";
    ASSERT_EQ(script->numberChildren(), 2);
    // Step 0 is the hills import. Its caption is null because the lookup had nothing for that
    // file.
    EXPECT_TRUE(XmlImportPhoto::cast(script->childAtIndex(0).get())->caption().isNull());
    EXPECT_EQ(XmlImportPhoto::cast(script->childAtIndex(1).get())->caption(), QStringLiteral("Sun & <sea>"));

    // What the library says later changes nothing of a step already made.
    library.insert(hills, QStringLiteral("Too late"));
    document.queue.startProcessor(script);
    drain();
    // The caption is escaped and wrapped in a paragraph. The photo without a caption gets its
    // file's base name, hills.
    EXPECT_EQ(album->photoCaptions(), (QStringList { "<p>Sun &amp; &lt;sea&gt;</p>", "<p>hills</p>" }));
}

} // namespace
