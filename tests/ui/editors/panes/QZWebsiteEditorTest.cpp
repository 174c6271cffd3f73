// The site settings panel in the document window: the masthead, footer and
// password fields, the pages table (names, menu, file names, kinds,
// addresses and passwords), the text menu, and which edits mark the
// document changed.
#include "ui/editors/panes/QZHtmlEditor.h"
#include "ui/editors/panes/QZWebsiteEditor.h"
#include "ui/editors/panes/TextEditorArea.h"
#include "ui/editors/text/TextMenuTags.h"
#include "model/site/XmlFooter.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlMasthead.h"
#include "ui/widgets/ItemModelAdaptor.h"
#include "ui/widgets/MyCheckBox.h"
#include "ui/widgets/MyTableView.h"
#include "ui/widgets/MyTextField.h"
#include "ui/widgets/MyTextView.h"
#include "support/Printers.h"
#include "support/ui/CheckedModels.h"
#include "support/ui/PaneWindow.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Pages: "Holiday" (album), "Family" (group) holding "Kids" (album), then
// "Elsewhere" (album); the home page's pane shown.
class WebsiteEditorTest : public PaneWindowTest {
protected:
    // The pages are built while the album pane is showing, and the change count is cleared before
    // the home page is shown. Every test therefore starts with the document unmarked, so a later
    // isDocumentEdited check reflects only the action that test performs.
    void SetUp() override
    {
        PaneWindowTest::SetUp();
        // Away from the home page while its settings change underneath.
        show(album.get());
        // Kids is added under the group, and Elsewhere is added to the home page after the group.
        // That gives the row order album, Family, Kids, Elsewhere that
        // ShowsTheSiteSettingsAndEveryPage checks.
        XmlHomePage* home = document.site()->homepage();
        group = XmlGroup::create();
        home->addChild(group);
        group->newDocument();
        group->setName(QStringLiteral("Family"));
        kids = XmlAlbum::create();
        group->addChild(kids);
        kids->newDocument();
        kids->setName(QStringLiteral("Kids"));
        elsewhere = XmlAlbum::create();
        home->addChild(elsewhere);
        elsewhere->newDocument();
        elsewhere->setName(QStringLiteral("Elsewhere"));
        // These masthead, footer and password values are the ones the first two tests read back.
        // The footer is stored as HTML, and the pane shows it as the plain text "Made at home".
        home->masthead()->setContent(QStringLiteral("My Travels"));
        home->masthead()->setLinkTo(QStringLiteral("http://example.org/"));
        home->footer()->setContent(QStringLiteral("<p>Made at home</p>"));
        home->setPassPhrase(QStringLiteral("Say the word"));
        home->setSubmitLabel(QStringLiteral("Enter"));
        document.clearChangeCount();
        show(home);
        // An ASSERT in SetUp stops the test before its body runs if show(home) did not leave the
        // website editor as the last edit view.
        ASSERT_EQ(window->lastEditView(), editor());
        // The pages table checks itself at every change it reports.
        models.watch(editor());
    }
    // The base teardown runs first. Then every failure that CheckedModels collected while watching
    // the pages table is reported, one per line, in a single expectation.
    void TearDown() override
    {
        PaneWindowTest::TearDown();
        EXPECT_TRUE(CheckedModels::failures().isEmpty()) << CheckedModels::failures().join(QLatin1Char('\n')).toStdString();
    }
    // The pane is looked up on each call rather than kept in a field.
    QZWebsiteEditor* editor() const { return pane<QZWebsiteEditor>(EditorKind::Website); }
    ItemModelAdaptor* table() const { return editor()->navTable()->adaptor(); }
    // Searches the rows in order, comparing page pointers. It returns -1 when no row shows the
    // page, for example before updateNavEditor has picked up a page added later.
    int rowOf(XmlBase* page) const
    {
        for (int row = 0; row < table()->rowCount(); ++row) {
            if (editor()->pageAtRow(row) == page)
                return row;
        }
        return -1;
    }
    // The column is found by its identifier string, so the tests do not depend on where a column
    // sits in the table.
    QModelIndex cell(XmlBase* page, const QString& column) const
    {
        return table()->index(rowOf(page), table()->columnWithIdentifier(column));
    }
    // Reads EditRole, which is the value an edit starts from. This can differ from DisplayRole: a
    // password reads here in clear while its cell shows bullets.
    QVariant value(XmlBase* page, const QString& column) const { return cell(page, column).data(Qt::EditRole); }
    // Returns setData's result, so a test can tell whether the table accepted the value or refused
    // it.
    bool edit(XmlBase* page, const QString& column, const QVariant& to)
    {
        return table()->setData(cell(page, column), to, Qt::EditRole);
    }
    // A cell counts as editable only when its flags include Qt::ItemIsEditable.
    bool editable(XmlBase* page, const QString& column) const
    {
        return table()->flags(cell(page, column)).testFlag(Qt::ItemIsEditable);
    }

    // The shared pointers keep the added pages alive beside the home page's tree, so the tests can
    // reach them directly by pointer.
    CheckedModels models;
    std::shared_ptr<XmlGroup> group;
    std::shared_ptr<XmlAlbum> kids;
    std::shared_ptr<XmlAlbum> elsewhere;
};

TEST_F(WebsiteEditorTest, ShowsTheSiteSettingsAndEveryPage)
{
    EXPECT_EQ(editor()->masthead()->text(), QStringLiteral("My Travels"));
    EXPECT_EQ(editor()->mastheadLink()->text(), QStringLiteral("http://example.org/"));
    EXPECT_EQ(editor()->passPhrase()->text(), QStringLiteral("Say the word"));
    EXPECT_EQ(editor()->passSubmit()->text(), QStringLiteral("Enter"));
    // The footer's "<p>Made at home</p>" reaches the text view as the plain text "Made at home",
    // without its tags.
    EXPECT_EQ(editor()->footerArea()->view()->toPlainText(), QStringLiteral("Made at home"));

    // There are four rows: the fixture's album and the three pages added in SetUp. The home page
    // itself has no row.
    ASSERT_EQ(table()->rowCount(), 4);
    const QList<XmlBase*> pages { album.get(), group.get(), kids.get(), elsewhere.get() };
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(editor()->pageAtRow(row), pages[row]) << row;
    EXPECT_EQ(value(group.get(), QStringLiteral("page")), QVariant(QStringLiteral("Family")));
    // A newly created page is on the menu, so its "show" cell reads checked.
    EXPECT_EQ(cell(kids.get(), QStringLiteral("show")).data(Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_EQ(value(kids.get(), QStringLiteral("saveas")), QVariant(kids->fileName()));
    // The link column displays the word "None" for a normal page, while its EditRole holds the
    // kind as a number, as the kind test compares.
    EXPECT_EQ(cell(kids.get(), QStringLiteral("link")).data(Qt::DisplayRole), QVariant(QStringLiteral("None")));
    // A normal page shows where it is, and nothing can be typed there.
    EXPECT_EQ(value(kids.get(), QStringLiteral("externallink")), QVariant(kids->fileName()));
    EXPECT_FALSE(editable(kids.get(), QStringLiteral("externallink")));
    EXPECT_EQ(value(group.get(), QStringLiteral("externallink")), QVariant(QString())) << "a group is never a link";
}

TEST_F(WebsiteEditorTest, FieldsAreStoredWhenThePaneIsLeftAndTypingMarksTheDocument)
{
    // setText changes only the fields. Nothing reaches the home page until the pane is left by
    // showing another page.
    editor()->masthead()->setText(QStringLiteral("Our Travels"));
    editor()->mastheadLink()->setText(QStringLiteral("http://example.com/"));
    editor()->passPhrase()->setText(QStringLiteral("Password, please"));
    editor()->passSubmit()->setText(QStringLiteral("Go"));
    show(album.get());
    XmlHomePage* home = document.site()->homepage();
    EXPECT_EQ(home->masthead()->content(), QStringLiteral("Our Travels"));
    EXPECT_EQ(home->masthead()->linkTo(), QStringLiteral("http://example.com/"));
    EXPECT_EQ(home->passPhrase(), QStringLiteral("Password, please"));
    EXPECT_EQ(home->submitLabel(), QStringLiteral("Go"));
    // Values set from code are stored without marking the document. Only the typing below marks
    // it.
    EXPECT_FALSE(document.isDocumentEdited()) << "storing marks nothing by itself";

    show(home);
    // The change count is cleared before each field, so each field is shown to mark the document
    // on its own. Each "!" lands at the end of the text, which turns the pass phrase into
    // "Password, please!".
    for (MyTextField* field : { editor()->masthead(), editor()->mastheadLink(), editor()->passPhrase(), editor()->passSubmit() }) {
        document.clearChangeCount();
        type(field, QStringLiteral("!"));
        EXPECT_TRUE(document.isDocumentEdited()) << field->text().toStdString();
    }
    document.clearChangeCount();
    // The typed words land before the existing text, giving "Thanks. Made at home".
    type(editor()->footerArea()->view(), QStringLiteral("Thanks. "));
    EXPECT_TRUE(document.isDocumentEdited());
    show(album.get());
    // The check uses contains rather than equality, because the stored footer is HTML that wraps
    // the words.
    EXPECT_TRUE(home->footer()->content().contains(QStringLiteral("Thanks. Made at home"))) << home->footer()->content().toStdString();
    EXPECT_EQ(home->passPhrase(), QStringLiteral("Password, please!"));
}

// The standard pass phrase names the button as it is labelled: relabelled in
// the pane, the phrase follows and the pane shows it, however often the pane
// is stored; a phrase of the user's own stays as typed.
TEST_F(WebsiteEditorTest, TheStandardPassPhraseNamesTheButtonAsLabelled)
{
    XmlHomePage* home = document.site()->homepage();
    show(album.get());
    // The phrase is set while the album is showing, so show(home) loads it into the field. With
    // the label "Enter", the standard phrase ends "click Enter".
    home->setPassPhrase(XmlHomePage::standardPassPhrase(home->submitLabel()));
    show(home);
    EXPECT_EQ(editor()->passPhrase()->text(), QStringLiteral("Enter your Password below and click Enter"));

    editor()->passSubmit()->setText(QStringLiteral("Open"));
    // Storing twice must give the same result as storing once. With the label now "Open", "click
    // Enter" becomes "click Open" and stays so after the second store.
    editor()->saveEditor();
    editor()->saveEditor();
    EXPECT_EQ(home->passPhrase(), QStringLiteral("Enter your Password below and click Open"));
    EXPECT_EQ(editor()->passPhrase()->text(), home->passPhrase());
    show(album.get());
    show(home);
    EXPECT_EQ(editor()->passPhrase()->text(), QStringLiteral("Enter your Password below and click Open"));

    // Once the phrase is no longer the standard one for the current label, relabelling to "Go"
    // leaves it as typed, still ending in "Open".
    editor()->passPhrase()->setText(QStringLiteral("Knock first, then click Open"));
    editor()->passSubmit()->setText(QStringLiteral("Go"));
    show(album.get());
    EXPECT_EQ(home->passPhrase(), QStringLiteral("Knock first, then click Open"));
    EXPECT_EQ(home->submitLabel(), QStringLiteral("Go"));
}

TEST_F(WebsiteEditorTest, TheKindOfAPageMakesItALinkAPasswordPageOrANormalPage)
{
    // kind is the value written to the link column; external and password are the flags the page
    // should carry afterwards.
    struct Case {
        XmlAlbum* page;
        int kind;
        bool external;
        bool password;
    };
    // The cases run in order on the same pages, so each edit switches from the kind the previous
    // case left. Elsewhere goes link, then password, then normal; the group ends normal; Kids ends
    // as a link page, which the checks below rely on.
    const Case cases[] = {
        { elsewhere.get(), QZWebsiteEditor::LinkPage, true, false },
        { elsewhere.get(), QZWebsiteEditor::PasswordPage, false, true },
        { elsewhere.get(), QZWebsiteEditor::NormalPage, false, false },
        // A group cannot be a link: "Link To:" makes it a normal page.
        { group.get(), QZWebsiteEditor::PasswordPage, false, true },
        { group.get(), QZWebsiteEditor::LinkPage, false, false },
        { kids.get(), QZWebsiteEditor::LinkPage, true, false },
    };
    for (const Case& c : cases) {
        document.clearChangeCount();
        ASSERT_TRUE(edit(c.page, QStringLiteral("link"), c.kind)) << c.page->name().toStdString() << " " << c.kind;
        EXPECT_EQ(c.page->isExternalLink(), c.external) << c.page->name().toStdString() << " " << c.kind;
        EXPECT_EQ(c.page->isPassword(), c.password) << c.page->name().toStdString() << " " << c.kind;
        // The expected reading is derived from the flags. For the group's LinkPage case both flags
        // are false, so the table reads back NormalPage rather than the kind requested.
        const int shown = c.external ? QZWebsiteEditor::LinkPage : c.password ? QZWebsiteEditor::PasswordPage : QZWebsiteEditor::NormalPage;
        EXPECT_EQ(value(c.page, QStringLiteral("link")), QVariant(shown));
    }

    // A link page: no file name; the address is typed in the last column.
    EXPECT_EQ(value(kids.get(), QStringLiteral("saveas")), QVariant(QString()));
    EXPECT_FALSE(editable(kids.get(), QStringLiteral("saveas")));
    ASSERT_TRUE(editable(kids.get(), QStringLiteral("externallink")));
    document.clearChangeCount();
    ASSERT_TRUE(edit(kids.get(), QStringLiteral("externallink"), QStringLiteral("http://example.org/kids/")));
    EXPECT_EQ(kids->externalLink(), QStringLiteral("http://example.org/kids/"));
    EXPECT_TRUE(document.isDocumentEdited());

    // A password page: the password.
    ASSERT_TRUE(edit(group.get(), QStringLiteral("externallink"), QStringLiteral("secret")) == false);
    ASSERT_TRUE(edit(group.get(), QStringLiteral("link"), QZWebsiteEditor::PasswordPage));
    ASSERT_TRUE(edit(group.get(), QStringLiteral("externallink"), QStringLiteral("secret")));
    EXPECT_EQ(group->password(), QStringLiteral("secret"));
    // The value is read as EditRole, so the password comes back in clear.
    EXPECT_EQ(value(group.get(), QStringLiteral("externallink")), QVariant(QStringLiteral("secret")));

    // A normal page takes nothing there.
    const QString before = album->externalLink();
    EXPECT_FALSE(edit(album.get(), QStringLiteral("externallink"), QStringLiteral("http://example.net/")));
    EXPECT_EQ(album->externalLink(), before);
    EXPECT_FALSE(album->isExternalLink());
}

// A page's password shows as bullets in the table, and is typed unseen,
// until the user asks to see the passwords; an address shows as it is.
TEST_F(WebsiteEditorTest, PagePasswordsShowAsBulletsUntilTheUserAsksToSeeThem)
{
    ASSERT_TRUE(edit(elsewhere.get(), QStringLiteral("link"), QZWebsiteEditor::PasswordPage));
    ASSERT_TRUE(edit(elsewhere.get(), QStringLiteral("externallink"), QStringLiteral("open sesame")));
    ASSERT_TRUE(edit(kids.get(), QStringLiteral("link"), QZWebsiteEditor::LinkPage));
    ASSERT_TRUE(edit(kids.get(), QStringLiteral("externallink"), QStringLiteral("http://example.org/kids/")));
    // Lets the view catch up with the kind and text changes before cells are read and editors
    // opened.
    QApplication::processEvents();
    MyTableView* view = editor()->navTable();
    // The cell shows eight bullets whatever the password's length: "open sesame" has eleven
    // characters but still shows as eight.
    const QString bullets(8, QChar(0x2022));
    // The text a cell shows, and the editor a double-click opens on it.
    const auto shown = [&](XmlBase* page) { return cell(page, QStringLiteral("externallink")).data(Qt::DisplayRole).toString(); };
    // Opens the view's editor on the cell and takes the last QLineEdit under the viewport, or null
    // if none opened. Flushing deferred deletes first keeps an editor that was closed but not yet
    // deleted from being picked.
    const auto editorOf = [&](XmlBase* page) {
        // The editor of a cell closed before is gone first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view->edit(cell(page, QStringLiteral("externallink")));
        const QList<QLineEdit*> fields = view->viewport()->findChildren<QLineEdit*>();
        return fields.isEmpty() ? nullptr : fields.last();
    };
    ASSERT_FALSE(editor()->showPasswords()->isChecked());

    // Off, on, then off again checks both directions of the toggle, including that bullets come
    // back after the passwords were shown.
    for (const bool asked : { false, true, false }) {
        SCOPED_TRACE(asked);
        // The box is clicked only when its state differs from the one wanted. The click lands near
        // its left edge at half its height.
        if (editor()->showPasswords()->isChecked() != asked)
            QTest::mouseClick(editor()->showPasswords(), Qt::LeftButton, {}, QPoint(4, editor()->showPasswords()->height() / 2));
        ASSERT_EQ(editor()->showPasswords()->isChecked(), asked);
        EXPECT_EQ(shown(elsewhere.get()), asked ? QStringLiteral("open sesame") : bullets);
        EXPECT_EQ(shown(kids.get()), QStringLiteral("http://example.org/kids/"));
        // What an edit starts from is the password itself.
        EXPECT_EQ(value(elsewhere.get(), QStringLiteral("externallink")), QVariant(QStringLiteral("open sesame")));

        QLineEdit* field = editorOf(elsewhere.get());
        ASSERT_NE(field, nullptr);
        // The echo mode follows the toggle only for a password page. The link page's editor below
        // stays Normal in every pass.
        EXPECT_EQ(field->echoMode(), asked ? QLineEdit::Normal : QLineEdit::Password);
        EXPECT_EQ(field->text(), QStringLiteral("open sesame"));
        // Escape cancels the edit, so nothing is stored. The events that follow let the editor
        // close before the next one opens.
        QTest::keyClick(field, Qt::Key_Escape);
        QApplication::processEvents();
        field = editorOf(kids.get());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
        QTest::keyClick(field, Qt::Key_Escape);
        QApplication::processEvents();
    }

    // A password typed unseen is stored as typed.
    QLineEdit* field = editorOf(elsewhere.get());
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("new words"));
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(elsewhere->password(), QStringLiteral("new words"));
    // The new password is stored as typed, and with the toggle still off the cell keeps showing
    // bullets.
    EXPECT_EQ(shown(elsewhere.get()), bullets);
}

TEST_F(WebsiteEditorTest, RenamingAPageInTheTableReloadsTheNavigator)
{
    // The navigator records its calls. Counting reloadData before and after shows that at least
    // one reload followed the rename.
    const int reloadsBefore = int(navigator()->calls().count(QStringLiteral("reloadData")));
    // Through the table's own cell editor, as a user types.
    MyTableView* pages = editor()->navTable();
    // Focus and the current index put F2 on Kids' name cell, so exactly one line editor opens.
    pages->setFocus(Qt::MouseFocusReason);
    pages->setCurrentIndex(cell(kids.get(), QStringLiteral("page")));
    QTest::keyClick(pages, Qt::Key_F2);
    const QList<QLineEdit*> fields = pages->viewport()->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 1);
    QLineEdit* field = fields.first();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Children"));
    QTest::keyClick(field, Qt::Key_Return);
    // The rename is committed through the event loop after Return, so the test waits until the
    // name changes and fails if it never does.
    ASSERT_TRUE(processEventsUntil([&] { return kids->name() == QStringLiteral("Children"); }));
    EXPECT_EQ(kids->name(), QStringLiteral("Children"));
    EXPECT_GT(int(navigator()->calls().count(QStringLiteral("reloadData"))), reloadsBefore);
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_EQ(value(kids.get(), QStringLiteral("page")), QVariant(QStringLiteral("Children")));
}

TEST_F(WebsiteEditorTest, FileNamesAreMadeValidAndUniqueAndMenuVisibilityIsAChange)
{
    struct Case {
        QString typed;
        QString stored;
    };
    // Each name stores something other than the one before it. Names typed
    // without a letter the rule keeps (Hebrew, Japanese, Arabic) never
    // become ".html", a file servers refuse: they take the default name.
    for (const Case& c : { Case { QStringLiteral("My Page!"), QStringLiteral("MyPage.html") },
                           Case { QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), elsewhere->defaultFileName() },
                           Case { QStringLiteral("shop.php"), QStringLiteral("shop.php") },
                           Case { QStringLiteral("\u3053\u3093\u306b\u3061\u306f"), elsewhere->defaultFileName() },
                           Case { QStringLiteral("My Page"), QStringLiteral("MyPage.html") },
                           Case { QStringLiteral("\u0645\u0631\u062d\u0628\u0627"), elsewhere->defaultFileName() },
                           Case { QStringLiteral("shop.php"), QStringLiteral("shop.php") },
                           Case { kids->fileName(), elsewhere->defaultFileName() },
                           Case { QStringLiteral("My Page"), QStringLiteral("MyPage.html") },
                           Case { QString(), elsewhere->defaultFileName() } }) {
        // Every case stores something other than the one before it, so each edit is a real change.
        // Each must therefore mark the document and reload the navigator. Worked examples: "My
        // Page!" loses its space and "!" and gains ".html", giving "MyPage.html"; "shop.php" keeps
        // its own extension; Kids' file name is taken, so Elsewhere gets its default name.
        document.clearChangeCount();
        const int reloadsBefore = int(navigator()->calls().count(QStringLiteral("reloadData")));
        ASSERT_TRUE(edit(elsewhere.get(), QStringLiteral("saveas"), c.typed));
        EXPECT_EQ(elsewhere->fileName(), c.stored) << c.typed.toStdString();
        EXPECT_TRUE(document.isDocumentEdited()) << c.typed.toStdString();
        EXPECT_GT(int(navigator()->calls().count(QStringLiteral("reloadData"))), reloadsBefore);
    }

    document.clearChangeCount();
    // The menu cell is written through CheckStateRole with Unchecked, as the check box itself
    // would be.
    ASSERT_TRUE(table()->setData(cell(kids.get(), QStringLiteral("show")), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(kids->showInNav());
    EXPECT_TRUE(document.isDocumentEdited()) << "a page taken off the menu is a change to save";
}

// A file name typed into the table that the page cannot take as it is:
// the line under the table says which name the page got and why; a name
// taken as typed (".html" added or not) puts the line away.
TEST_F(WebsiteEditorTest, AFileNameTheRuleChangesIsSaidUnderTheTable)
{
    // Elsewhere's default name, given whenever nothing usable is left of the name typed or the
    // name clashes with another page.
    const QString own = elsewhere->defaultFileName();
    const QString rule = QStringLiteral("a page's file name keeps only the letters a to z and A to Z, the digits, \".\" and \"-\"");
    // Builds the note expected when every character before the extension is dropped.
    const auto nothingLeft = [&](const QString& typed) {
        return QStringLiteral("\"") + typed + QStringLiteral("\" is saved as \"") + own + QStringLiteral("\", the page's own name: ") + rule
            + QStringLiteral(", and nothing of the name typed is left before its extension.");
    };
    // Of this name only "2026" is kept, since the space and the other characters fall outside the
    // rule. It is stored as "2026.html".
    const QString greek = QStringLiteral("\u0395\u03bb\u03bb\u03ac\u03b4\u03b1 2026");
    const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
    const QString japanese = QStringLiteral("\u3053\u3093\u306b\u3061\u306f");
    struct Case {
        QString typed;
        QString stored;
        QString note;   // "" for none
    };
    const QList<Case> cases {
        { greek, QStringLiteral("2026.html"), QStringLiteral("\"") + greek + QStringLiteral("\" is saved as \"2026.html\": ") + rule + u'.' },
        { QStringLiteral("about"), QStringLiteral("about.html"), QString() },
        { hebrew, own, nothingLeft(hebrew) },
        { QStringLiteral("shop.php"), QStringLiteral("shop.php"), QString() },
        { japanese, own, nothingLeft(japanese) },
        { QStringLiteral("???"), own, nothingLeft(QStringLiteral("???")) },
        { QStringLiteral("a_b.htm"), QStringLiteral("ab.htm.html"), QStringLiteral("\"a_b.htm\" is saved as \"ab.htm.html\": ") + rule + u'.' },
        { kids->fileName(), own,
            QStringLiteral("\"") + kids->fileName() + QStringLiteral("\" is saved as \"") + own + QStringLiteral("\", the page's own name: another page uses \"")
                + kids->fileName() + QStringLiteral("\".") },
        { QStringLiteral("about"), QStringLiteral("about.html"), QString() },
        { QString(), own, QStringLiteral("An empty file name gives the page its own name, \"") + own + QStringLiteral("\".") },
    };
    MyTableView* pages = editor()->navTable();
    QLabel* note = editor()->fileNameNote();
    EXPECT_FALSE(note->isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Typed into the table's own cell editor, as a user types.
        pages->setFocus(Qt::MouseFocusReason);
        pages->setCurrentIndex(cell(elsewhere.get(), QStringLiteral("saveas")));
        QTest::keyClick(pages, Qt::Key_F2);
        const QList<QLineEdit*> fields = pages->viewport()->findChildren<QLineEdit*>();
        ASSERT_EQ(fields.size(), 1);
        QLineEdit* field = fields.first();
        field->selectAll();
        // Deleting the selection empties the field, so the committed string is the whole of its
        // text.
        QTest::keyClick(field, Qt::Key_Delete);
        // The keyboard's input method hands over the words as they are composed.
        QInputMethodEvent composed;
        composed.setCommitString(c.typed);
        // The commit string inserts the text in one step. The assertion checks that the field then
        // holds exactly what was typed.
        QApplication::sendEvent(field, &composed);
        ASSERT_EQ(field->text(), c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        // Waits until the editor has closed, which means the edit was committed, then runs one
        // more round of events before the name and the note are read.
        ASSERT_TRUE(processEventsUntil([&] { return pages->viewport()->findChildren<QLineEdit*>().isEmpty(); }));
        QApplication::processEvents();
        EXPECT_EQ(elsewhere->fileName(), c.stored);
        EXPECT_EQ(value(elsewhere.get(), QStringLiteral("saveas")), QVariant(c.stored));
        EXPECT_EQ(note->text(), c.note);
        // The note is visible exactly when a note is expected, and hidden after a name taken as
        // typed.
        EXPECT_EQ(note->isVisible(), !c.note.isEmpty());
    }
    // Plain text format makes any markup characters in a typed name appear literally rather than
    // as formatting.
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    // Shown anew, the pane has nothing to say.
    show(album.get());
    show(document.site()->homepage());
    EXPECT_FALSE(note->isVisible());
}

TEST_F(WebsiteEditorTest, TheTextMenuOffersBoldItalicAndUnderlineWhileTheFooterHasTheFocus)
{
    // While the footer lacks focus, every tag from bold to right reads -1.
    for (int tag = TextMenuTag::bold; tag <= TextMenuTag::right; ++tag)
        EXPECT_EQ(editor()->getMenuItemState(tag), -1) << tag;
    MyTextView* footer = editor()->footerArea()->view();
    footer->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    for (int tag = TextMenuTag::bold; tag <= TextMenuTag::right; ++tag)
        EXPECT_EQ(editor()->getMenuItemState(tag), tag <= TextMenuTag::underline ? 0 : -1) << tag;
    footer->selectAll();
    editor()->menuClicked(TextMenuTag::center);
    // Centring leaves the footer's content unchanged, while italic wraps the selected words in
    // <i>.
    EXPECT_EQ(editor()->footer()->createContent(), QStringLiteral("<p>Made at home</p>"));
    editor()->menuClicked(TextMenuTag::italic);
    EXPECT_EQ(editor()->footer()->createContent(), QStringLiteral("<p><i>Made at home</i></p>"));
}

TEST_F(WebsiteEditorTest, PagesAddedMeanwhileShowAndEditHtmlSwitchesPanes)
{
    auto added = XmlAlbum::create();
    document.site()->homepage()->addChild(added);
    added->newDocument();
    // The page is added after the pane was shown. updateNavEditor puts it in a fifth row, index 4,
    // after Elsewhere.
    window->updateNavEditor();
    EXPECT_EQ(rowOf(added.get()), 4);

    // addHTML switches the window to the HTML editor, with the home page still the current object.
    editor()->addHTML();
    EXPECT_EQ(window->lastEditView(), pane<QZHtmlEditor>(EditorKind::Html));
    EXPECT_EQ(window->currentObject().get(), document.site()->homepage());
}

} // namespace
