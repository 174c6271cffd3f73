// The scripts of a site's pages are kept from one session to the next: a
// site built, closed and opened again writes only the pages that changed
// since, and what it generates is what a whole build makes. A stored script
// is used only while every input it was written from is what it was, and
// only when this user's copy of the program stored it whole for that page.
#include "document/MyDocument.h"
#include "elements/XmlWebMenu.h"
#include "model/imaging/XmlCanvas.h"
#include "model/site/XmlAlbum.h"
#include "model/files/XmlFiles.h"
#include "model/site/XmlPhoto.h"
#include "pipeline/BuildLedger.h"
#include "pipeline/PageScripts.h"
#include "pipeline/WrittenPages.h"

#include "support/OtherHome.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/WholeBuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int notePages = 11;

QSet<QString> setOf(const QStringList& names)
{
    return QSet<QString>(names.cbegin(), names.cend());
}

class WrittenPagesTest : public StarterSiteTest {
protected:
    WrittenPagesTest()
        : StarterSiteTest(QStringLiteral("Unused.lqxl"))
    {
    }

    void SetUp() override
    {
        qputenv("LUMENQUILL_LIBEXEC", QByteArray(LQ_TEST_LIBEXEC));
        StarterSiteTest::SetUp();
        sitePath = work.filePath(QStringLiteral("Sessions.lqxl"));
    }

    // The first session: a site made from the starter with pages of notes
    // and an album page of three photos, published that many times and
    // closed without another save: what the first build fills in (the shape
    // of the photos' thumbnails, the width the menus take, the font records
    // the pages' text asks for) is saved only by a later publication's save.
    void firstSession(int publications = 1)
    {
        ASSERT_NO_FATAL_FAILURE(publishFirstSession(publications));
        // Closed: what it stored is on the disk.
        ASSERT_FALSE(QDir(sitePath + QLatin1Char('/') + WrittenPages::folderName()).isEmpty()) << "no script was stored";
    }
    void publishFirstSession(int publications)
    {
        MyDocument first;
        ASSERT_TRUE(first.newDocument(sitePath)) << first.lastError().toStdString();
        for (int i = 0; i < notePages; ++i) {
            const auto page = addPageTo(first, 2, QStringLiteral("Note %1").arg(i + 1));
            page->setContent(QStringLiteral("Words of note %1").arg(i + 1));
        }
        const auto album = addPageTo(first, 1, QStringLiteral("Album"));
        for (int i = 0; i < 3; ++i) {
            const QString source = work.filePath(QStringLiteral("album%1.jpg").arg(i));
            writeAll(source, jpegBytes(120, 90, QColor::fromHsv(60 * i, 200, 200), 80));
            const std::shared_ptr<XmlPhoto> photo = album->importPhotoIndexCaption(source, -1, QString());
            ASSERT_NE(photo, nullptr);
            albumPicture = photo->pictureName();
        }
        // A file of the user's, which each session's publication changes.
        const QString visits = work.filePath(QStringLiteral("visits.txt"));
        writeAll(visits, "0");
        QString why;
        ASSERT_TRUE(first.site()->files()->importFilename(visits, &why)) << why.toStdString();
        for (int i = 0; i < publications; ++i) {
            ASSERT_TRUE(first.saveForPublication()) << first.lastError().toStdString();
            buildAsPublished(first);
        }
        ASSERT_EQ(first.exportPreparation().ledger().pagesReused() == 0, publications == 1);
        fontRecords = first.theme()->createXml().count(QStringLiteral("<cssFont"));
    }

    // A page of the document at the end of its home page, on the template of the number.
    static std::shared_ptr<XmlAlbum> addPageTo(MyDocument& on, int templateNumber, const QString& name)
    {
        auto page = XmlAlbum::create();
        on.site()->homepage()->addChild(page);
        page->newDocument();
        page->setName(name);
        for (const XmlBasePtr& child : on.theme()->children())
            if (auto* sheet = XmlStyleSheet::cast(child.get()); sheet && sheet->templateSeqNum() == templateNumber)
                page->setTemplate(sheet);
        return page;
    }

    // The site opened anew; `change` makes its changes before it is published.
    struct Session {
        MyDocument document;
        QSet<QString> everyPage;
        XmlAlbum* album = nullptr;
        std::vector<XmlAlbum*> notes;
    };
    void open(Session& session)
    {
        ASSERT_TRUE(session.document.readFromFile(sitePath)) << session.document.lastError().toStdString();
        for (const XmlBasePtr& item : session.document.webItems()) {
            auto* page = XmlAlbum::cast(item.get());
            if (!page || page->isExternalLink())
                continue;
            session.everyPage.insert(page->UUID());
            if (page->name() == u"Album")
                session.album = page;
            else if (page->name().startsWith(QStringLiteral("Note ")))
                session.notes.push_back(page);
        }
        ASSERT_NE(session.album, nullptr);
        ASSERT_EQ(session.notes.size(), static_cast<std::size_t>(notePages));
    }
    // Publishes the session's site: saved, then built. The user's file
    // changed first makes it build even when nothing else changed.
    void publish(Session& session)
    {
        writeAll(sitePath + QStringLiteral("/files/visits.txt"), QByteArray::number(++visits));
        ASSERT_TRUE(session.document.saveForPublication()) << session.document.lastError().toStdString();
        buildAsPublished(session.document);
        EXPECT_EQ(session.document.queue().failedSteps(), 0);
    }
    static QSet<QString> written(Session& session) { return setOf(session.document.exportPreparation().ledger().pagesWritten()); }
    static int reused(Session& session) { return session.document.exportPreparation().ledger().pagesReused(); }

    // What the session built is what a whole build of a fresh copy makes.
    void expectWhole(Session& session)
    {
        const QMap<QString, QByteArray> built = filesWithBytesBelow(sitePath + QStringLiteral("/homepage"));
        EXPECT_EQ(wholeBuildOf(session.document, sitePath, work.filePath(QStringLiteral("Whole.lqxl"))), built);
    }

    // The stored scripts' files.
    QStringList storedScripts() const
    {
        QStringList paths;
        const QDir stored(sitePath + QLatin1Char('/') + WrittenPages::folderName());
        for (const QString& name : stored.entryList(QDir::Files, QDir::Name))
            paths.append(stored.filePath(name));
        return paths;
    }

    QString sitePath;
    // The stored picture of a photo of the album page.
    QString albumPicture;
    qsizetype fontRecords = 0;
    int visits = 0;
};

} // namespace

// A site published and closed, then opened with ten of its pages changed,
// writes those ten pages alone, whether or not a save kept what its first
// build filled in; the font records that build gave the theme are the
// theme's again, and the site is what a whole build makes.
TEST_F(WrittenPagesTest, ASiteOpenedAgainWritesOnlyThePagesThatChanged)
{
    for (const int publications : { 1, 2 }) {
        SCOPED_TRACE(publications);
        sitePath = work.filePath(QStringLiteral("Published%1.lqxl").arg(publications));
        ASSERT_NO_FATAL_FAILURE(firstSession(publications));
        Session session;
        ASSERT_NO_FATAL_FAILURE(open(session));
        EXPECT_EQ(session.document.theme()->createXml().count(QStringLiteral("<cssFont")) < fontRecords, publications == 1)
            << "what the first build added to the theme was saved when the site was published again";
        QSet<QString> changed;
        for (int i = 0; i < 10; ++i) {
            session.notes[i]->setContent(QStringLiteral("Other words of note %1").arg(i + 1));
            changed.insert(session.notes[i]->UUID());
        }
        ASSERT_NO_FATAL_FAILURE(publish(session));
        EXPECT_EQ(written(session), changed);
        EXPECT_EQ(reused(session), session.everyPage.size() - changed.size());
        EXPECT_EQ(session.document.theme()->createXml().count(QStringLiteral("<cssFont")), fontRecords);
        expectWhole(session);
    }
}

// A stored script is reused only when every input it was written from is
// as it was: a photo's picture or the theme changed outside the program
// writes the pages they show again.
TEST_F(WrittenPagesTest, AnInputChangedByHandIsNeverOverlooked)
{
    ASSERT_NO_FATAL_FAILURE(firstSession());
    struct Change {
        const char* what;
        std::function<void()> make;
        // Whether the page is written again.
        std::function<bool(Session&, XmlAlbum&)> writes;
    };
    const std::vector<Change> changes {
        { "nothing", [] {}, [](Session&, XmlAlbum&) { return false; } },
        { "a photo's picture given other pixels under the same name",
            [&] { writeAll(sitePath + QLatin1Char('/') + albumPicture, jpegBytes(120, 90, Qt::red, 80)); },
            [](Session& session, XmlAlbum& page) { return &page == session.album; } },
        { "the theme's text page template given another colour in its file",
            [&] {
                QByteArray theme = readAll(sitePath + QStringLiteral("/theme.xmlbase"));
                const qsizetype at = theme.indexOf("name=\"Text Page\"");
                ASSERT_GE(at, 0);
                const qsizetype colour = theme.indexOf("bkgndColor=\"", at);
                ASSERT_GT(colour, at);
                theme.replace(colour, QByteArray("bkgndColor=\"#FAF8F3\"").size(), "bkgndColor=\"#203040\"");
                writeAll(sitePath + QStringLiteral("/theme.xmlbase"), theme);
            },
            [](Session&, XmlAlbum&) { return true; } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_NO_FATAL_FAILURE(change.make());
        Session session;
        ASSERT_NO_FATAL_FAILURE(open(session));
        ASSERT_NO_FATAL_FAILURE(publish(session));
        QSet<QString> expected;
        for (const XmlBasePtr& item : session.document.webItems())
            if (auto* page = XmlAlbum::cast(item.get()); page && session.everyPage.contains(page->UUID()) && change.writes(session, *page))
                expected.insert(page->UUID());
        EXPECT_EQ(written(session), expected);
        EXPECT_EQ(reused(session), session.everyPage.size() - expected.size());
        expectWhole(session);
    }
}

// A stored script that this user's copy of the program did not store whole
// for the page is not used: the page is written, and its script stored anew
// for the next session.
TEST_F(WrittenPagesTest, AStoredScriptNotStoredWholeForThePageIsNotUsed)
{
    ASSERT_NO_FATAL_FAILURE(firstSession());
    struct Tampering {
        const char* what;
        std::function<void()> make;
    };
    const QByteArray planted = "<QZcreate dir=\"homepage\" filename=\"planted.html\"></QZcreate>";
    const std::vector<Tampering> tamperings {
        { "cut short", [&] {
             for (const QString& path : storedScripts())
                 writeAll(path, readAll(path).left(readAll(path).size() / 2));
         } },
        { "given a step of someone else's", [&] {
             for (const QString& path : storedScripts()) {
                 QByteArray bytes = readAll(path);
                 bytes.insert(bytes.lastIndexOf("</QZprocessor>"), planted);
                 writeAll(path, bytes);
             }
         } },
        { "another page's script under this page's name", [&] {
             const QStringList paths = storedScripts();
             ASSERT_GT(paths.size(), 2);
             const QByteArray first = readAll(paths.first());
             for (qsizetype i = 0; i + 1 < paths.size(); ++i)
                 writeAll(paths[i], readAll(paths[i + 1]));
             writeAll(paths.last(), first);
         } },
        { "sealed with the key of another user, with a step of its own", [&] {
             // Each record as RecordSeal makes it, under a key that is not this user's.
             const QByteArray otherKey(32, '\x5a');
             for (const QString& path : storedScripts()) {
                 const QByteArray bytes = readAll(path);
                 // "Lumenquill record <kind>", the name, the seal, then the text.
                 qsizetype at = 0;
                 QByteArrayList heading;
                 for (int line = 0; line < 3; ++line) {
                     const qsizetype end = bytes.indexOf('\n', at);
                     ASSERT_GT(end, at);
                     heading.append(bytes.mid(at, end - at));
                     at = end + 1;
                 }
                 ASSERT_TRUE(heading[0].startsWith("Lumenquill record "));
                 QByteArray text = bytes.mid(at);
                 text.insert(text.lastIndexOf("</QZprocessor>"), planted);
                 QMessageAuthenticationCode code(QCryptographicHash::Sha256, otherKey);
                 code.addData(heading[0].mid(QByteArray("Lumenquill record ").size()) + '\n' + heading[1] + '\n');
                 code.addData(text);
                 writeAll(path, heading[0] + '\n' + heading[1] + '\n' + code.result().toHex() + '\n' + text);
             }
         } },
        { "stored by another user's copy of the program", [&] {
             // The other user publishes the same site: it cannot use this
             // user's scripts, and stores its own in their place.
             OtherHome other;
             Session theirs;
             ASSERT_NO_FATAL_FAILURE(open(theirs));
             ASSERT_NO_FATAL_FAILURE(publish(theirs));
             EXPECT_EQ(reused(theirs), 0);
         } },
    };
    for (const Tampering& tampering : tamperings) {
        SCOPED_TRACE(tampering.what);
        ASSERT_NO_FATAL_FAILURE(tampering.make());
        {
            Session session;
            ASSERT_NO_FATAL_FAILURE(open(session));
            ASSERT_NO_FATAL_FAILURE(publish(session));
            EXPECT_EQ(reused(session), 0);
            EXPECT_EQ(written(session), session.everyPage);
            EXPECT_FALSE(QFileInfo::exists(sitePath + QStringLiteral("/homepage/planted.html")));
            expectWhole(session);
        }
        // The scripts written in their place are used in the next session.
        Session next;
        ASSERT_NO_FATAL_FAILURE(open(next));
        ASSERT_NO_FATAL_FAILURE(publish(next));
        EXPECT_EQ(written(next), QSet<QString>());
        EXPECT_EQ(reused(next), next.everyPage.size());
    }
}

// What a page's inputs leave out changes nothing of its script: the shape
// its photos' thumbnails were last made in (which the steps that make them
// give them), and the width a menu whose items lie across holds, up to the
// width its items take. A width held beyond that widens the page.
TEST_F(WrittenPagesTest, WhatAPageScriptsInputsLeaveOutChangesNoScript)
{
    for (int i = 0; i < notePages; ++i)
        addPage(home(), 2, QStringLiteral("Note %1").arg(i + 1));
    const auto album = addPage(home(), 1, QStringLiteral("Album"));
    for (int i = 0; i < 3; ++i) {
        const QString source = work.filePath(QStringLiteral("in%1.jpg").arg(i));
        writeAll(source, jpegBytes(640, 480, QColor::fromHsv(90 * i, 200, 200), 80));
        ASSERT_NE(album->importPhotoIndexCaption(source, -1, QString()), nullptr);
    }
    const QString sheet = album->getTemplate()->UUID();
    const auto write = [&] { return lq::writeHTMLScript(site(), album->UUID(), sheet); };
    const auto text = [](const lq::PageScript& script) {
        QString all = script.script;
        for (const XmlStyleSheet::PageFile& file : script.files)
            all += QString::number(file.at) + file.attributes + file.html;
        return all;
    };
    const lq::PageScript first = write();
    ASSERT_FALSE(first.script.isEmpty());
    ASSERT_FALSE(first.menuWidths.empty()) << "the album's template has no menu across";
    const lq::PageScript::MenuWidth menu = first.menuWidths.front();
    ASSERT_LT(menu.stored, menu.laidOut) << "the menu's items take no more than the width it holds";
    XmlWebMenu* navigation = nullptr;
    album->getTemplate()->callSelectorOnObject([&](XmlBase& element) {
        if (auto* found = XmlWebMenu::cast(&element); found && found->orientation() != 0 && !navigation)
            navigation = found;
    });
    ASSERT_NE(navigation, nullptr);

    struct Change {
        const char* what;
        std::function<void()> make;
        bool changesScript;
    };
    const std::vector<Change> changes {
        { "the thumbnails' shape", [&] {
             for (const XmlBasePtr& item : album->photoObjects()) {
                 auto* photo = dynamic_cast<XmlPhoto*>(item.get());
                 photo->canvas()->setThumbAspectX(7);
                 photo->canvas()->setThumbAspectY(5);
             }
         }, false },
        { "the menu's width held as wide as its items take", [&] { navigation->setWidth(menu.laidOut); }, false },
        { "the menu's width held between", [&] { navigation->setWidth((menu.stored + menu.laidOut) / 2); }, false },
        { "the menu's width held wider than its items take", [&] { navigation->setWidth(menu.laidOut + 40); }, true },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        EXPECT_EQ(text(write()) != text(first), change.changesScript);
    }
}
