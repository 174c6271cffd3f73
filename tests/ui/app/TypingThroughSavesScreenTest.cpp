// Every key typed reaches the field it was typed in, through every save. On
// a real X display (Xvfb) with a window manager, a site made from the shipped
// starter in its window with the window's own panes and layout editor: the
// user types into a field, presses Ctrl+S, types on, saves again, types on and
// closes the window. Each key goes where the keyboard focus is, as a user's
// keys go (QApplication::focusWidget()); the focus stays in the field through
// each save, the second save holds the words typed before it, and closing asks
// about the words typed after it. The field is a page's text, the site's title
// (the masthead), a photo's caption and the text of a box on the layout canvas.
// The other saves (File ▸ Save from the menu, Save with Comment, the save
// before a publication, a theme's autosave) keep the focus in the field too.
#include "ui/app/DocumentCommands.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "document/MyDocument.h"
#include "elements/XmlVornBox.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "templates/XmlStyleSheet.h"
#include "ui/editors/QZArraySelectView2.h"
#include "ui/editors/QZNavViewer.h"
#include "ui/editors/XmlOutlineView.h"
#include "ui/editors/panes/QZAlbumEditor.h"
#include "ui/editors/panes/QZWebsiteEditor.h"
#include "ui/editors/panes/TextEditorArea.h"
#include "ui/editors/text/QZTextEditor.h"
#include "ui/layout/ElementTables.h"
#include "ui/layout/LayoutController.h"
#include "ui/layout/LayoutServices.h"
#include "ui/layout/VornBoxSheet.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyTabView.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/MyTextView.h"
#include "support/EventLoop.h"
#include "support/ScopedServices.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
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
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The field a case types into.
enum class Typed {
    PageText,   // the album pane's text of the page "About"
    SiteTitle,  // the site settings' masthead, the site's name on every page
    Caption,    // the album pane's caption of the first photo of "Photos"
    CanvasText, // the text of a box of the page on the layout canvas, in its sheet
};

struct TypingCase {
    const char* name;
    Typed field;
    // The screen.
    const char* screen;
};

const TypingCase typingCases[] = {
    {"PageTextAt1024x700", Typed::PageText, "1024x700x24"},
    {"PageTextAt1280x720", Typed::PageText, "1280x720x24"},
    {"SiteTitleAt1024x700", Typed::SiteTitle, "1024x700x24"},
    {"SiteTitleAt1280x720", Typed::SiteTitle, "1280x720x24"},
    {"CaptionAt1024x700", Typed::Caption, "1024x700x24"},
    {"CanvasTextAt1024x700", Typed::CanvasText, "1024x700x24"},
    {"CanvasTextAt1280x720", Typed::CanvasText, "1280x720x24"},
};

void PrintTo(const TypingCase& typingCase, std::ostream* out)
{
    *out << typingCase.name;
}

// The starter site in its window on the display, with the window's own panes
// and layout editor, as a user has it.
class TypingOnScreenTest : public ::testing::Test {
protected:
    void open(Typed typed)
    {
        field = typed;
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(camera.isValid());
        folder = work.filePath(QStringLiteral("Site.lqxl"));
        document.setNow([this] { return clock = clock.addSecs(60); });
        ASSERT_TRUE(document.newDocument(folder)) << document.lastError().toStdString();
        window = std::make_unique<MyDocumentWindow>(document, nullptr);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        layout = dynamic_cast<LayoutController*>(window->layout());
        ASSERT_NE(layout, nullptr);
    }
    void TearDown() override
    {
        // Whatever is left unsaved goes with the window.
        modal.state->alertAnswer = 1;
        window.reset();
    }

    std::shared_ptr<XmlAlbum> page(const QString& name)
    {
        for (const XmlBasePtr& item : document.webItems())
            if (item->name() == name)
                return std::dynamic_pointer_cast<XmlAlbum>(item);
        return nullptr;
    }
    QZAlbumEditor* albumPane() const { return dynamic_cast<QZAlbumEditor*>(window->panel(EditorKind::Album)); }
    QZWebsiteEditor* sitePane() const { return dynamic_cast<QZWebsiteEditor*>(window->panel(EditorKind::Website)); }
    XmlOutlineView& navigator() const { return *dynamic_cast<QZNavViewer*>(window->panel(EditorKind::Navigator))->outline(); }

    // Clicks the element's row in the navigator on the content tab.
    void chooseRow(XmlBase* element)
    {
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
    // Two photos come into "Photos" through its pane's "Add Photos…"; the first is chosen.
    void addAndChoosePhoto()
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
        QZArraySelectView2* grid = albumPane()->arrayView();
        click(*grid, grid->rectOfObjectAtIndex(0).center());
        QApplication::processEvents();
        ASSERT_FALSE(albumPane()->captionArea()->view()->isReadOnly());
    }
    // A box of text on the page "About", chosen on the layout tab: its text
    // shows in the box's sheet of the inspector.
    void chooseTextBox()
    {
        chooseRow(page(QStringLiteral("About")).get());
        window->tabView()->selectTabViewItemWithIdentifier(QStringLiteral("layout"));
        QApplication::processEvents();
        XmlStyleSheet& sheet = *page(QStringLiteral("About"))->getTemplate();
        box = sheet.addVornBox();
        box->settings().setType(1);
        layout->elementTables().vornBoxList()->reloadData();
        layout->tabview()->selectTabViewItemWithIdentifier(QStringLiteral("vornbox"));
        layout->setSelectedObject(box.get());
        QApplication::processEvents();
        ASSERT_TRUE(layout->vornBoxSheet().vornBoxText()->ctv()->isVisible());
    }
    // The case's pane shown as a user reaches it.
    void showField()
    {
        switch (field) {
        case Typed::PageText: chooseRow(page(QStringLiteral("About")).get()); break;
        case Typed::SiteTitle: chooseRow(document.site()->homepage()); break;
        case Typed::Caption: addAndChoosePhoto(); break;
        case Typed::CanvasText: chooseTextBox(); break;
        }
    }
    QWidget* fieldWidget() const
    {
        switch (field) {
        case Typed::PageText: return albumPane()->descriptionArea()->view();
        case Typed::SiteTitle: return sitePane()->masthead();
        case Typed::Caption: return albumPane()->captionArea()->view();
        case Typed::CanvasText: return layout->vornBoxSheet().vornBoxText()->ctv();
        }
        return nullptr;
    }
    // The saved file that holds the case's text.
    QByteArray savedFile() const
    {
        return readAll(folder + (field == Typed::CanvasText ? QStringLiteral("/theme.xmlbase") : QStringLiteral("/site.xmlbase")));
    }

    // The user clicks into the field, at its end, and empties it.
    void clickIntoField()
    {
        QWidget* control = fieldWidget();
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        QWidget* target = control;
        if (auto* text = qobject_cast<QAbstractScrollArea*>(control))
            target = text->viewport();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(target->width() / 2, qMin(10, target->height() / 2)));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), control) << "the click gave the field the focus";
        typeKey(Qt::Key_A, Qt::ControlModifier);
        typeKey(Qt::Key_Delete);
    }
    // A key sent where the keyboard focus is, as a user's keys go.
    static void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the keyboard focus";
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
    }
    static void typeText(const QString& text)
    {
        for (const QChar character : text) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "no widget has the keyboard focus";
            QTest::keyClicks(focus, QString(character));
        }
        QApplication::processEvents();
    }
    void saveWithCtrlS()
    {
        typeKey(Qt::Key_S, Qt::ControlModifier);
    }
    QString focusName() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') + focus->objectName() : QStringLiteral("none");
    }

    Typed field = Typed::PageText;
    const ScopedServices layouts {lq::registerLayoutServices};
    QTemporaryDir work;
    QTemporaryDir camera;
    QString folder;
    QDateTime clock {QDate(2026, 12, 7), QTime(9, 0, 0)};
    ScopedModalHandler modal;
    MyDocument document;
    std::unique_ptr<MyDocumentWindow> window;
    LayoutController* layout = nullptr;
    std::shared_ptr<XmlVornBox> box;
};

class TypingThroughSavesScreenTest : public TypingOnScreenTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingThroughSavesScreenTest, EveryKeyTypedStaysInTheFieldAndClosingAsksAboutTheLast)
{
    if (!runningOnXvfb()) {
        checkRunOnXvfb(runThisTestOnXvfb(QString::fromLatin1(GetParam().screen), Desktop::WithWindowManager));
        return;
    }
    LQ_NEEDS_DESKTOP();
    ASSERT_NO_FATAL_FAILURE(open(GetParam().field));
    ASSERT_NO_FATAL_FAILURE(showField());
    ASSERT_NO_FATAL_FAILURE(clickIntoField());
    QWidget* const typedInto = QApplication::focusWidget();

    // Typed on at once after each Ctrl+S, as a user types: the saves are
    // still being written meanwhile.
    typeText(QStringLiteral("AAA one"));
    saveWithCtrlS();
    EXPECT_EQ(QApplication::focusWidget(), typedInto) << "after the first save the focus is on " << focusName().toStdString();
    typeText(QStringLiteral(" BBB two"));
    EXPECT_TRUE(window->isWindowModified()) << "what was typed after the save counts as an edit";
    saveWithCtrlS();
    EXPECT_EQ(QApplication::focusWidget(), typedInto) << "after the second save the focus is on " << focusName().toStdString();
    typeText(QStringLiteral(" CCC three"));
    EXPECT_TRUE(window->isWindowModified());

    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    EXPECT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).message.toStdString();
    const QByteArray saved = savedFile();
    EXPECT_TRUE(saved.contains("AAA one BBB two")) << "the second save holds the words typed before it";
    EXPECT_FALSE(saved.contains("CCC three"));

    // Ctrl+W: the window asks about the words typed after the last save.
    modal.state->alertAnswers = {2};
    typeKey(Qt::Key_W, Qt::ControlModifier);
    processEventsUntil([] { return false; }, 200);
    ASSERT_EQ(modal.state->alerts.size(), 1) << "the window closed without a question";
    EXPECT_EQ(modal.state->alerts[0].buttons, (QStringList {"Save", "Don't Save", "Cancel"}));
    EXPECT_TRUE(window->isVisible());

    // Saved from the question, the words are written and the window closes.
    modal.state->alertAnswers = {0};
    typeKey(Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return !window->isVisible(); }));
    ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
    EXPECT_TRUE(savedFile().contains("AAA one BBB two CCC three"));
    EXPECT_EQ(modal.state->alerts.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Fields, TypingThroughSavesScreenTest, ::testing::ValuesIn(typingCases),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// Every other save keeps the focus in the field too, and what is typed after
// it counts as an edit and goes into the next save.
class EverySaveOnScreenTest : public TypingOnScreenTest {
protected:
    void typeThroughEverySave(Typed typed)
    {
        if (!runningOnXvfb()) {
            checkRunOnXvfb(runThisTestOnXvfb(QStringLiteral("1024x700x24"), Desktop::WithWindowManager));
            return;
        }
        LQ_NEEDS_DESKTOP();
        modal.state->sheetAnswer = [](QDialog* sheet) {
            if (auto* comment = sheet->findChild<QLineEdit*>())
                comment->setText(QStringLiteral("A version"));
            return 1;
        };
        const struct {
            const char* name;
            std::function<void(MyDocumentWindow&)> save;
        } saves[] = {
            {"Menu", [](MyDocumentWindow& shown) { chooseMenuItem(shown, MenuTag::Save); }},
            {"Comment", [](MyDocumentWindow& shown) { chooseMenuItem(shown, MenuTag::SaveWithComment); }},
            {"Publication", [](MyDocumentWindow& shown) { EXPECT_TRUE(shown.saveForPublication()); }},
            {"Autosave",
                [](MyDocumentWindow& shown) {
                    EXPECT_TRUE(DocumentCommands(shown).saveWithCommentText(QStringLiteral("autosave before new Theme selected")));
                }},
        };
        ASSERT_NO_FATAL_FAILURE(open(typed));
        ASSERT_NO_FATAL_FAILURE(showField());
        ASSERT_NO_FATAL_FAILURE(clickIntoField());
        QWidget* const typedInto = QApplication::focusWidget();
        QString expected;
        for (const auto& save : saves) {
            SCOPED_TRACE(save.name);
            const QString words = QStringLiteral(" %1 typed").arg(QString::fromLatin1(save.name));
            typeText(words);
            expected += words;
            save.save(*window);
            EXPECT_EQ(QApplication::focusWidget(), typedInto) << "the focus went to " << focusName().toStdString();
            typeText(QStringLiteral("+"));
            expected += QLatin1Char('+');
            EXPECT_TRUE(window->isWindowModified());
        }
        ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving(); }));
        EXPECT_TRUE(modal.state->alerts.isEmpty()) << modal.state->alerts.value(0).message.toStdString();
        // The last save holds all but the key typed after it.
        EXPECT_TRUE(savedFile().contains(expected.chopped(1).toUtf8())) << expected.toStdString();
        EXPECT_FALSE(savedFile().contains(expected.toUtf8()));
    }
};

TEST_F(EverySaveOnScreenTest, APagesText)
{
    typeThroughEverySave(Typed::PageText);
}

TEST_F(EverySaveOnScreenTest, TheTextOfABoxOnTheLayoutCanvas)
{
    typeThroughEverySave(Typed::CanvasText);
}

} // namespace
