// A Vorn Box's settings as the inspector changes them on a site made from
// the shipped starter: each change is an edit of the document (the movie's
// sizes excepted), and every setting is what the reopened site has.
#include "document/MyDocument.h"
#include "elements/XmlVornBox.h"
#include "theme/XmlTheme.h"
#include "support/StarterSite.h"
#include "templates/XmlStyleSheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Fixture over the shipped "Boxes.lqxl" starter; the test adds its own Vorn box to the first
// template, so the box under test starts from a new box's values.
class VornBoxSettingsTest : public StarterSiteTest {
protected:
    VornBoxSettingsTest()
        : StarterSiteTest(QStringLiteral("Boxes.lqxl"))
    {
    }

    // The one Vorn Box of the document's theme, or nothing.
    static XmlVornBox* boxOf(MyDocument& document)
    {
        // Sheets are searched in the theme's order and the first box of the first sheet holding
        // any is answered; the test's vornSeqNum comparison confirms that this is the box it
        // added.
        for (const auto& sheet : document.theme()->childrenOfType<XmlStyleSheet>()) {
            const auto boxes = sheet->childrenOfType<XmlVornBox>();
            if (!boxes.isEmpty())
                return boxes.first().get();
        }
        // No sheet holds a Vorn box; the caller's ASSERT_NE then stops the test.
        return nullptr;
    }
};

// One setting: its change to a value a new box does not have, whether the
// change is an edit, and the check that a box holds it.
struct VornBoxSetting {
    // Used only to name the setting in failure messages.
    const char* name;
    std::function<void(XmlVornBox&)> change;
    // False only for qtSize and baseSize: changing the movie's sizes must leave the document
    // unedited.
    bool edits;
    // Checked on the new box before the change (it must fail there), on the same box right after
    // it, and on the box read back from disk.
    std::function<bool(const XmlVornBox&)> holds;
};

// Holds a space, a query, an ampersand and quotes, so the value must survive being written out and
// read back unchanged.
const QString address = QStringLiteral("http://example.com/a b?c=1&d=\"2\"");

// The changes are applied one after another to the same box, so each later check also runs with
// every earlier setting in place; each value must differ from a new box's value, or the first
// check fails.
std::vector<VornBoxSetting> everyVornBoxSetting()
{
    // The type first: a layer is kept only by a layer box.
    return {
        { "type", [](XmlVornBox& b) { b.settings().setType(3); }, true, [](const XmlVornBox& b) { return b.type() == 3; } },
        { "zlocation", [](XmlVornBox& b) { b.settings().setZlocation(QStringLiteral("Middle")); }, true,
          [](const XmlVornBox& b) { return b.zlocation() == u"Middle"; } },
        { "externalType", [](XmlVornBox& b) { b.settings().setExternalType(2); }, true,
          [](const XmlVornBox& b) { return b.settings().externalType() == 2; } },
        { "externalHTML", [](XmlVornBox& b) { b.settings().setExternalHTML(address); }, true,
          [](const XmlVornBox& b) { return b.settings().externalHTML() == address; } },
        { "fullname", [](XmlVornBox& b) { b.setFullname(QStringLiteral("Banner <1>")); }, true,
          [](const XmlVornBox& b) { return b.fullname() == u"Banner <1>"; } },
        { "scrollbars", [](XmlVornBox& b) { b.settings().setScrollbars(true); }, true, [](const XmlVornBox& b) { return b.settings().scrollbars(); } },
        { "autostart", [](XmlVornBox& b) { b.settings().setAutostart(true); }, true, [](const XmlVornBox& b) { return b.settings().autostart(); } },
        { "moviecontroller", [](XmlVornBox& b) { b.settings().setMoviecontroller(true); }, true,
          [](const XmlVornBox& b) { return b.settings().moviecontroller(); } },
        { "loopmovie", [](XmlVornBox& b) { b.settings().setLoopmovie(true); }, true, [](const XmlVornBox& b) { return b.settings().loopmovie(); } },
        { "scale", [](XmlVornBox& b) { b.settings().setScale(1); }, true, [](const XmlVornBox& b) { return b.settings().scale() == 1; } },
        { "clickLinkTo", [](XmlVornBox& b) { b.settings().setClickLinkTo(address); }, true,
          [](const XmlVornBox& b) { return b.settings().clickLinkTo() == address; } },
        { "rollOverImage", [](XmlVornBox& b) { b.settings().setRollOverImage(QStringLiteral("over & out.png")); }, true,
          [](const XmlVornBox& b) { return b.settings().rollOverImage() == u"over & out.png"; } },
        { "newWindow", [](XmlVornBox& b) { b.settings().setNewWindow(true); }, true, [](const XmlVornBox& b) { return b.settings().newWindow(); } },
        { "hiddenQT", [](XmlVornBox& b) { b.settings().setHiddenQT(1); }, true, [](const XmlVornBox& b) { return b.settings().hiddenQT() == 1; } },
        { "wrapsText", [](XmlVornBox& b) { b.settings().setWrapsText(true); }, true, [](const XmlVornBox& b) { return b.settings().wrapsText(); } },
        { "qtSize", [](XmlVornBox& b) { b.settings().setQTSize(lq::Size(320, 240)); }, false,
          [](const XmlVornBox& b) { return b.settings().qtSize() == lq::Size(320, 240); } },
        { "baseSize", [](XmlVornBox& b) { b.settings().setBaseSize(lq::Size(64, 48)); }, false,
          [](const XmlVornBox& b) { return b.settings().baseSize() == lq::Size(64, 48); } },
    };
}

} // namespace

TEST_F(VornBoxSettingsTest, EachSettingIsAnEditAndEverySettingIsWhatTheReopenedSiteHas)
{
    // The box is added to the template numbered 1 and saved once before any change, so the later
    // save differs from this one only by the settings.
    XmlStyleSheet* sheet = templateNumbered(1);
    ASSERT_NE(sheet, nullptr);
    const auto box = sheet->addVornBox();
    // Kept to prove that the box found after reopening is the same box.
    const int number = box->vornSeqNum();
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("with a box")));

    const std::vector<VornBoxSetting> settings = everyVornBoxSetting();
    for (const VornBoxSetting& setting : settings) {
        // A value the box already had would make the edited check meaningless.
        ASSERT_FALSE(setting.holds(*box)) << setting.name << " already has the test's value";
        // The change count is reset before each change, so isDocumentEdited reflects that one
        // change alone.
        document.clearChangeCount();
        setting.change(*box);
        EXPECT_TRUE(setting.holds(*box)) << setting.name;
        EXPECT_EQ(document.isDocumentEdited(), setting.edits) << setting.name;
    }
    ASSERT_TRUE(document.saveFileWithComment(folder, QStringLiteral("settings")));

    // A separate document reads the saved folder, so nothing of the first document's state is
    // reused.
    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(folder)) << reopened.lastError().toStdString();
    XmlVornBox* read = boxOf(reopened);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->vornSeqNum(), number);
    for (const VornBoxSetting& setting : settings)
        EXPECT_TRUE(setting.holds(*read)) << setting.name;
    // Reading the file must not itself count as an edit.
    EXPECT_FALSE(reopened.isDocumentEdited());
}
