// The layout canvas after a theme change, on a real X display (Xvfb): a
// new site from the starter whose home page gets a Hebrew paragraph typed
// in its pane, a theme of the shipped library used through the "Themes"
// tab in place of the site's own (every page then shares one template),
// then the site built as for a publication. The canvas keeps showing the
// page chosen, with the paragraph the built page has. The canvas's
// pictures are kept in the build folder's "test-artefacts".
#include "elements/XmlWebContent.h"
#include "model/files/XmlFile.h"
#include "model/files/XmlStandAloneFiles.h"
#include "model/site/XmlContent.h"
#include "platform/SupportPaths.h"
#include "platform/text/StyledText.h"
#include "ui/app/ThemeController.h"
#include "ui/app/ThemeLibrary.h"
#include "ui/editors/QZArraySelectView2.h"
#include "ui/editors/QZNavViewer.h"
#include "ui/editors/panes/QZAlbumEditor.h"
#include "ui/editors/panes/TextEditorArea.h"
#include "ui/widgets/MyTextView.h"
#include "support/EventLoop.h"
#include "support/TestFiles.h"
#include "support/ui/LayoutWindow.h"
#include "support/ui/OnXvfb.h"
#include "support/ui/OutlineRows.h"
#include "support/ui/SheetButtons.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd");

class LayoutThemeChangeScreenTest : public LayoutWindowTest {
protected:
    void clickTab(MyTabView* tabs, const QString& identifier)
    {
        const int index = tabs->indexOfTabViewItemWithIdentifier(identifier);
        ASSERT_GE(index, 0) << identifier.toStdString();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        QApplication::processEvents();
        ASSERT_EQ(tabs->selectedIdentifier(), identifier);
    }
    QZNavViewer& navigator() { return *dynamic_cast<QZNavViewer*>(window->panel(EditorKind::Navigator)); }

    // The page chosen in the navigator, a new paragraph typed at the end of
    // its text in its pane (the letters as a Hebrew keyboard sends them).
    void typeParagraph(XmlAlbum& onto, const QString& paragraph)
    {
        clickTab(window->masterTab(), QStringLiteral("Editing"));
        clickTab(window->tabView(), QStringLiteral("content"));
        clickRow(*navigator().outline(), &onto);
        ASSERT_EQ(window->currentObject().get(), &onto);
        auto* pane = dynamic_cast<QZAlbumEditor*>(window->panel(EditorKind::Album));
        ASSERT_NE(pane, nullptr);
        MyTextView* text = pane->descriptionArea()->view();
        text->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Return);
        for (const QChar letter : paragraph)
            QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        QApplication::processEvents();
    }
    // The theme of the library the program fills at its first start, chosen
    // on the "Themes" tab and used with the sheet's answer.
    void useTheme(const QString& fileName, const QString& answer)
    {
        ASSERT_EQ(ThemeLibrary::seedThemeLibrary(lq::supportFolder(), ThemeLibrary::defaultArchive()), ThemeLibrary::SeedResult::Unpacked);
        clickTab(window->masterTab(), QStringLiteral("Themes"));
        ThemeController& themes = *window->themeController();
        const XmlBasePtr folder = document.themeLibrary()->firstChildOfType<XmlBase>([](const XmlBase& child) { return child.name() == u"Lumenquill"; });
        ASSERT_NE(folder, nullptr);
        clickRow(*themes.localThemeLibrary(), folder.get());
        int index = -1;
        for (int i = 0; i < themes.themeViewerList()->numberChildren(); ++i) {
            if (XmlFile::cast(themes.themeViewerList()->childAtIndex(i).get())->filename() == fileName)
                index = i;
        }
        ASSERT_GE(index, 0) << fileName.toStdString();
        QTest::mouseClick(themes.themeViewer(), Qt::LeftButton, {}, themes.themeViewer()->rectOfObjectAtIndex(index).center().toPoint());
        QStringList asked;
        modal.state->sheetAnswer = [&](QDialog* sheet) {
            asked.append(sheet->windowTitle());
            return pressButton(sheet, answer);
        };
        QPushButton* use = buttonTitled(window->masterTab(), QStringLiteral("Use Theme"));
        ASSERT_NE(use, nullptr);
        QTest::mouseClick(use, Qt::LeftButton);
        QApplication::processEvents();
        modal.state->sheetAnswer = {};
        EXPECT_EQ(asked, QStringList {QStringLiteral("Import Theme")});
        EXPECT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).message.toStdString();
        ASSERT_EQ(window->masterTab()->selectedIdentifier(), QStringLiteral("Editing"));
    }
    // The text the canvas draws in the page's text box.
    QString textOnCanvas()
    {
        const std::shared_ptr<XmlStyleSheet> sheet = canvas().stylesheet();
        if (!sheet)
            return QString();
        for (const XmlBasePtr& child : sheet->children()) {
            auto* box = dynamic_cast<XmlWebContent*>(child.get());
            if (box && box->pageRole() == XmlCSS::PageRole::Text && box->textStorage())
                return box->textStorage()->string();
        }
        return QString();
    }
    void picture(const QString& name)
    {
        canvas().grab().save(testArtefactsFolder() + QStringLiteral("/layout-theme-") + name + QStringLiteral(".png"));
    }
};

TEST_F(LayoutThemeChangeScreenTest, TheCanvasShowsTheChosenPageAsBuiltWhenEveryPageSharesTheNewThemesTemplate)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb());
        return;
    }
    window->resize(1280, 880);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto home = page(QStringLiteral("Home"));
    ASSERT_NE(home, nullptr);
    typeParagraph(*home, hebrew);
    useTheme(QStringLiteral("Slate.qvzip"), QStringLiteral("Replace"));
    // Every page has the new theme's first template.
    const std::shared_ptr<XmlStyleSheet> shared = home->getTemplate();
    for (const QString name : {QStringLiteral("Photos"), QStringLiteral("About")})
        ASSERT_EQ(page(name)->getTemplate(), shared) << name.toStdString();
    ASSERT_TRUE(home->webcontent()->content().contains(hebrew));

    clickTab(window->tabView(), QStringLiteral("layout"));
    ASSERT_EQ(canvas().stylesheet(), shared);
    EXPECT_TRUE(textOnCanvas().contains(hebrew)) << textOnCanvas().toStdString();
    picture(QStringLiteral("before-build"));

    // The site built as for a publication, then back to the layout.
    clickTab(window->masterTab(), QStringLiteral("Send"));
    bool built = false;
    window->prepareForExport([&] { built = true; });
    ASSERT_TRUE(processEventsUntil([&] { return built && document.queue().isIdle(); }, 120000));
    const QString builtHome = QString::fromUtf8(readAll(work.filePath(QStringLiteral("Site.lqxl/homepage/") + home->fileName())));
    ASSERT_TRUE(builtHome.contains(hebrew));
    clickTab(window->masterTab(), QStringLiteral("Editing"));
    ASSERT_EQ(window->tabView()->selectedIdentifier(), QStringLiteral("layout"));
    picture(QStringLiteral("after-build"));
    ASSERT_EQ(canvas().stylesheet(), shared);
    EXPECT_EQ(shared->laidOutPage(), home) << "the canvas shows the page chosen, not the one written last";
    EXPECT_TRUE(textOnCanvas().contains(hebrew)) << textOnCanvas().toStdString();
    EXPECT_FALSE(textOnCanvas().contains(QStringLiteral("About me"))) << textOnCanvas().toStdString();
}

} // namespace
