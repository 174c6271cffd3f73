/*
 * Tests XmlHomePage, the root page of a site. The tests cover reading a full site text and writing
 * it back exactly, the defaults of a new home page, how the pass phrase follows the submit label,
 * escaping of the masthead link, which children the home page accepts, and setters marking the
 * document. They also cover validating proposed file names against other pages, listing pictures,
 * and converting a legacy template. The fixed parts (masthead, footer, head and body HTML,
 * description, search tags and payment settings) are filled in place rather than added as
 * children, so numberChildren and webItems see only pages. Each test builds its own objects, so
 * the tests share no state and need no order.
 */
#include "elements/XmlWebPhotoAlbum.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlBodyHTML.h"
#include "model/site/XmlContent.h"
#include "model/site/XmlDescription.h"
#include "model/site/XmlFooter.h"
#include "model/site/XmlGroup.h"
#include "model/site/XmlHeadHTML.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlMasthead.h"
#include "model/site/XmlPayPalCommon.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSearchTags.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlTrash.h"
#include "theme/XmlLegacyTheme.h"
#include "support/FakeDocument.h"
#include "support/PhotoText.h"
#include "support/Printers.h"
#include "support/SiteInDocument.h"
#include "templates/XmlStyleSheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Parses with an empty root directory and casts the root. dynamic_pointer_cast yields null when
// the root element is not a home page, which is why callers assert non-null before use.
std::shared_ptr<XmlHomePage> readHome(const QString& text)
{
    return std::dynamic_pointer_cast<XmlHomePage>(XmlBase::createWithXmlRootDir(text, QString()));
}

// A site as the writer lays it out: counters, the home page with its fixed
// parts, PayPal settings and password texts, a group holding a page, a
// protected page that links elsewhere, and a trash holding a page.
const QString kSiteText = QString(
    "<QZsite name=\"Family\" imageseq=\"14\" pageseq=\"5\" widgetseq=\"1\" disableImageWell=\"0\">"
    " <QZhomepage lc=\"2\" passPhrase=\"Say &quot;friend&quot; &amp; enter\" submitLabel=\"Go\">"
    "  <QZmasthead linkto=\"http://example.com/\"><!-- x --><![CDATA[<p><b>Our</b> site</p>]]><!-- x -->"
    "  </QZmasthead>\n"
    "  <QZfooter><!-- x --><![CDATA[<p>Footer</p>]]><!-- x -->  </QZfooter>\n"
    "  <headHTML><!-- x --><![CDATA[<meta name=\"x\" content=\"y\">]]><!-- x -->  </headHTML>\n"
    "  <bodyHTML><!-- x --><![CDATA[]]><!-- x -->  </bodyHTML>\n"
    "  <descriptionMETA><!-- x --><![CDATA[About us]]><!-- x -->  </descriptionMETA>\n"
    "  <searchMETA><!-- x --><![CDATA[family, photos]]><!-- x -->  </searchMETA>\n"
    "  <QZpaypalcommon paypaladdress=\"shop@example.com\" currency=\"EUR\" weightunit=\"1\"/>\n"
    "  <QZgroup name=\"Travel\" pageuuid=\"00000000000000AA\" showInNav=\"1\" filename=\"travel.html\" seq=\"1\" "
    "template=\"1\"><!-- x --><![CDATA[]]><!-- x -->")
    + phototext::emptyRep(3)
    + "   <IWwatermark" + phototext::watermarkAttributes() + "><!-- x --><![CDATA[]]><!-- x -->   </IWwatermark>\n"
      "   <QZcontent><!-- x --><![CDATA[<p>Where we went</p>]]><!-- x -->   </QZcontent>\n"
      "   <QZalbum name=\"Rome\" pageuuid=\"00000000000000BB\" showInNav=\"1\" link=\"page2.html\" isExternal=\"0\" "
      "filename=\"page2.html\" seq=\"2\" template=\"0\"><!-- x --><![CDATA[]]><!-- x -->"
    + phototext::emptyRep(4)
    + "    <IWwatermark" + phototext::watermarkAttributes() + "><!-- x --><![CDATA[]]><!-- x -->    </IWwatermark>\n"
      "    <QZcontent><!-- x --><![CDATA[Some Photos]]><!-- x -->    </QZcontent>\n"
      "   </QZalbum>\n"
      "  </QZgroup>\n"
      "  <QZalbum name=\"Elsewhere\" pageuuid=\"00000000000000CC\" showInNav=\"0\" link=\"http://example.org/a?b=1&amp;c=2\" "
      "isExternal=\"1\" password=\"p&lt;w\" filename=\"page3.html\" seq=\"3\" template=\"0\"><!-- x --><![CDATA[]]><!-- x -->"
    + phototext::emptyRep(3)
    + "   <IWwatermark" + phototext::watermarkAttributes() + "><!-- x --><![CDATA[]]><!-- x -->   </IWwatermark>\n"
      "   <QZcontent><!-- x --><![CDATA[]]><!-- x -->   </QZcontent>\n"
      "  </QZalbum>\n"
      " </QZhomepage>\n"
      " <QZtrash>"
      "  <QZalbum name=\"Old\" pageuuid=\"00000000000000DD\" showInNav=\"1\" link=\"old.html\" isExternal=\"0\" "
      "filename=\"old.html\" seq=\"4\" template=\"0\"><!-- x --><![CDATA[]]><!-- x -->"
    + phototext::emptyRep(3)
    + "   <IWwatermark" + phototext::watermarkAttributes() + "><!-- x --><![CDATA[]]><!-- x -->   </IWwatermark>\n"
      "   <QZcontent><!-- x --><![CDATA[]]><!-- x -->   </QZcontent>\n"
      "  </QZalbum>\n"
      " </QZtrash>\n"
      "</QZsite>\n";

// Round trip: parsing and rewriting must give back the input byte for byte, including the comment
// markers around each CDATA block, the indentation and the entity escaping. Only after that are
// the parsed values checked one by one.
TEST(XmlHomePageTest, SiteTextIsReadAndWrittenBackIdentically)
{
    const auto site = std::dynamic_pointer_cast<XmlSite>(XmlBase::createWithXmlRootDir(kSiteText, QString()));
    // Stops the test if the root parsed as something other than XmlSite, since every later line
    // dereferences it.
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->createXml(), kSiteText);

    XmlHomePage* home = site->homepage();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->langcode(), 2);
    // The attribute entities &quot; and &amp; come back decoded, and createXml above has already
    // shown they are escaped again on write.
    EXPECT_EQ(home->passPhrase(), QString("Say \"friend\" & enter"));
    EXPECT_EQ(home->submitLabel(), QString("Go"));
    EXPECT_EQ(home->masthead()->content(), QString("<p><b>Our</b> site</p>"));
    EXPECT_EQ(home->masthead()->linkTo(), QString("http://example.com/"));
    EXPECT_EQ(home->footer()->content(), QString("<p>Footer</p>"));
    EXPECT_EQ(home->headHTML()->content(), QString("<meta name=\"x\" content=\"y\">"));
    EXPECT_EQ(home->description()->content(), QString("About us"));
    EXPECT_EQ(home->searchTags()->content(), QString("family, photos"));
    EXPECT_EQ(home->paypal()->paypaladdress(), QString("shop@example.com"));
    // "EUR" maps to tag 6: its index in the currency list that XmlPayPalCommon's tests walk, where
    // "USD" is 0 and "EUR" is the seventh entry.
    EXPECT_EQ(home->paypal()->currencyTag(), 6);
    EXPECT_EQ(home->paypal()->weightunit(), 1);
    EXPECT_EQ(home->paypal()->parent(), home);
    // The parts are filled in place, never attached as pages.
    ASSERT_EQ(home->numberChildren(), 2);
    // The parts are owned by the home page even though they are not counted as children.
    EXPECT_EQ(home->masthead()->parent(), home);

    // webItems flattens the page tree in order: Travel, then Rome inside it, then Elsewhere. That
    // gives three items although the home page has only two children; the trashed page "Old" is
    // not among them.
    const XmlBaseList pages = home->webItems();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0]->name(), QString("Travel"));
    EXPECT_EQ(pages[1]->name(), QString("Rome"));
    EXPECT_EQ(pages[2]->name(), QString("Elsewhere"));
    auto* group = XmlGroup::cast(pages[0].get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->webcontent()->content(), QString("<p>Where we went</p>"));
    auto* elsewhere = XmlAlbum::cast(pages[2].get());
    // The external link's &amp; and the password's &lt; are decoded on read.
    EXPECT_EQ(elsewhere->externalLink(), QString("http://example.org/a?b=1&c=2"));
    EXPECT_EQ(elsewhere->password(), QString("p<w"));
    // The trashed page belongs to the trash, not to the home page.
    EXPECT_EQ(site->trash()->numberChildren(), 1);

    // A copy of the whole site writes the same text again.
    EXPECT_EQ(site->copyWithZone()->createXml(), kSiteText);
}

// A new home page has the fixed name "Website", which cannot be edited, and no widgets. Its text
// carries lc 0, the standard pass phrase and label, then all seven parts empty and in a fixed
// order.
TEST(XmlHomePageTest, NewHomePageWritesItsDefaultsThenTheSevenParts)
{
    const auto home = XmlHomePage::create();
    EXPECT_EQ(home->name(), QString("Website"));
    EXPECT_FALSE(home->canEditName());
    EXPECT_TRUE(home->widgets().isEmpty());
    const QString expected =
        "<QZhomepage lc=\"0\" passPhrase=\"Enter your Password below and click Submit\" submitLabel=\"Submit\">"
        " <QZmasthead linkto=\"\"><!-- x --><![CDATA[]]><!-- x --> </QZmasthead>\n"
        " <QZfooter><!-- x --><![CDATA[]]><!-- x --> </QZfooter>\n"
        " <headHTML><!-- x --><![CDATA[]]><!-- x --> </headHTML>\n"
        " <bodyHTML><!-- x --><![CDATA[]]><!-- x --> </bodyHTML>\n"
        " <descriptionMETA><!-- x --><![CDATA[]]><!-- x --> </descriptionMETA>\n"
        " <searchMETA><!-- x --><![CDATA[]]><!-- x --> </searchMETA>\n"
        " <QZpaypalcommon paypaladdress=\"\" currency=\"\" weightunit=\"0\"/>\n"
        "</QZhomepage>\n";
    // The exact match pins the part order and the one-space indentation at this depth.
    EXPECT_EQ(home->createXml(), expected);
}

// An unknown "name" attribute is ignored and missing attributes keep their defaults. The album
// still counts as the one child.
TEST(XmlHomePageTest, TextWithoutTheFixedPartsKeepsTheDefaults)
{
    const auto home = readHome("<QZhomepage name=\"Ignored\"><QZalbum seq=\"1\"/></QZhomepage>");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->name(), QString("Website"));
    EXPECT_EQ(home->passPhrase(), QString("Enter your Password below and click Submit"));
    EXPECT_EQ(home->submitLabel(), QString("Submit"));
    EXPECT_EQ(home->masthead()->content(), QString(""));
    EXPECT_EQ(home->masthead()->linkTo(), QString(""));
    EXPECT_EQ(home->numberChildren(), 1);
}

// The standard pass phrase names the button by its label, as read and as
// relabelled; a phrase of the user's own never changes with the label.
TEST(XmlHomePageTest, TheStandardPassPhraseNamesTheButtonAsLabelled)
{
    // relabel is null when no label is set after reading; phrase is what passPhrase must answer
    // afterwards.
    struct Case {
        const char* what;
        const char* attributes; // of the stored home page
        const char* relabel;    // a label set afterwards, or none
        QString phrase;
    };
    // In case two the stored phrase ends "click Submit" but the label is Enter, and the expected
    // phrase ends "click Enter", so a stored standard phrase follows the label. Case four also
    // ends "click Submit" but does not start as the standard phrase, so it is kept as typed.
    const std::vector<Case> cases {
        { "the standard phrase with its label", "passPhrase=\"Enter your Password below and click Go\" submitLabel=\"Go\"", nullptr,
            QStringLiteral("Enter your Password below and click Go") },
        { "a site of an earlier starter: the phrase for Submit, a button labelled Enter",
            "passPhrase=\"Enter your Password below and click Submit\" submitLabel=\"Enter\"", nullptr,
            QStringLiteral("Enter your Password below and click Enter") },
        { "no phrase stored, a button labelled Enter", "passPhrase=\"\" submitLabel=\"Enter\"", nullptr,
            QStringLiteral("Enter your Password below and click Enter") },
        { "the user's own phrase", "passPhrase=\"Say the word, then click Submit\" submitLabel=\"Enter\"", nullptr,
            QStringLiteral("Say the word, then click Submit") },
        { "relabelled", "passPhrase=\"Enter your Password below and click Enter\" submitLabel=\"Enter\"", "Öffnen",
            QStringLiteral("Enter your Password below and click Öffnen") },
        { "the user's own phrase, relabelled", "passPhrase=\"Knock\" submitLabel=\"Enter\"", "Open", QStringLiteral("Knock") },
    };
    for (const Case& c : cases) {
        // Builds a self-closing home page element with lc 0 and the case's attributes.
        const auto home = readHome(QStringLiteral("<QZhomepage lc=\"0\" ") + QString::fromUtf8(c.attributes) + QStringLiteral("/>"));
        ASSERT_NE(home, nullptr) << c.what;
        // Relabelling happens after reading, so the last two cases test that the standard phrase
        // tracks later label changes.
        if (c.relabel)
            home->setSubmitLabel(QString::fromUtf8(c.relabel));
        EXPECT_EQ(home->passPhrase(), c.phrase) << c.what;
        // Written and read again, it stays.
        EXPECT_EQ(readHome(home->createXml())->passPhrase(), c.phrase) << c.what;
    }
}

// The space is written as %20 in the attribute and decoded back to a space on read.
TEST(XmlHomePageTest, MastheadLinkIsUrlEscapedInTheText)
{
    const auto home = XmlHomePage::create();
    home->masthead()->setLinkTo("http://example.com/a b");
    EXPECT_TRUE(home->createXml().contains("linkto=\"http://example.com/a%20b\""));
    const auto copy = readHome(home->createXml());
    EXPECT_EQ(copy->masthead()->linkTo(), QString("http://example.com/a b"));
}

// Only pages (albums and groups) are accepted; a trash, a photo and null are refused.
TEST(XmlHomePageTest, AcceptsPagesOnly)
{
    const auto home = XmlHomePage::create();
    EXPECT_FALSE(home->canYouBeMyParent(XmlTrash::create().get()));
    EXPECT_TRUE(home->canYouBeMyParent(XmlAlbum::create().get()));
    EXPECT_TRUE(home->canYouBeMyParent(XmlGroup::create().get()));
    EXPECT_FALSE(home->canYouBeMyParent(XmlPhoto::create().get()));
    EXPECT_FALSE(home->canYouBeMyParent(nullptr));
}

// Each setter, whether on the home page or on one of its parts, must mark the fixture's document
// changed exactly once.
TEST(XmlHomePageTest, SettersOfTheHomePageAndItsPartsMarkTheDocument)
{
    SiteInDocument fixture;
    XmlHomePage* home = fixture.site->homepage();
    expectEachMarksTheDocumentOnce(fixture.document, {
        { "setLangcode", [&] { home->setLangcode(4); } },
        { "setPassPhrase", [&] { home->setPassPhrase("Who?"); } },
        { "setSubmitLabel", [&] { home->setSubmitLabel("Enter"); } },
        { "masthead setLinkTo", [&] { home->masthead()->setLinkTo("http://x"); } },
        { "footer setContent", [&] { home->footer()->setContent("<p>f</p>"); } },
        { "bodyHTML setContent", [&] { home->bodyHTML()->setContent("<script></script>"); } },
        { "paypal setCurrencyTag", [&] { home->paypal()->setCurrencyTag(3); } },
        { "paypal setPaypaladdress", [&] { home->paypal()->setPaypaladdress("me@example.com"); } },
    });
}

// Default names come from sequence numbers: page1 for the page being named, page3 for the third
// page and page4 for the group. The second page holds "taken.html", so all of these names, apart
// from the page's own, count as conflicts.
TEST(XmlHomePageTest, ValidatedFileNames)
{
    const auto home = XmlHomePage::create();
    const auto page = XmlAlbum::create();
    const auto other = XmlAlbum::create();
    const auto third = XmlAlbum::create();
    page->setPageSeqNumber(1);
    other->setPageSeqNumber(2);
    third->setPageSeqNumber(3);
    other->setFileName("taken.html");
    home->addChild(page);
    const auto group = XmlGroup::create();
    home->addChild(group);
    group->setPageSeqNumber(4);
    group->addChild(other);
    group->addChild(third);

    struct Case {
        const char* proposed;
        const char* result;
    };
    // Traced: "My Page" loses the space and gets ".html", giving MyPage.html; "a_b.htm" loses the
    // underscore and, since ".htm" is not kept as the ending, gets ".html" appended; "Café/x.html"
    // drops é and the slash, giving Cafx.html. A ".php" ending is kept only when something is kept
    // before it.
    const std::vector<Case> cases = {
        { "My Page", "MyPage.html" },
        { "index.php", "index.php" },
        { "a_b.htm", "ab.htm.html" },
        { "", "page1.html" },
        // Nothing kept before the extension: never a hidden file, which
        // servers refuse, but the page's default name.
        { "???", "page1.html" },
        { "\u05e9\u05dc\u05d5\u05dd", "page1.html" },                  // Hebrew
        { "\u3053\u3093\u306b\u3061\u306f", "page1.html" },            // Japanese
        { "\u0645\u0631\u062d\u0628\u0627.php", "page1.html" },        // Arabic, as PHP
        { ".htaccess", "page1.html" },
        { "\u05e9\u05dc\u05d5\u05dd 2", "2.html" },                   // a digit is kept
        { "taken.html", "page1.html" },  // another page's file name
        { "page3.html", "page1.html" },  // another page's default file name
        { "page4", "page1.html" },       // the group's, once ".html" is added
        { "page1.html", "page1.html" },  // the page's own default is fine
        { "Caf\u00e9/x.html", "Cafx.html" },
    };
    // The page being named is passed so that its own default name never counts as taken.
    for (const Case& c : cases)
        EXPECT_EQ(home->validatedFileNameForItem(QString::fromUtf8(c.proposed), page.get()), QString(c.result))
            << c.proposed;
    // Items that are not pages get the name unchanged.
    EXPECT_EQ(home->validatedFileNameForItem("a b", home.get()), QString("a b"));
}

// One album at the top and one page inside a group give three names, as the comment below traces.
TEST(XmlHomePageTest, PicturesInSiteListsEveryPageAndPagesInGroupsTwice)
{
    const auto home = XmlHomePage::create();
    const auto group = XmlGroup::create();
    home->addChild(XmlAlbum::create());
    home->addChild(group);
    group->addChild(XmlAlbum::create());
    // One name for the album, two for the group's page (through the group
    // and through the page itself).
    EXPECT_EQ(home->picturesInSite().size(), 3);
}

// A legacy cssStyleSheet is kept aside on load. It is neither a child nor written back.
TEST(XmlHomePageTest, LegacyTemplateIsKeptButNeverWritten)
{
    const auto home = readHome("<QZhomepage><cssStyleSheet name=\"Old\">"
                               "<cssPhotoAlbum name=\"Photo Album\"/><cssPhotoAlbum name=\"Group Nav\"/>"
                               "<cssPhotoAlbum name=\"Group Nav\"/></cssStyleSheet></QZhomepage>");
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->legacyStyleSheet(), nullptr);
    EXPECT_EQ(home->numberChildren(), 0);
    EXPECT_FALSE(home->createXml().contains("cssStyleSheet"));

    // Lists a sheet's children by name, in order, so that arrangement can be compared.
    const auto names = [](XmlBase& sheet) {
        QStringList list;
        for (const XmlBasePtr& child : sheet.children())
            list.append(child->name());
        return list;
    };
    // The album conversion yields a sheet named "Default Album" built from the old template's
    // elements.
    const auto album = XmlLegacyTheme::generateAlbumStyleFromLegacy1_0(*home);
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->name(), QString("Default Album"));
    // Loading puts a template's standard elements in their fixed places, so
    // "Photo Album" stands after the navigation boxes of the old template.
    EXPECT_EQ(names(*album), (QStringList { "Group Nav", "Photo Album" }));

    // The group conversion yields "Group Album" holding two "Photo Album" entries.
    const auto group = XmlLegacyTheme::generateGroupStyleFromLegacy1_0(*home);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name(), QString("Group Album"));
    EXPECT_EQ(names(*group), (QStringList { "Photo Album", "Photo Album" }));
    // The home page's own template is left as loading arranged it.
    EXPECT_EQ(names(*home->legacyStyleSheet()), (QStringList { "Group Nav", "Group Nav", "Photo Album" }));
}

// Without a legacy sheet both conversions return null rather than a default sheet.
TEST(XmlHomePageTest, WithoutALegacyTemplateTheConversionsAnswerNothing)
{
    const auto home = XmlHomePage::create();
    EXPECT_EQ(XmlLegacyTheme::generateAlbumStyleFromLegacy1_0(*home), nullptr);
    EXPECT_EQ(XmlLegacyTheme::generateGroupStyleFromLegacy1_0(*home), nullptr);
}

} // namespace
