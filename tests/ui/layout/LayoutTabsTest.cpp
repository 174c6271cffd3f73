// The layout editor in its window: the "layout" and "preview" tabs, a click
// on a link in the preview, and the Vorn Boxes' live views.
#include "elements/XmlVornBox.h"
#include "elements/XmlWebContent.h"
#include "elements/XmlWebMenu.h"
#include "ui/layout/MyScrollView.h"
#include "model/site/XmlContent.h"
#include "theme/XmlTheme.h"
#include "platform/PreviewView.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/PreviewWidgets.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"
#include "support/TestMovie.h"
#include "support/ui/GridPictures.h"
#include "support/ui/LayoutWindow.h"
#include "support/ui/OnXvfb.h"
#include "ui/app/MenuTags.h"
#include "ui/app/VersionList.h"
#include "ui/layout/TemplateListSource.h"
#include "ui/widgets/MyOutlineView.h"
#include "model/core/ElementArchives.h"
#include "platform/Resources.h"
#include "ui/widgets/ItemModelAdaptor.h"
#include "ui/widgets/MyTableView.h"

#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LayoutTabsTest : public LayoutWindowTest {
protected:
    // Press and release at a page point of the canvas.
    void click(const lq::Point& at)
    {
        const QPointF local(at.x + canvas().pageOffset().x(), at.y + canvas().pageOffset().y());
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, local, canvas().mapToGlobal(local), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&canvas(), &event);
        }
    }

    // The scroll view the canvas is shown in.
    MyScrollView* hostOfCanvas() { return qobject_cast<MyScrollView*>(canvas().parentWidget()->parentWidget()); }
};

TEST_F(LayoutTabsTest, PreviewFollowsALinkToAnotherPageAndLayoutLeavesTestMode)
{
    const auto home = page(QStringLiteral("Home"));
    const auto about = page(QStringLiteral("About"));
    home->webcontent()->setContent(QStringLiteral("<p>Read <a pseq=\"3\">about me</a> first.</p>"));
    window->resize(1200, 850);
    window->show();
    window->setCurrentObject(home.get());

    showTab(QStringLiteral("preview"));
    EXPECT_TRUE(document.testMode());
    EXPECT_TRUE(canvas().testMode());
    EXPECT_EQ(hostOfCanvas(), layout->canvasController().scrollBrowserView());
    EXPECT_EQ(window->tabView()->tabViewItemWithIdentifier(QStringLiteral("preview"))->view(), layout->previewPage());
    EXPECT_EQ(layout->getAlbum(), home);
    EXPECT_EQ(layout->pageNavigation().webPage2()->currentText(), QStringLiteral("Home"));
    canvas().grab();

    // The content box made its link a hot rectangle of the canvas.
    const XmlBasePtr content = layout->getTemplate()->getElementWithName(QStringLiteral("Content"));
    const HotRectangleTable& areas = canvas().trackingData();
    int link = -1;
    for (int slot = 0; slot < areas.numberTracking(); ++slot) {
        if (areas.slot(slot).inUse && areas.slot(slot).uuid == content->UUID())
            link = slot;
    }
    ASSERT_GE(link, 0);
    const lq::Rect area = areas.slot(link).rect;
    click(lq::Point(area.midX(), area.midY()));

    // The link's page is shown, and the window's current object follows.
    EXPECT_EQ(layout->getAlbum(), about);
    EXPECT_EQ(window->currentObject(), about);
    EXPECT_EQ(window->currentAlbum(), about.get());
    EXPECT_EQ(layout->pageNavigation().webPage2()->currentText(), QStringLiteral("About"));
    EXPECT_EQ(layout->getTemplate(), about->getTemplate());

    showTab(QStringLiteral("layout"));
    EXPECT_FALSE(document.testMode());
    EXPECT_FALSE(canvas().testMode());
    EXPECT_EQ(hostOfCanvas(), layout->canvasController().scrollLayoutView());
    EXPECT_NE(canvas().horzRulerView(), nullptr);
    EXPECT_EQ(layout->getAlbum(), about);
    EXPECT_TRUE(layout->taken().contains(QStringLiteral("compactUI: 1")));
}

// A theme of the shipped library taken and then taken back through the
// Versions tab: the Preview shows the page as before the theme came, its text
// included and nothing shifted, without a visit to another tab.
TEST_F(LayoutTabsTest, PreviewShowsThePageAgainAfterAThemeIsTakenBack)
{
    QTemporaryDir library;
    ASSERT_TRUE(lq::unzipElementTrees(lq::resourcePath(QStringLiteral("styles/lumenquill200.qvzip")), library.path()).has_value());
    const QString theme = library.filePath(QStringLiteral("Lumenquill/Slate.qvzip"));
    ASSERT_TRUE(QFileInfo::exists(theme));
    const auto home = page(QStringLiteral("Home"));
    home->webcontent()->setContent(QStringLiteral("<p>Written before the theme came.</p>"));
    window->menuClicked(MenuTag::Save);
    window->resize(1200, 850);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->setCurrentObject(home.get());
    showTab(QStringLiteral("preview"));
    QCoreApplication::processEvents();
    const QImage before = canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The theme replaces the site's own; the preview shows it.
    modal.state->sheetAnswer = [](QDialog*) { return 2; }; // "Replace"
    window->setNewTheme(theme);
    // The theme's files are written while the window goes on; a theme that
    // could not come in would be told then.
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    ASSERT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).message.toStdString();
    window->switchToEditMode();
    QCoreApplication::processEvents();
    const QImage themed = canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(differingPixels(before, themed), before.width() * before.height() / 50) << "the theme did not reach the preview";

    // Versions: the snapshot saved before the theme, reverted to.
    window->setMainTab(QStringLiteral("Versions"));
    VersionList* versions = window->versionList();
    QAbstractItemModel* rows = versions->table()->model();
    const int comment = versions->table()->adaptor()->columnWithIdentifier(QStringLiteral("comment"));
    int chosen = -1;
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rows->index(row, comment).data().toString() == QStringLiteral("autosave before new Theme selected"))
            chosen = row;
    }
    ASSERT_GE(chosen, 0);
    versions->table()->selectionModel()->select(rows->index(chosen, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    modal.state->alertAnswers = {0};
    versions->revertButton()->click();
    const qsizetype asked = modal.state->alerts.size();
    ASSERT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Editing"));
    // The version is shown once its files are written; no failure is told.
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    ASSERT_EQ(modal.state->alerts.size(), asked) << modal.state->alerts.last().message.toStdString();

    // The Preview, still the tab shown, draws the reverted site's home page.
    ASSERT_EQ(window->tabView()->selectedIdentifier(), QStringLiteral("preview"));
    QCoreApplication::processEvents();
    EXPECT_EQ(layout->getAlbum(), page(QStringLiteral("Home")));
    EXPECT_EQ(layout->getTemplate(), page(QStringLiteral("Home"))->getTemplate());
    const QImage after = canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = testArtefactsFolder();
    before.save(folder + QStringLiteral("/preview-before-theme.png"));
    themed.save(folder + QStringLiteral("/preview-with-theme.png"));
    after.save(folder + QStringLiteral("/preview-after-revert.png"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_LT(differingPixels(before, after), before.width() * before.height() / 500)
        << "the preview after the revert differs from the one before the theme";
}

// A theme of the shipped library imported from the Layout or Preview tab.
// Added, its templates are offered in the template list while the page
// shown keeps its template and is not laid out again; put in place of the
// site's theme, the page is shown anew on the new first template, once the
// window has had the turn of its event loop after the import.
TEST_F(LayoutTabsTest, AThemeImportedLaysThePageOutAgainOnlyWhenItReplacesTheTemplates)
{
    QTemporaryDir library;
    ASSERT_TRUE(lq::unzipElementTrees(lq::resourcePath(QStringLiteral("styles/lumenquill200.qvzip")), library.path()).has_value());
    const QString theme = library.filePath(QStringLiteral("Lumenquill/Slate.qvzip"));
    ASSERT_TRUE(QFileInfo::exists(theme));
    const auto templatesOfTheSite = [&] {
        QList<XmlStyleSheet*> found;
        for (const XmlBasePtr& child : document.theme()->children()) {
            if (auto* sheet = XmlStyleSheet::cast(child.get()))
                found.append(sheet);
        }
        return found;
    };
    const struct {
        const char* tab;
        int answer; // 1: "Add", 2: "Replace"
    } cases[] = { { "layout", 1 }, { "preview", 1 }, { "layout", 2 }, { "preview", 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tab) + (c.answer == 1 ? " add" : " replace"));
        const auto about = page(QStringLiteral("About"));
        ASSERT_NE(about, nullptr);
        window->resize(1200, 850);
        window->show();
        window->setCurrentObject(about.get());
        showTab(QString::fromLatin1(c.tab));
        QCoreApplication::processEvents();
        ASSERT_EQ(layout->getAlbum(), about);
        const std::shared_ptr<XmlStyleSheet> shown = about->getTemplate();
        ASSERT_EQ(layout->getTemplate(), shown);
        const QList<XmlStyleSheet*> before = templatesOfTheSite();
        const int layoutsBefore = layout->layouts;

        modal.state->sheetAnswer = [answer = c.answer](QDialog*) { return answer; };
        window->setNewTheme(theme);
        // The import gives the window back before the page is laid out on
        // anything: the page's layout (its menu of every page) waits for
        // the next turn of the event loop.
        EXPECT_EQ(layout->layouts, layoutsBefore) << "the page was laid out in the same turn as the import";
        ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
        ASSERT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).message.toStdString();
        QCoreApplication::processEvents();

        MyOutlineView* list = layout->templateSelector().templateList();
        const QList<XmlStyleSheet*> after = templatesOfTheSite();
        // The list offers the site's templates as they now are.
        ASSERT_EQ(list->model()->rowCount(), after.size());
        for (int row = 0; row < after.size(); ++row)
            EXPECT_EQ(TemplateListSource::element(list->adaptor()->itemForIndex(list->model()->index(row, 0))), after[row]) << row;
        if (c.answer == 1) {
            ASSERT_GT(after.size(), before.size());
            EXPECT_EQ(after.mid(0, before.size()), before);
            // The page shown is as it was: the same template, not laid out again.
            EXPECT_EQ(about->getTemplate(), shown);
            EXPECT_EQ(layout->getTemplate(), shown);
            EXPECT_EQ(layout->getAlbum(), about);
            EXPECT_EQ(layout->layouts, layoutsBefore) << "the page was laid out again";
            // Its template's row stays chosen, and an added one can be chosen for it.
            EXPECT_EQ(TemplateListSource::element(list->adaptor()->itemForIndex(list->selectionModel()->currentIndex())), shown.get());
            XmlStyleSheet* added = after.last();
            list->selectionModel()->setCurrentIndex(list->adaptor()->indexForItem(added), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            EXPECT_EQ(about->getTemplate().get(), added);
            EXPECT_EQ(layout->getTemplate().get(), added);
            EXPECT_GT(layout->layouts, layoutsBefore);
        } else {
            // Every page is on the new theme's first template, shown anew.
            XmlStyleSheet* first = document.defaultTemplate();
            ASSERT_NE(first, nullptr);
            EXPECT_FALSE(before.contains(first));
            EXPECT_EQ(about->getTemplate().get(), first);
            EXPECT_EQ(layout->getTemplate().get(), first);
            EXPECT_EQ(layout->getAlbum(), about);
            EXPECT_GT(layout->layouts, layoutsBefore) << "the page was not laid out on its new template";
            EXPECT_EQ(TemplateListSource::element(list->adaptor()->itemForIndex(list->selectionModel()->currentIndex())), first);
        }
    }
}

// The navigation menu of a template, found among its elements.
XmlWebMenu* menuOf(XmlStyleSheet& sheet)
{
    for (const XmlBasePtr& child : sheet.children()) {
        if (auto* menu = XmlWebMenu::cast(child.get()))
            return menu;
    }
    return nullptr;
}

// A site of many pages whose theme is replaced from the Layout or Preview
// tab: the page is laid out on its new template in a turn of its own and
// shown anew in the next, its menu listing every page by name; the canvas, which draws only the items that reach the part it
// repaints, paints the last items when they come into view as the whole
// canvas painted at once shows them.
TEST_F(LayoutTabsTest, AMenuOfEveryPageIsShownWholeAfterAThemeReplacesTheSites)
{
    constexpr int added = 150;
    for (int number = 1; number <= added; ++number) {
        auto made = XmlAlbum::create();
        home().addChild(made);
        made->newDocument();
        made->setName(QStringLiteral("Page number %1").arg(number));
    }
    const QString theme = lq::resourcePath(QStringLiteral("styles/default.qvzip"));
    ASSERT_TRUE(QFileInfo::exists(theme));
    window->resize(1200, 850);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char* tab : { "layout", "preview" }) {
        SCOPED_TRACE(tab);
        const auto about = page(QStringLiteral("About"));
        ASSERT_NE(about, nullptr);
        window->setCurrentObject(about.get());
        showTab(QString::fromLatin1(tab));
        QCoreApplication::processEvents();
        ASSERT_EQ(layout->getAlbum(), about);
        const int layoutsBefore = layout->layouts;

        modal.state->sheetAnswer = [](QDialog*) { return 2; }; // "Replace"
        window->setNewTheme(theme);
        EXPECT_EQ(layout->layouts, layoutsBefore) << "the page was laid out in the import's turn";
        // The template list holds the new theme's templates from the
        // import's own turn: the old ones go once the import is written.
        MyOutlineView* templates = layout->templateList();
        ASSERT_GT(templates->model()->rowCount(), 0);
        for (int row = 0; row < templates->model()->rowCount(); ++row) {
            const XmlBase* listed = TemplateListSource::element(templates->adaptor()->itemForIndex(templates->model()->index(row, 0)));
            EXPECT_EQ(listed->parent(), document.theme()) << "row " << row << " lists a template of the old theme";
        }
        const QModelIndex chosen = templates->selectionModel()->currentIndex();
        if (chosen.isValid())
            EXPECT_EQ(TemplateListSource::element(templates->adaptor()->itemForIndex(chosen))->parent(), document.theme());
        ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving() && layout->getTemplate().get() == document.defaultTemplate(); }));
        ASSERT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).message.toStdString();
        QCoreApplication::processEvents();
        // Once in a turn of its own, then as it is shown in the next.
        EXPECT_EQ(layout->layouts, layoutsBefore + 2) << "the page was not laid out once ahead and once shown";

        const std::shared_ptr<XmlStyleSheet> sheet = layout->getTemplate();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet.get(), document.defaultTemplate());
        EXPECT_EQ(sheet->laidOutPage(), about);
        XmlWebMenu* menu = menuOf(*sheet);
        ASSERT_NE(menu, nullptr);
        const QList<std::shared_ptr<XmlBase>> pages = home().webItems();
        ASSERT_EQ(menu->contentsArray().size(), static_cast<std::size_t>(pages.size()));
        ASSERT_GT(pages.size(), added);
        for (qsizetype i = 0; i < pages.size(); ++i)
            EXPECT_EQ(menu->contentsArray()[static_cast<std::size_t>(i)]->textStorage()->string(), pages[i]->name()) << i;

        // The theme's menu stands across the page: its last item is the one
        // farthest to the right.
        ASSERT_GT(menu->horzMenuWidth(), 0);
        const XmlWebMenu::ItemText& last = *menu->contentsArray().back();
        const WebMenuItemStyle& style = menu->itemStyle();
        const int lastWidth = last.usedWidth() + style.mipl() + style.mipr() + style.mibl() + style.mibr();
        const int rowEnd = menu->left() + menu->bl() + menu->pl() + menu->leadingHorzSpace() + menu->horzMenuWidth();
        const QRect lastItem(rowEnd - lastWidth + canvas().pageOffset().x(), menu->top() + canvas().pageOffset().y(), lastWidth,
            menu->calcHeight());
        ASSERT_TRUE(canvas().rect().contains(lastItem)) << "the canvas does not reach the menu's end";
        hostOfCanvas()->ensureVisible(lastItem.center().x(), lastItem.center().y(), lastItem.width(), lastItem.height());
        QCoreApplication::processEvents();
        const QImage part = canvas().grab(lastItem).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(whole.size(), canvas().size());
        const QImage there = whole.copy(lastItem);
        EXPECT_EQ(part, there) << "the last items are not painted as the whole canvas shows them";
        QSet<QRgb> colours;
        for (int y = 0; y < there.height(); ++y)
            for (int x = 0; x < there.width(); ++x)
                colours.insert(there.pixel(x, y));
        EXPECT_GE(colours.size(), 3) << "no item is drawn there";
        if (part != there) {
            part.save(testArtefactsFolder() + QStringLiteral("/menu-last-items-") + QString::fromLatin1(tab) + QStringLiteral(".png"));
            there.save(testArtefactsFolder() + QStringLiteral("/menu-last-items-whole-") + QString::fromLatin1(tab) + QStringLiteral(".png"));
        }
    }
}

// A QuickTime Vorn Box on the About page's template, showing the movie in "files".
class LiveViewTest : public LayoutTabsTest {
protected:
    void SetUp() override
    {
        LayoutTabsTest::SetUp();
        about = page(QStringLiteral("About"));
        writeAll(work.filePath(QStringLiteral("Site.lqxl/files/clip.mov")), testmovie::movie(160, 120));
        sheet = about->getTemplate().get();
        box = sheet->addVornBox();
        box->settings().setType(0);
        box->settings().setExternalType(1);
        box->settings().setExternalHTML(QStringLiteral("clip.mov"));
        box->setLeft(40);
        box->setTop(300);
        window->setCurrentObject(about.get());
    }

    std::shared_ptr<XmlAlbum> about;
    XmlStyleSheet* sheet = nullptr;
    std::shared_ptr<XmlVornBox> box;
};

TEST_F(LiveViewTest, VornBoxesGetLiveViewsInThePreviewOnly)
{
    showTab(QStringLiteral("preview"));
    canvas().grab();
    ASSERT_EQ(canvas().numberOfBrowserViews(), 1);
    lq::PreviewView* view = canvas().getWidgetView(box->vornSeqNum());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(document.getWidgetView(box->vornSeqNum()), view);
    auto* widget = dynamic_cast<lq::MoviePreviewWidget*>(view);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), &canvas());
    EXPECT_EQ(widget->label(), QStringLiteral("clip.mov\n160 \u00d7 120"));
    // The view stands over the box's inner rectangle, placed from the page's origin.
    const lq::Rect inner = box->internalRect();
    EXPECT_EQ(widget->pos(), QPoint(int(inner.x()) + canvas().pageOffset().x(), int(inner.y()) + canvas().pageOffset().y()));
    // In the preview it takes its own clicks.
    EXPECT_FALSE(widget->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A hidden box loses its view; shown again it gets a new one.
    box->setVisible(false);
    canvas().grab();
    EXPECT_EQ(canvas().numberOfBrowserViews(), 0);
    EXPECT_EQ(canvas().getWidgetView(box->vornSeqNum()), nullptr);
    box->setVisible(true);
    canvas().grab();
    EXPECT_EQ(canvas().numberOfBrowserViews(), 1);

    // Layout mode has no live views.
    showTab(QStringLiteral("layout"));
    canvas().grab();
    EXPECT_EQ(canvas().numberOfBrowserViews(), 0);
}

TEST_F(LiveViewTest, WithoutAWebEngineASnippetBoxIsDrawnAsItsPlaceholder)
{
    box->settings().setType(2);
    box->htmlSnippet()->setContent(QStringLiteral("<b>Snippet</b>"));
    box->setWidth(200);
    box->setHeight(120);
    LogCapture log;
    lq::PreviewView::setUnavailable(lq::PreviewView::Kind::Web, QStringLiteral("no engine in this test"));
    showTab(QStringLiteral("preview"));
    const QImage shot = canvas().grab().toImage();
    lq::PreviewView::setAvailable(lq::PreviewView::Kind::Web);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Web previews are drawn as placeholders: no engine in this test")));
    EXPECT_EQ(canvas().numberOfBrowserViews(), 0);
    // The hatching's yellow dashes show inside the box.
    const lq::Rect inner = box->internalRect();
    int yellow = 0;
    for (int y = int(inner.y()); y < int(inner.maxY()); ++y) {
        for (int x = int(inner.x()); x < int(inner.maxX()); ++x) {
            if (QColor(shot.pixel(x + canvas().pageOffset().x(), y + canvas().pageOffset().y())) == QColor(Qt::yellow))
                ++yellow;
        }
    }
    EXPECT_GT(yellow, 100);
}

} // namespace
