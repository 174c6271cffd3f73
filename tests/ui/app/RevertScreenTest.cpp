// A revert in the Versions tab replaces what the window shows. A text is
// typed in its pane and saved (the masthead, a page's text, a photo's
// caption, the site's description in the HTML pane); then the version before
// it is brought back while a pane is shown. Every pane shows the version's
// text, the Layout and the Preview draw the page as they drew it in that
// version, the window is unedited, the next save keeps the version's text,
// and what is typed afterwards is stored. A theme taken from the library
// leaves the texts as they are. On a real X display (Xvfb), with the
// window's own panes and layout editor, on a site made from the shipped
// starter; the pictures are kept in the build's test artefacts
// (revert-<case>-*.png).
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/VersionList.h"
#include "document/MyDocument.h"
#include "ui/editors/QZArraySelectView2.h"
#include "ui/editors/QZNavViewer.h"
#include "ui/editors/XmlOutlineView.h"
#include "ui/editors/panes/QZAlbumEditor.h"
#include "ui/editors/panes/QZHtmlEditor.h"
#include "ui/editors/panes/QZWebsiteEditor.h"
#include "ui/editors/panes/TextEditorArea.h"
#include "ui/editors/photo/QZImageWell.h"
#include "ui/layout/LayoutController.h"
#include "ui/layout/LayoutServices.h"
#include "ui/layout/QZLayoutView.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlCaption.h"
#include "model/site/XmlContent.h"
#include "model/site/XmlDescription.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlMasthead.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "ui/widgets/ItemModelAdaptor.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyTabView.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/MyTextView.h"
#include "model/core/ElementArchives.h"
#include "platform/Resources.h"
#include "support/EventLoop.h"
#include "support/ScopedServices.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/ui/GridPictures.h"
#include "support/ui/MenuChoice.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/OutlineRows.h"
#include "support/ui/ScriptedModalHandler.h"
#include "support/ui/SheetButtons.h"
#include "support/ui/ViewMouse.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The text a case edits, and where.
enum class Field {
    Masthead,        // the site settings pane's masthead field
    PageText,        // the album pane's text of the page "About"
    Caption,         // the album pane's caption of the first photo of "Photos"
    SiteDescription, // the HTML pane's description of the site
};

// The pane the window shows when the older version is brought back.
enum class ShownAtRevert {
    FieldsPane, // the pane the text was typed in
    PhotoEditor, // the photo editor, on a photo of "Photos"
    PayPal,      // the PayPal pane of "Photos"
};

struct RevertCase {
    const char* name;
    Field field;
    ShownAtRevert shown;
    // The text the older version holds, and the one typed after it.
    const char* older;
    const char* typed;
};

const char* const olderPageText = "Tell your visitors who you are";
const char* const olderCaption = "Sunset over the bay";
const char* const olderDescription = "Pictures of a summer";

const RevertCase revertCases[] = {
    {"MastheadInItsPane", Field::Masthead, ShownAtRevert::FieldsPane, "My Website", "Fourth Title"},
    {"MastheadWithThePhotoEditorShown", Field::Masthead, ShownAtRevert::PhotoEditor, "My Website", "Fourth Title"},
    {"PageTextInItsPane", Field::PageText, ShownAtRevert::FieldsPane, olderPageText, "Written after the version"},
    {"PageTextWithThePayPalPaneShown", Field::PageText, ShownAtRevert::PayPal, olderPageText, "Written after the version"},
    {"CaptionInItsPane", Field::Caption, ShownAtRevert::FieldsPane, olderCaption, "Typed after the version"},
    {"CaptionWithThePayPalPaneShown", Field::Caption, ShownAtRevert::PayPal, olderCaption, "Typed after the version"},
    {"SiteDescriptionWithThePayPalPaneShown", Field::SiteDescription, ShownAtRevert::PayPal, olderDescription,
        "Described after the version"},
};

void PrintTo(const RevertCase& revertCase, std::ostream* out)
{
    *out << revertCase.name;
}

// What the Layout and the Preview draw of a page.
struct PagePictures {
    QImage layout;
    QImage preview;
};

// A site made from the shipped starter, open in its window on the display
// with the window's own panes and layout editor; every save is a minute
// after the one before, so that each makes a version of its own.
class SiteOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!runningOnXvfb())
            return;
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(camera.isValid());
        folder = work.filePath(QStringLiteral("Site.lqxl"));
        document.setNow([this] { return clock = clock.addSecs(60); });
        ASSERT_TRUE(document.newDocument(folder)) << document.lastError().toStdString();
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        window->resize(1200, 860);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        layout = dynamic_cast<LayoutController*>(window->layout());
        ASSERT_NE(layout, nullptr);
    }
    void TearDown() override { window.reset(); }

    XmlHomePage& home() { return *document.site()->homepage(); }
    std::shared_ptr<XmlAlbum> page(const QString& name)
    {
        for (const XmlBasePtr& item : document.webItems()) {
            if (item->name() == name)
                return std::dynamic_pointer_cast<XmlAlbum>(item);
        }
        return nullptr;
    }
    QZAlbumEditor* albumPane() const { return dynamic_cast<QZAlbumEditor*>(window->panel(EditorKind::Album)); }
    QZWebsiteEditor* sitePane() const { return dynamic_cast<QZWebsiteEditor*>(window->panel(EditorKind::Website)); }
    QZHtmlEditor* htmlPane() const { return dynamic_cast<QZHtmlEditor*>(window->panel(EditorKind::Html)); }
    XmlOutlineView& navigator() const { return *dynamic_cast<QZNavViewer*>(window->panel(EditorKind::Navigator))->outline(); }
    QZLayoutView& canvas() const { return *layout->layoutView(); }

    void chooseMenuItem(int tag) { ::chooseMenuItem(*window, tag); }
    // Save's command; its files are written on a thread of their own while the window goes on.
    void save()
    {
        chooseMenuItem(MenuTag::Save);
        ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    }
    // Clicks the element's row in the navigator on the content tab.
    void chooseRow(XmlBase* element)
    {
        window->setMainTab(QStringLiteral("Editing"));
        window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("content"));
        ASSERT_NO_FATAL_FAILURE(clickRow(navigator(), element));
        ASSERT_EQ(window->currentObject().get(), element) << element->name().toStdString();
    }
    void clickButton(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QApplication::processEvents();
    }
    // Types into the field as a user does: the focus, the old text selected, the keys.
    static void typeInto(QWidget* field, const QString& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QApplication::processEvents();
    }
    // The page's album pane: its row, and from its PayPal pane the way back.
    void chooseAlbumPane(XmlAlbum* shown)
    {
        chooseRow(shown);
        if (window->lastEditView() != albumPane())
            clickButton(buttonTitled(dynamic_cast<QWidget*>(window->panel(EditorKind::PayPal)), QStringLiteral("Album Page")));
        ASSERT_EQ(window->lastEditView(), albumPane());
    }
    // The first photo of "Photos" chosen in its album pane.
    void choosePhoto()
    {
        chooseAlbumPane(page(QStringLiteral("Photos")).get());
        QZArraySelectView2* grid = albumPane()->arrayView();
        click(*grid, grid->rectOfObjectAtIndex(0).center());
        QApplication::processEvents();
        ASSERT_FALSE(albumPane()->captionArea()->view()->isReadOnly());
    }
    // Two photos come into "Photos" through its pane's "Add Photos…".
    void addPhotos()
    {
        chooseRow(page(QStringLiteral("Photos")).get());
        QStringList files;
        for (const auto& [name, colour] : {std::pair {"Bay", Qt::darkCyan}, std::pair {"Hills", Qt::darkGreen}}) {
            files.append(camera.filePath(QString::fromLatin1(name) + QStringLiteral(".jpg")));
            writeAll(files.last(), jpegBytes(320, 240, colour, 90));
        }
        modal.state->filesPanelAnswer = files;
        clickButton(albumPane()->addPhotosButton());
        ASSERT_TRUE(processEventsUntil([&] { return document.queue().isIdle(); }, 60000));
        ASSERT_EQ(page(QStringLiteral("Photos"))->numberPhotos(), 2);
    }

    // The home page's site settings pane, or its HTML pane.
    void chooseSitePane(bool html)
    {
        chooseRow(&home());
        if (window->lastEditView() != (html ? static_cast<QWidget*>(htmlPane()) : sitePane()))
            clickButton(html ? buttonTitled(sitePane(), QStringLiteral("Edit HTML...")) : buttonTitled(htmlPane(), QStringLiteral("Site Settings")));
        ASSERT_EQ(window->lastEditView(), html ? static_cast<QWidget*>(htmlPane()) : sitePane());
    }
    // The pane of the case's text, shown as a user reaches it.
    void showFieldsPane()
    {
        switch (edited) {
        case Field::Masthead: chooseSitePane(false); break;
        case Field::PageText: chooseAlbumPane(page(QStringLiteral("About")).get()); break;
        case Field::Caption: choosePhoto(); break;
        case Field::SiteDescription: chooseSitePane(true); break;
        }
    }
    // The field the case types into.
    QWidget* field() const
    {
        switch (edited) {
        case Field::Masthead: return sitePane()->masthead();
        case Field::PageText: return albumPane()->descriptionArea()->view();
        case Field::Caption: return albumPane()->captionArea()->view();
        case Field::SiteDescription: return htmlPane()->description();
        }
        return nullptr;
    }
    // What the field shows.
    QString shown() const
    {
        QWidget* control = field();
        if (auto* line = qobject_cast<QLineEdit*>(control))
            return line->text();
        if (auto* text = qobject_cast<MyTextView*>(control))
            return text->toPlainText();
        return QString();
    }
    // What the site holds of the text.
    QString stored()
    {
        switch (edited) {
        case Field::Masthead: return home().masthead()->content();
        case Field::PageText: return page(QStringLiteral("About"))->webcontent()->content();
        case Field::Caption: {
            auto* photo = XmlPhoto::cast(page(QStringLiteral("Photos"))->photoObjects().value(0).get());
            return photo ? photo->caption()->content() : QString();
        }
        case Field::SiteDescription: return home().description()->content();
        }
        return QString();
    }
    // Types the text into the case's field and leaves it with Tab where the
    // field is a line; a text view keeps its Tab.
    void type(const QString& text)
    {
        QWidget* control = field();
        ASSERT_NE(control, nullptr);
        typeInto(control, text);
        if (qobject_cast<QLineEdit*>(control))
            QTest::keyClick(control, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // The page whose pictures show the case's text.
    QString pictured() const
    {
        switch (edited) {
        case Field::Masthead:
        case Field::SiteDescription: return QStringLiteral("Home");
        case Field::PageText: return QStringLiteral("About");
        case Field::Caption: return QStringLiteral("Photos");
        }
        return QString();
    }
    // The canvas once the queue is idle and two pictures a moment apart agree
    // (the photos' thumbnails are made by the queue and drawn when ready).
    QImage settledPicture()
    {
        EXPECT_TRUE(processEventsUntil([&] { return document.queue().isIdle(); }, 60000));
        QImage last;
        for (int tries = 0; tries < 50; ++tries) {
            QTest::qWait(100);
            const QImage picture = canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (picture == last)
                return picture;
            last = picture;
        }
        ADD_FAILURE() << "the canvas never stood still";
        return last;
    }
    // The page chosen in the navigator, then drawn in the Layout and the
    // Preview tabs, back on the content tab at the end.
    PagePictures pictures(const QString& step)
    {
        PagePictures taken;
        chooseRow(page(pictured()).get());
        for (const char* tab : {"layout", "preview"}) {
            window->tabView()->selectTabViewItemWithIdentifier(QString::fromLatin1(tab));
            const QImage picture = settledPicture();
            picture.save(testArtefactsFolder() + QStringLiteral("/revert-") + caseName + QLatin1Char('-')
                + step + QLatin1Char('-') + QString::fromLatin1(tab) + QStringLiteral(".png"));
            (QLatin1String(tab) == QLatin1String("layout") ? taken.layout : taken.preview) = picture;
        }
        window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("content"));
        QApplication::processEvents();
        return taken;
    }
    QString siteFile() const { return QString::fromUtf8(readAll(folder + QStringLiteral("/site.xmlbase"))); }

    // The text a test edits, and the name its pictures are kept under.
    Field edited = Field::Masthead;
    QString caseName;
    const ScopedServices layouts {lq::registerLayoutServices};
    QTemporaryDir work;
    QTemporaryDir camera;
    QString folder;
    QDateTime clock {QDate(2026, 12, 7), QTime(9, 0, 0)};
    ScopedModalHandler modal;
    MyDocument document;
    std::unique_ptr<MyDocumentWindow> window;
    LayoutController* layout = nullptr;
};

class RevertScreenTest : public SiteOnScreenTest, public ::testing::WithParamInterface<RevertCase> {
protected:
    void SetUp() override
    {
        edited = revertCase().field;
        caseName = QString::fromLatin1(revertCase().name);
        SiteOnScreenTest::SetUp();
    }
    const RevertCase& revertCase() const { return GetParam(); }

    // The pane the case shows when the version comes back.
    void showPaneAtRevert()
    {
        switch (revertCase().shown) {
        case ShownAtRevert::FieldsPane: showFieldsPane(); break;
        case ShownAtRevert::PhotoEditor: {
            choosePhoto();
            QZArraySelectView2* grid = albumPane()->arrayView();
            doubleClick(*grid, grid->rectOfObjectAtIndex(0).center());
            QApplication::processEvents();
            ASSERT_EQ(window->lastEditView(), dynamic_cast<QWidget*>(window->panel(EditorKind::ImageWell)));
            break;
        }
        case ShownAtRevert::PayPal: {
            // From the HTML pane a page's row shows its PayPal pane at once.
            chooseRow(page(QStringLiteral("Photos")).get());
            QWidget* payPal = dynamic_cast<QWidget*>(window->panel(EditorKind::PayPal));
            if (window->lastEditView() != payPal)
                clickButton(buttonTitled(albumPane(), QStringLiteral("PayPal")));
            ASSERT_EQ(window->lastEditView(), payPal);
            break;
        }
        }
    }
    // The version saved before the newest chosen in the Versions tab and brought back.
    void revertToTheVersionBefore()
    {
        chooseMenuItem(MenuTag::Versions);
        ASSERT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Versions"));
        VersionList* versions = window->versionList();
        MyTableView* table = versions->table();
        ASSERT_GE(table->model()->rowCount(), 2);
        const QRect row = table->visualRect(table->model()->index(1, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QApplication::processEvents();
        clickButton(versions->revertButton());
        // The window shows the version once its files are written.
        ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
        ASSERT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).message.toStdString();
        ASSERT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Editing"));
    }
};

TEST_P(RevertScreenTest, TheVersionBroughtBackIsWhatEveryPaneTheLayoutThePreviewAndTheNextSaveShow)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    const QString older = QString::fromLatin1(revertCase().older);
    const QString typed = QString::fromLatin1(revertCase().typed);

    // --- The older version: the starter with two photos, the first with a
    // caption, and a description of the site -----------------------------------------------
    addPhotos();
    choosePhoto();
    typeInto(albumPane()->captionArea()->view(), QString::fromLatin1(olderCaption));
    chooseSitePane(true);
    typeInto(htmlPane()->description(), QString::fromLatin1(olderDescription));
    chooseSitePane(false);
    save();
    ASSERT_FALSE(window->isWindowModified());
    ASSERT_TRUE(stored().contains(older)) << stored().toStdString();
    const PagePictures before = pictures(QStringLiteral("1-older"));

    // --- The text typed in its pane and saved: the newest version ---------------------------
    showFieldsPane();
    type(typed);
    save();
    ASSERT_TRUE(siteFile().contains(typed));
    ASSERT_FALSE(window->isWindowModified());
    const PagePictures typedIn = pictures(QStringLiteral("2-typed"));
    if (edited != Field::SiteDescription)
        ASSERT_GT(differingPixels(before.layout, typedIn.layout), 40) << "the Layout does not draw the text";

    // --- The older version brought back while a pane is shown ---------------------------------
    showPaneAtRevert();
    revertToTheVersionBefore();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(stored().contains(older)) << stored().toStdString();
    EXPECT_FALSE(stored().contains(typed)) << stored().toStdString();
    // The window shows the home page's site settings, as the version has them.
    EXPECT_EQ(window->lastEditView(), sitePane());
    EXPECT_EQ(sitePane()->masthead()->text(), QStringLiteral("My Website"));
    // Every pane, visited as a user goes, shows the version.
    chooseSitePane(true);
    EXPECT_EQ(htmlPane()->description()->text(), QString::fromLatin1(olderDescription));
    chooseAlbumPane(page(QStringLiteral("About")).get());
    EXPECT_TRUE(albumPane()->descriptionArea()->view()->toPlainText().contains(QString::fromLatin1(olderPageText)));
    choosePhoto();
    EXPECT_EQ(albumPane()->captionArea()->view()->toPlainText(), QString::fromLatin1(olderCaption));
    chooseSitePane(false);
    EXPECT_EQ(sitePane()->masthead()->text(), QStringLiteral("My Website"));
    showFieldsPane();
    EXPECT_TRUE(shown().contains(older)) << shown().toStdString();
    EXPECT_FALSE(shown().contains(typed)) << shown().toStdString();
    EXPECT_FALSE(window->isWindowModified());
    // The Layout and the Preview draw the page as they drew the version.
    const PagePictures after = pictures(QStringLiteral("3-reverted"));
    const int area = before.layout.width() * before.layout.height();
    EXPECT_LT(differingPixels(before.layout, after.layout), area / 1000) << "the Layout draws another page than the version's";
    EXPECT_LT(differingPixels(before.preview, after.preview), area / 1000) << "the Preview draws another page than the version's";

    // --- One more save keeps the version -------------------------------------------------------
    save();
    const QString saved = siteFile();
    for (const char* text : {"My Website", olderPageText, olderCaption, olderDescription})
        EXPECT_TRUE(saved.contains(QString::fromLatin1(text))) << text;
    EXPECT_FALSE(saved.contains(typed));
    EXPECT_FALSE(window->isWindowModified());

    // What is typed after the revert is stored as before.
    showFieldsPane();
    type(QStringLiteral("Typed after the revert"));
    save();
    EXPECT_TRUE(stored().contains(QStringLiteral("Typed after the revert"))) << stored().toStdString();
    EXPECT_TRUE(siteFile().contains(QStringLiteral("Typed after the revert")));
}

// A theme taken from the library leaves the site's texts as they are: what
// was typed before it is kept, and what is typed after it is stored.
using ThemeScreenTest = SiteOnScreenTest;

TEST_F(ThemeScreenTest, TextTypedBeforeAThemeIsKeptAndTextTypedAfterItStored)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    QTemporaryDir library;
    ASSERT_TRUE(lq::unzipElementTrees(lq::resourcePath(QStringLiteral("styles/lumenquill200.qvzip")), library.path()).has_value());
    const QString theme = library.filePath(QStringLiteral("Lumenquill/Slate.qvzip"));
    ASSERT_TRUE(QFileInfo::exists(theme));

    chooseSitePane(false);
    type(QStringLiteral("Typed before the theme"));
    // Theme ▸ Import Theme… in the Preview, its templates in place of the site's.
    window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("preview"));
    modal.state->panelAnswer = theme;
    modal.state->sheetAnswer = [](QDialog* sheet) { return pressButton(sheet, QStringLiteral("Replace")); };
    chooseMenuItem(MenuTag::ImportTheme);
    // The autosave and the import are written on a thread of their own
    // while the window goes on: the file is read once they are.
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    ASSERT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).message.toStdString();
    EXPECT_TRUE(siteFile().contains(QStringLiteral("Typed before the theme")));

    chooseSitePane(false);
    EXPECT_EQ(sitePane()->masthead()->text(), QStringLiteral("Typed before the theme"));
    type(QStringLiteral("Typed after the theme"));
    save();
    EXPECT_EQ(home().masthead()->content(), QStringLiteral("Typed after the theme"));
    EXPECT_TRUE(siteFile().contains(QStringLiteral("Typed after the theme")));
    EXPECT_FALSE(window->isWindowModified());
}

INSTANTIATE_TEST_SUITE_P(Texts, RevertScreenTest, ::testing::ValuesIn(revertCases),
    [](const ::testing::TestParamInfo<RevertCase>& info) { return std::string(info.param.name); });

} // namespace
