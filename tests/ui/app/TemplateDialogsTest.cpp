// The template and include-file sheets: copying page settings and
// elements between templates, deleting templates no page uses, and the
// theme export with the files the user ticked.
#include "ui/app/CopyElements.h"
#include "ui/app/DeleteTemplates.h"
#include "ui/app/IncludeFiles.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "document/MyDocument.h"
#include "ui/editors/XmlOutlineView.h"
#include "elements/XmlVornBox.h"
#include "model/files/XmlFile.h"
#include "model/files/XmlFiles.h"
#include "model/files/XmlFolder.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "support/EventLoop.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/ZipListing.h"
#include "support/ui/CheckedModels.h"
#include "support/ui/SheetButtons.h"
#include "support/ui/StarterSiteWindow.h"
#include "templates/XmlCSSImage.h"
#include "templates/XmlStyleSheet.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Ticks the entries of the list's tree whose names are given.
void tick(XmlOutlineView* list, const QStringList& names)
{
    // Searches only the root's direct children, and the first child with a matching name is the
    // one ticked. A missing root or a missing name fails the test and leaves this helper early, so
    // any later names are not ticked.
    const XmlBasePtr root = list->rootElement();
    ASSERT_NE(root, nullptr);
    for (const QString& name : names) {
        const auto entry = root->firstChildOfType<XmlBase>([&](const XmlBase& child) { return child.name() == name; });
        ASSERT_NE(entry, nullptr) << name.toStdString();
        entry->setCheck(true);
    }
}

// Gives the names of the root's direct children in the order the list holds them, or an empty list
// when the list has no root.
QStringList entryNames(XmlOutlineView* list)
{
    QStringList names;
    if (const XmlBasePtr root = list->rootElement()) {
        for (const XmlBasePtr& child : root->children())
            names.append(child->name());
    }
    return names;
}

// The XML of every child, the template's own settings left out.
QStringList childrenXml(const XmlStyleSheet& sheet)
{
    // Comparing these lists shows whether any element was added, removed, reordered or changed. A
    // change to the settings held on the template itself does not show here.
    QStringList xml;
    for (const XmlBasePtr& child : sheet.children())
        xml.append(child->createXml());
    return xml;
}

// The document, window, modal answers and folders come from StarterSiteWindowTest. Each sheet
// answer is wrapped by models, so the table checks run while the sheet is open.
class TemplateDialogsTest : public StarterSiteWindowTest {
protected:
    // The tables of every sheet shown check themselves while it is answered.
    void TearDown() override
    {
        // Failures gathered by CheckedModels during the test are joined one per line, so each
        // broken table shows in the message.
        EXPECT_TRUE(CheckedModels::failures().isEmpty()) << CheckedModels::failures().join(QLatin1Char('\n')).toStdString();
    }
    // Returns the first template with that name. The theme keeps ownership of it, and the result
    // is nullptr when no template matches.
    XmlStyleSheet* sheetNamed(const QString& name)
    {
        for (const auto& sheet : document.theme()->childrenOfType<XmlStyleSheet>()) {
            if (sheet->name() == name)
                return sheet.get();
        }
        return nullptr;
    }
    // Names come in the theme's child order, which the deletion test relies on when it compares
    // whole lists.
    QStringList templateNames()
    {
        QStringList names;
        for (const auto& sheet : document.theme()->childrenOfType<XmlStyleSheet>())
            names.append(sheet->name());
        return names;
    }
    // A copy of the first template under the name, added to the theme.
    XmlStyleSheet* spare(const QString& name)
    {
        // The copy is renamed before it is added, so the theme holds it under the new name. No
        // page refers to it, which makes it unused.
        auto sheet = std::dynamic_pointer_cast<XmlStyleSheet>(document.defaultTemplate()->copyWithZone());
        sheet->setName(name);
        document.theme()->addTemplate(sheet);
        return sheet.get();
    }
    // Runs the copy sheet for the source, ticking those parts and targets.
    void copy(XmlStyleSheet* source, const QStringList& parts, const QStringList& targets, QStringList* listed = nullptr)
    {
        // The answer must be installed before the sheet is run. Names are read before any ticking,
        // so listed holds what the sheet first offered.
        modal.state->sheetAnswer = models.checkingSheets([&](QDialog* shown) {
            auto* sheet = dynamic_cast<CopyElements*>(shown);
            EXPECT_NE(sheet, nullptr);
            if (listed)
                *listed = entryNames(sheet->elementList());
            tick(sheet->elementList(), parts);
            tick(sheet->templateList(), targets);
            return pressButton(sheet, QStringLiteral("Copy"));
        });
        // A new CopyElements object is built for each call on the test's window and document, then
        // asked to copy from the source.
        CopyElements(window.get(), document).copyElements(source);
    }

    // Builds the checking answers and collects the failures that TearDown reports.
    CheckedModels models;
};

TEST_F(TemplateDialogsTest, CopyingPageSettingsChangesTheNineSettingsAndNoElement)
{
    XmlStyleSheet* source = sheetNamed(QStringLiteral("Home Page"));
    XmlStyleSheet* target = sheetNamed(QStringLiteral("Text Page"));
    XmlStyleSheet* bystander = sheetNamed(QStringLiteral("Photo Album"));
    ASSERT_TRUE(source && target && bystander);
    // Each setting is made to differ from the target's, so equality afterwards can only come from
    // the copy.
    source->setCenterHorz(!target->centerHorz());
    source->setCenterVert(!target->centerVert());
    source->setBkgnd(3);
    source->setBkgndColor(lq::Colour(0.1f, 0.2f, 0.3f));
    auto picture = XmlCSSImage::create();
    picture->setImageUUID(QStringLiteral("0011223344556677"));
    source->setImage(picture);
    source->setTopSlice(40);
    source->setBottomSlice(12);
    // The target's elements, its stored page width and the whole bystander are recorded to prove
    // that the copy leaves them alone.
    const QStringList targetElements = childrenXml(*target);
    const QString bystanderBefore = bystander->createXml();
    const int targetWidth = target->storedPageWidth();

    QStringList listed;
    copy(source, {QStringLiteral("Page Settings")}, {QStringLiteral("Text Page")}, &listed);
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(listed.first(), QStringLiteral("Page Settings"));
    // Page Settings comes first, followed by one entry per source element, so a source with 5
    // children lists 6 entries.
    EXPECT_EQ(listed.size(), source->numberChildren() + 1);

    EXPECT_EQ(target->centerHorz(), source->centerHorz());
    EXPECT_EQ(target->centerVert(), source->centerVert());
    EXPECT_EQ(target->bkgnd(), 3);
    EXPECT_EQ(target->bkgndColor(), source->bkgndColor());
    ASSERT_NE(target->image(), nullptr);
    // The target gets its own image object that carries the same UUID, not the source's object.
    EXPECT_NE(target->image(), source->image());
    EXPECT_EQ(target->image()->imageUUID(), QStringLiteral("0011223344556677"));
    // The offsets were not set above, so these only check that they match after the copy.
    EXPECT_EQ(target->bxoffset(), source->bxoffset());
    EXPECT_EQ(target->byoffset(), source->byoffset());
    EXPECT_EQ(target->topSlice(), 40);
    EXPECT_EQ(target->bottomSlice(), 12);
    // The nine page settings are counted from centerHorz through bottomSlice above. Neither the
    // elements nor the stored page width are among them.
    EXPECT_EQ(childrenXml(*target), targetElements);
    EXPECT_EQ(target->storedPageWidth(), targetWidth);
    EXPECT_EQ(bystander->createXml(), bystanderBefore);
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST_F(TemplateDialogsTest, ElementsReplaceTheirNamesakesAndVornBoxesAreAdded)
{
    XmlStyleSheet* source = sheetNamed(QStringLiteral("Home Page"));
    XmlStyleSheet* withMasthead = sheetNamed(QStringLiteral("Text Page"));
    XmlStyleSheet* without = sheetNamed(QStringLiteral("Photo Album"));
    ASSERT_TRUE(source && withMasthead && without);
    const XmlBasePtr masthead = source->getElementWithName(QStringLiteral("Masthead"));
    ASSERT_NE(masthead, nullptr);
    // Setting v to "0" makes the source's masthead differ from the Text Page's own, so matching
    // XML below proves a copy took place.
    masthead->setAttributeTo(QStringLiteral("v"), QStringLiteral("0"));
    // Photo Album loses its masthead, so it stands as a target that has no namesake.
    without->removeChild(without->getElementWithName(QStringLiteral("Masthead")).get());
    auto box = source->addVornBox();
    box->setFullname(QStringLiteral("Badge"));
    const int boxesBefore = static_cast<int>(withMasthead->getVornBoxes().size());
    const QString withoutBefore = without->createXml();
    // The index of the namesake is recorded to show that the replacement takes the same position.
    const int place = withMasthead->indexOfChild(withMasthead->getElementWithName(QStringLiteral("Masthead")).get());

    // Only the masthead first: it replaces the namesake in place, and a
    // template without one stays as it was.
    copy(source, {QStringLiteral("Masthead")}, {QStringLiteral("Text Page"), QStringLiteral("Photo Album")});
    const XmlBasePtr copied = withMasthead->getElementWithName(QStringLiteral("Masthead"));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, masthead);
    EXPECT_EQ(withMasthead->indexOfChild(copied.get()), place);
    EXPECT_EQ(copied->createXml(), masthead->createXml());
    EXPECT_EQ(without->createXml(), withoutBefore);

    // A Vorn Box is added each time, under its own name.
    copy(source, {QStringLiteral("Badge")}, {QStringLiteral("Text Page")});
    copy(source, {QStringLiteral("Badge")}, {QStringLiteral("Text Page")});
    const auto boxes = withMasthead->getVornBoxes();
    // Two copies of the same box give two more boxes, because a Vorn Box is never matched with a
    // namesake.
    ASSERT_EQ(static_cast<int>(boxes.size()), boxesBefore + 2);
    EXPECT_EQ(boxes.last()->fullname(), QStringLiteral("Badge"));

    // Cancelled, nothing is copied.
    const QString targetBefore = withMasthead->createXml();
    modal.state->sheetAnswer = models.checkingSheets([](QDialog* shown) {
        // The ticks are made first, so Escape is proven to discard a selection that would
        // otherwise copy.
        tick(static_cast<CopyElements*>(shown)->elementList(), {QStringLiteral("Page Settings")});
        tick(static_cast<CopyElements*>(shown)->templateList(), {QStringLiteral("Text Page")});
        return pressKey(shown, Qt::Key_Escape);
    });
    CopyElements(window.get(), document).copyElements(source);
    EXPECT_EQ(withMasthead->createXml(), targetBefore);
}

TEST_F(TemplateDialogsTest, OnlyTemplatesNoPageUsesAreOfferedForDeletion)
{
    const QStringList own = templateNames();
    // The two spares are the only templates no page uses, since listed below holds just those two.
    spare(QStringLiteral("Spare 1"));
    spare(QStringLiteral("Spare 2"));
    QStringList listed;
    const auto answer = [&](const QStringList& ticked, bool confirm) {
        modal.state->sheetAnswer = models.checkingSheets([&, ticked, confirm](QDialog* shown) {
            auto* sheet = dynamic_cast<DeleteTemplates*>(shown);
            listed = entryNames(sheet->deleteList());
            tick(sheet->deleteList(), ticked);
            // When confirm is false the sheet is left with Escape, and deleteTemplates then
            // returns 0.
            return confirm ? pressButton(sheet, QStringLiteral("Delete")) : pressKey(sheet, Qt::Key_Escape);
        });
    };
    answer({QStringLiteral("Spare 2")}, false);
    EXPECT_EQ(DeleteTemplates(window.get(), document).deleteTemplates(), 0);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Spare 1"), QStringLiteral("Spare 2")}));
    EXPECT_EQ(templateNames().size(), own.size() + 2);

    answer({QStringLiteral("Spare 2")}, true);
    // The return value counts the templates deleted, here 1.
    EXPECT_EQ(DeleteTemplates(window.get(), document).deleteTemplates(), 1);
    EXPECT_EQ(templateNames(), own + QStringList{QStringLiteral("Spare 1")});

    // Without pages every template is unused; one always stays.
    for (const auto& page : document.site()->homepage()->childrenOfType<XmlAlbum>())
        document.site()->homepage()->removeChild(page.get());
    answer(templateNames(), true);
    // All the templates are ticked, which is the own ones plus Spare 1. One is kept, so own.size()
    // are deleted: with 3 own templates, 4 are ticked and 3 go.
    EXPECT_EQ(DeleteTemplates(window.get(), document).deleteTemplates(), own.size());
    EXPECT_EQ(templateNames(), QStringList{own.first()});
    ASSERT_EQ(modal.state->alerts.size(), 1);
    // One alert is shown, and it names the template that was kept.
    EXPECT_TRUE(modal.state->alerts[0].message.contains(own.first()));
}

TEST_F(TemplateDialogsTest, AThemeExportHoldsTheThemeTheBitmapsAndTheTickedFiles)
{
    writeAll(folder + QStringLiteral("/files/pics/a.png"), encoded(solid(8, 8, Qt::green), "PNG"));
    writeAll(folder + QStringLiteral("/files/b.txt"), "b");
    // Refreshing makes the new files appear in the site's files tree before the sheet lists them.
    document.site()->refreshFiles();
    XmlFiles* files = document.site()->files();
    struct Case {
        const char* what;
        QStringList ticked;
        QStringList entries;
    };
    // Whatever is ticked, the archive holds theme.xmlbase and bitmaps2/. A ticked file adds its
    // path under files/ with its folder kept.
    const QList<Case> cases = {
        {"nothing ticked", {}, {QStringLiteral("theme.xmlbase"), QStringLiteral("bitmaps2/")}},
        {"a file in a folder", {QStringLiteral("a.png")},
            {QStringLiteral("theme.xmlbase"), QStringLiteral("bitmaps2/"), QStringLiteral("files/pics/a.png")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool listedTheFiles = false;
        modal.state->sheetAnswer = models.checkingSheets([&](QDialog* shown) {
            auto* sheet = dynamic_cast<IncludeFiles*>(shown);
            // The sheet's list must show the site's files object itself, so ticks set on that
            // object are the ticks the export reads.
            listedTheFiles = sheet && sheet->filesList()->rootElement().get() == files;
            files->callSelectorOnObject([&](XmlBase& element) {
                // Only file elements are ticked, so a folder with a matching name is not ticked.
                if (XmlFile::cast(&element) && c.ticked.contains(element.name()))
                    element.setCheck(true);
            });
            return pressButton(shown, QStringLiteral("OK"));
        });
        // Each case gets its own archive name, with spaces turned into hyphens, so "nothing
        // ticked" becomes "nothing-ticked". The checks below add the .qvzip extension.
        const QString archive = work.filePath(QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('-')));
        modal.state->panelAnswer = archive;
        // The panels are cleared so that the count below covers only this export.
        modal.state->panels.clear();
        window->menuClicked(MenuTag::ExportTheme);
        EXPECT_TRUE(listedTheFiles);
        ASSERT_EQ(modal.state->panels.size(), 1);
        EXPECT_EQ(modal.state->panels[0].title, QStringLiteral("Export Template"));
        // Packed from the saved site off the window's thread, and moved into place whole.
        ASSERT_TRUE(processEventsUntil([&] { return !document.isSaving() && QFileInfo::exists(archive + QStringLiteral(".qvzip")); }));
        EXPECT_EQ(unzipListing(archive + QStringLiteral(".qvzip")), c.entries);
        // The snapshot named by the fixture's clock in the revert folder carries the action's name
        // as its zip comment.
        EXPECT_EQ(unzipComment(folder + QStringLiteral("/revert/") + MyDocument::snapshotName(clock) + QStringLiteral(".qvzip")),
            QStringLiteral("Theme Exported"));
    }

    // Cancelled, there is nothing to choose nor save.
    modal.state->panels.clear();
    // Escape on the files sheet ends the export before any save panel opens.
    modal.state->sheetAnswer = models.checkingSheets([](QDialog* shown) { return pressKey(shown, Qt::Key_Escape); });
    window->menuClicked(MenuTag::ExportTheme);
    EXPECT_TRUE(modal.state->panels.isEmpty());
}

TEST_F(TemplateDialogsTest, WithoutASourceThePartsListHoldsOnlyPageSettingsAndNothingIsCopied)
{
    XmlStyleSheet* target = sheetNamed(QStringLiteral("Text Page"));
    ASSERT_NE(target, nullptr);
    const QString before = target->createXml();
    QStringList listed;
    // Page Settings is ticked, yet the target's XML must stay exactly the same.
    copy(nullptr, {QStringLiteral("Page Settings")}, {QStringLiteral("Text Page")}, &listed);
    EXPECT_EQ(listed, QStringList{QStringLiteral("Page Settings")});
    EXPECT_EQ(target->createXml(), before);
}

TEST_F(TemplateDialogsTest, WithEveryTemplateInUseNothingIsOfferedForDeletion)
{
    // The templates no page uses taken out of the theme: the rest are all in use.
    QSet<int> used;
    // Every album's templateNum is gathered. A template whose templateSeqNum matches one of these
    // counts as used.
    for (const XmlBasePtr& item : document.webItems()) {
        if (const auto* page = dynamic_cast<const XmlAlbum*>(item.get()))
            used.insert(page->templateNum());
    }
    ASSERT_FALSE(used.isEmpty());
    for (const auto& sheet : document.theme()->childrenOfType<XmlStyleSheet>()) {
        if (!used.contains(sheet->templateSeqNum()))
            document.theme()->removeChild(sheet.get());
    }
    ASSERT_FALSE(templateNames().isEmpty());
    // Seeded with a name so the test fails if the sheet never appears. The sheet must be shown
    // even when it offers nothing.
    QStringList listed = {QStringLiteral("not asked")};
    modal.state->sheetAnswer = models.checkingSheets([&](QDialog* shown) {
        listed = entryNames(dynamic_cast<DeleteTemplates*>(shown)->deleteList());
        return pressButton(shown, QStringLiteral("Delete"));
    });
    const QStringList own = templateNames();
    // The Delete button is pressed with nothing listed, and the template names must stay as they
    // were.
    DeleteTemplates(window.get(), document).deleteTemplates();
    EXPECT_TRUE(listed.isEmpty()) << listed.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(templateNames(), own);
}

TEST_F(TemplateDialogsTest, LeavingTheIncludeFilesSheetKeepsItsTicks)
{
    writeAll(folder + QStringLiteral("/files/a.txt"), "a");
    writeAll(folder + QStringLiteral("/files/b.txt"), "b");
    document.site()->refreshFiles();
    XmlFiles* files = document.site()->files();
    // Collects the names of files whose check is not zero, whatever state the check holds.
    const auto ticked = [&] {
        QStringList names;
        files->callSelectorOnObject([&](XmlBase& element) {
            if (XmlFile::cast(&element) && element.check() != 0)
                names.append(element.name());
        });
        return names;
    };
    struct Case {
        const char* what;
        std::function<int(QDialog*)> leave;
    };
    // The sheet is left in two ways, by the Cancel button and by the Escape key, and each must
    // keep the ticks and open no save panel.
    const Case cases[] = {
        {"Cancel", [](QDialog* sheet) { return pressButton(sheet, QStringLiteral("Cancel")); }},
        {"Escape", [](QDialog* sheet) { return pressKey(sheet, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modal.state->panels.clear();
        modal.state->sheetAnswer = models.checkingSheets([&](QDialog* shown) {
            files->callSelectorOnObject([&](XmlBase& element) {
                // The tick is made while the sheet is open. After leaving, b.txt stays ticked and
                // a.txt stays unticked.
                if (element.name() == QStringLiteral("b.txt"))
                    element.setCheck(true);
            });
            return c.leave(shown);
        });
        // The export is run again for each case. The panels are cleared above, so any save panel
        // shown here would fail the check.
        window->menuClicked(MenuTag::ExportTheme);
        EXPECT_TRUE(modal.state->panels.isEmpty());
        EXPECT_EQ(ticked(), QStringList{QStringLiteral("b.txt")});
    }
}

} // namespace
