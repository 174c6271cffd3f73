// A click on a photo of an album page opens the slideshow on that photo, as
// a visitor meets it: a site made from the starter, its album page laid out
// as a grid, or free style with a collage and floating photos (the collage's
// photos kept out of the show, or let in), built through the document's
// queue and opened in headless Chromium. The thumbnails open the page's
// slideshow page ("slideshow<N>.html#<i>"), or the slideshow on the page
// itself ("ss.goto_slide(<i>)"). Each click shows the slide of the photo
// clicked, and the show runs over the photos linked, never over those the
// collage keeps for itself.
#include "elements/CollageParameters.h"
#include "elements/XmlWebPhotoAlbum.h"
#include "model/site/XmlAlbum.h"
#include "pipeline/SiteScripts.h"
#include "support/HeadlessChromium.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "templates/XmlStyleSheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <set>

namespace {

// What the slideshow shows: the picture of the viewer in front.
const char* const shownSlide = R"(
function lqShownSlide() {
  var front = null;
  ['ssviewerA', 'ssviewerB'].forEach(function (id) {
    var v = document.getElementById(id);
    if (v && getComputedStyle(v).display !== 'none' && (!front || Number(v.style.zIndex) > Number(front.style.zIndex))) front = v;
  });
  return front ? front.getAttribute('src') : '';
}
// The slides of the whole show, from the one shown on, by "next" once round.
function lqWholeShow() {
  if (typeof ss === 'undefined') { window.lqErrors.push('the page has no slideshow'); return []; }
  var first = lqShownSlide(), seen = [first];
  for (var i = 0; i < 40; ++i) { ss.next(); var s = lqShownSlide(); if (s === first) break; seen.push(s); }
  return seen;
}
)";

// Put into the slideshow page: once it has loaded, what it shows first and
// the whole show, into the body's data-lqtest attribute as JSON.
QByteArray slideshowPageProbe()
{
    return QByteArray("<script type=\"text/javascript\">\nwindow.lqErrors = [];\n"
                      "window.addEventListener('error', function (e) { window.lqErrors.push(String(e.message)); });\n")
        + shownSlide
        + "window.addEventListener('load', function () {\n"
          "  var r = { address: location.href.replace(/^.*\\//, ''), first: lqShownSlide() };\n"
          "  r.show = lqWholeShow(); r.errors = window.lqErrors;\n"
          "  document.body.setAttribute('data-lqtest', JSON.stringify(r));\n"
          "});\n</script>\n";
}

// Put into a copy of the album page: once it has loaded, a click on the
// photo link whose index its address asks for ("?<index>"), which leaves
// for the slideshow page.
QByteArray clickingProbe()
{
    return "<script type=\"text/javascript\">\nwindow.addEventListener('load', function () {\n"
           "  var links = Array.prototype.filter.call(document.querySelectorAll('a'), function (a) { return a.querySelector('img[src*=thumb]'); });\n"
           "  links[parseInt(location.search.substring(1), 10)].click();\n});\n</script>\n";
}

// A page that opens the clicking copy in a frame once per photo link and
// gathers what the slideshow page the click leads to measured, into its
// body's data-lqtest attribute as JSON ({ clicks: [...] }).
QByteArray clicksPage(const QString& clicking, int links)
{
    return QStringLiteral(R"(<html><body><iframe id="f" width="1000" height="1000"></iframe>
<script type="text/javascript">
var frame = document.getElementById('f'), count = %1, at = 0, old = null, results = [];
function open() { old = frame.contentDocument; frame.src = '%2?' + at; setTimeout(poll, 50); }
function poll() {
  var d = null, measured = '';
  try { d = frame.contentDocument; measured = d && d !== old && d.body ? (d.body.getAttribute('data-lqtest') || '') : ''; }
  catch (e) { measured = JSON.stringify({ errors: [String(e.message)] }); }
  if (!measured) { setTimeout(poll, 50); return; }
  results.push(JSON.parse(measured));
  if (++at < count) open(); else document.body.setAttribute('data-lqtest', JSON.stringify({ clicks: results }));
}
open();
</script></body></html>
)").arg(links).arg(clicking).toUtf8();
}

// Put into a copy of the album page with its own slideshow: a click on each
// photo link in turn, the slide shown after each, then the whole show.
QByteArray ownSlideshowProbe()
{
    return QByteArray("<script type=\"text/javascript\">\nwindow.lqErrors = [];\n"
                      "window.addEventListener('error', function (e) { window.lqErrors.push(String(e.message)); });\n")
        + shownSlide
        + "window.addEventListener('load', function () {\n"
          "  var links = Array.prototype.filter.call(document.querySelectorAll('a'), function (a) { return a.querySelector('img[src*=thumb]'); });\n"
          "  var r = { first: lqShownSlide(), clicked: [] }, at = 0;\n"
          "  function next() {\n"
          "    if (at > 0) r.clicked.push(lqShownSlide());\n"
          "    if (at < links.length) { links[at++].click(); setTimeout(next, 100); return; }\n"
          "    r.show = lqWholeShow(); r.errors = window.lqErrors;\n"
          "    document.body.setAttribute('data-lqtest', JSON.stringify(r));\n"
          "  }\n"
          "  next();\n"
          "});\n</script>\n";
}

QByteArray withScript(const QByteArray& page, const QByteArray& script)
{
    QByteArray probe = page;
    probe.insert(probe.lastIndexOf("</body>"), script);
    return probe;
}

// What a run measured, or why not.
QJsonObject measured(const ChromiumRun& run, QString* why)
{
    static const QRegularExpression result(QStringLiteral("data-lqtest=\"([^\"]*)\""));
    const QRegularExpressionMatch match = result.match(QString::fromUtf8(run.out));
    if (!match.hasMatch()) {
        *why = QStringLiteral("nothing measured (exit %1) in:\n").arg(run.exitCode) + QString::fromUtf8(run.out.right(3000));
        return {};
    }
    QString json = match.captured(1);
    json.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QStringList strings(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list.append(item.toString());
    return list;
}

QString slideOf(int number)
{
    return QStringLiteral("pictures/slide%1.jpg").arg(number);
}

// The photo links of an album page in the page's order: where each leads
// and the picture number of the thumbnail it holds.
struct PhotoLink {
    QString address;
    int number = 0;
};

QList<PhotoLink> photoLinks(const QString& html)
{
    static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\">\\s*<img [^>]*src=\"pictures/thumb(\\d+)\\."));
    QList<PhotoLink> links;
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        links.append({ match.captured(1), match.captured(2).toInt() });
    }
    return links;
}

// The picture numbers of every thumbnail of the page.
std::set<int> thumbnails(const QString& html)
{
    static const QRegularExpression thumb(QStringLiteral("src=\"pictures/thumb(\\d+)\\."));
    std::set<int> numbers;
    for (auto it = thumb.globalMatch(html); it.hasNext();)
        numbers.insert(it.next().captured(1).toInt());
    return numbers;
}

struct Layout {
    const char* name;
    bool freeStyle;
    int allowCollagePhotos;   // the collage's photos in the show
};

class PhotoAlbumSlideshowClicksTest : public StarterSiteTest {
protected:
    PhotoAlbumSlideshowClicksTest()
        : StarterSiteTest(QStringLiteral("Clicks.lqxl"))
    {
    }

    static constexpr int photoCount = 6;
    static constexpr int collagePhotos = 3;
    static constexpr int floatingPhotos = 3;

    // A page of its own template whose thumbnails open the slideshow the
    // way asked, with its photos.
    struct ClickingPage {
        std::shared_ptr<XmlAlbum> page;
        XmlWebPhotoAlbum* album = nullptr;
        XmlWebPhotoAlbum::ClickOperation click;
    };
    void addClickingPage(int templateNumber, XmlWebPhotoAlbum::ClickOperation click)
    {
        ClickingPage made { addPage(home(), templateNumber, QStringLiteral("Harbour %1").arg(templateNumber)), nullptr, click };
        for (int i = 0; i < photoCount; ++i) {
            const QString source = work.filePath(QStringLiteral("photo%1.jpg").arg(i + 1));
            writeAll(source, jpegBytes(160 + 20 * i, 120, QColor::fromHsv(i * 55, 200, 200), 80));
            ASSERT_NE(made.page->importPhotoIndexCaption(source, -1, QStringLiteral("Photo %1").arg(i + 1)), nullptr);
        }
        made.album = dynamic_cast<XmlWebPhotoAlbum*>(templateNumbered(templateNumber)->getElementWithName(QStringLiteral("Photo Album")).get());
        ASSERT_NE(made.album, nullptr);
        made.album->settings().setClickOp(click);
        pages.push_back(made);
    }
    // Every page's album laid out as the album sheet sets it: the mode, the
    // collage and its picker's string, the floating photos.
    void layOut(const Layout& layout)
    {
        for (const ClickingPage& each : pages) {
            PhotoAlbumSettings& settings = each.album->settings();
            settings.setAfterDescription(layout.freeStyle ? 2 : 0);
            settings.setHasCollage(layout.freeStyle ? 1 : 0);
            settings.setCollageString(CollageParameters::collageStringFor(collagePhotos, 600, 200, 0, 2, layout.allowCollagePhotos));
            settings.setNumFloatingRects(layout.freeStyle ? floatingPhotos : 0);
        }
    }

    std::vector<ClickingPage> pages;
};

TEST_F(PhotoAlbumSlideshowClicksTest, AClickOnAPhotoOpensTheSlideshowOnThatPhoto)
{
    // One page opens its slideshow page, the other the slideshow on itself.
    ASSERT_NO_FATAL_FAILURE(addClickingPage(1, XmlWebPhotoAlbum::ClickOperation::SlideshowPage));
    ASSERT_NO_FATAL_FAILURE(addClickingPage(0, XmlWebPhotoAlbum::ClickOperation::SlideshowElement));
    // The gathering page reads the frames of its own folder's pages.
    const QStringList arguments { QStringLiteral("--headless"), QStringLiteral("--dump-dom"), QStringLiteral("--window-size=1000,1000"),
                                  QStringLiteral("--allow-file-access-from-files"), QStringLiteral("--virtual-time-budget=30000") };

    const Layout layouts[] = {
        { "a grid", false, 0 },
        { "free style, the collage's photos kept out of the show", true, 0 },
        { "free style, the collage's photos in the show", true, 1 },
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        layOut(layout);
        lq::createProcessor(site());
        runQueue();

        // Per page: its photo links, and the runs that click them.
        struct Clicks {
            bool ownShow;
            QList<PhotoLink> links;
            QStringList linkedSlides;
            std::size_t firstRun;
        };
        std::vector<Clicks> clicks;
        std::vector<ChromiumRun> runs;
        for (const ClickingPage& each : pages) {
            const bool ownShow = each.click == XmlWebPhotoAlbum::ClickOperation::SlideshowElement;
            SCOPED_TRACE(ownShow ? "the page's own slideshow" : "the slideshow page");
            const QString html = QString::fromUtf8(readAll(homepage(each.page->fileName())));
            Clicks page { ownShow, photoLinks(html), {}, runs.size() };
            ASSERT_EQ(thumbnails(html).size(), std::size_t(photoCount)) << qPrintable(html);
            // The collage's photos kept out have no link; every other one has.
            const int kept = layout.freeStyle && !layout.allowCollagePhotos ? collagePhotos : 0;
            ASSERT_EQ(page.links.size(), photoCount - kept) << qPrintable(html);
            for (const PhotoLink& link : page.links)
                page.linkedSlides.append(slideOf(link.number));
            const QString name = each.page->fileName().section(QLatin1Char('.'), 0, 0);
            if (ownShow) {
                const QString probe = homepage(QStringLiteral("probe-%1.html").arg(name));
                writeAll(probe, withScript(html.toUtf8(), ownSlideshowProbe()));
                runs.emplace_back(arguments, QUrl::fromLocalFile(probe).toString());
            } else {
                // The slideshow page measures itself; a copy of the album
                // page clicks, in a frame of a page that gathers.
                ASSERT_TRUE(page.links.first().address.startsWith(QStringLiteral("slideshow"))) << page.links.first().address.toStdString();
                const QString slideshow = homepage(page.links.first().address.section(QLatin1Char('#'), 0, 0));
                writeAll(slideshow, withScript(readAll(slideshow), slideshowPageProbe()));
                const QString clicking = QStringLiteral("probe-%1-click.html").arg(name);
                writeAll(homepage(clicking), withScript(html.toUtf8(), clickingProbe()));
                const QString gathering = homepage(QStringLiteral("probe-%1-clicks.html").arg(name));
                writeAll(gathering, clicksPage(clicking, int(page.links.size())));
                runs.emplace_back(arguments, QUrl::fromLocalFile(gathering).toString());
            }
            clicks.push_back(page);
        }
        runHeadlessChromiums(runs);
        if (runs.front().exitCode == -1)
            GTEST_SKIP() << "chromium cannot start here, so the clicks are not tried in a browser";

        for (const Clicks& page : clicks) {
            SCOPED_TRACE(page.ownShow ? "the page's own slideshow" : "the slideshow page");
            QString why;
            const QJsonObject measuredPage = measured(runs[page.firstRun], &why);
            ASSERT_FALSE(measuredPage.isEmpty()) << why.toStdString();
            // The page's own slideshow measures itself once; the slideshow
            // page once per click that led to it.
            QList<QJsonObject> results;
            if (page.ownShow) {
                results.append(measuredPage);
            } else {
                for (const QJsonValue& click : measuredPage.value("clicks").toArray())
                    results.append(click.toObject());
                ASSERT_EQ(results.size(), page.links.size()) << QJsonDocument(measuredPage).toJson().constData();
            }
            for (qsizetype k = 0; k < results.size(); ++k) {
                const QJsonObject& r = results[k];
                EXPECT_TRUE(r.value("errors").toArray().isEmpty()) << QJsonDocument(r).toJson().constData();
                if (page.ownShow) {
                    EXPECT_EQ(strings(r.value("clicked")), page.linkedSlides) << "each click shows the photo clicked";
                } else {
                    EXPECT_EQ(r.value("address").toString(), page.links[k].address) << "the click leads to the slideshow page";
                    EXPECT_EQ(r.value("first").toString(), page.linkedSlides[k]) << "the slideshow opens on the photo clicked";
                }
                // The show runs over the linked photos, in the page's order, from the one shown on.
                const QStringList show = strings(r.value("show"));
                ASSERT_FALSE(show.isEmpty());
                const qsizetype from = page.linkedSlides.indexOf(show.first());
                ASSERT_GE(from, 0) << show.first().toStdString();
                EXPECT_EQ(show, page.linkedSlides.mid(from) + page.linkedSlides.mid(0, from));
            }
        }
    }
}

} // namespace
