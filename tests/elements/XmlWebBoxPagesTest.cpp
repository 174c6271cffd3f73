// The masthead and the page titles of a site made from the starter, long
// enough to wrap: every line is its own element, only the first carries the
// id the page's font check measures, and every page the build writes stays
// valid HTML 4.01 Transitional.
#include "model/site/XmlAlbum.h"
#include "model/site/XmlMasthead.h"
#include "pipeline/SiteScripts.h"
#include "support/HtmlValidator.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

class WrappedBoxesTest : public StarterSiteTest {
protected:
    WrappedBoxesTest()
        : StarterSiteTest(QStringLiteral("Wrapped.lqxl"))
    {
    }
};

} // namespace

TEST_F(WrappedBoxesTest, OnlyTheFirstLineOfAMastheadOrTitleCarriesItsIdAndEveryPageIsValid)
{
    if (!htmlValidatorAvailable())
        GTEST_SKIP() << "onsgmls and the W3C DTDs (opensp, w3c-sgml-lib) are not installed";
    const QString words = QStringLiteral("Notes from the harbour, the hills behind it and the long road home again");
    home().masthead()->setContent(words + QStringLiteral(", ") + words);
    QList<std::shared_ptr<XmlAlbum>> pages;
    for (const XmlBasePtr& item : home().webItems()) {
        if (auto page = std::dynamic_pointer_cast<XmlAlbum>(item)) {
            page->setContent(page->name() + QStringLiteral(": ") + words + QStringLiteral(", ") + words);
            pages.append(page);
        }
    }
    ASSERT_GE(pages.size(), 3);

    // As paragraphs, then as links.
    struct Form {
        const char* link;
        QString first;
        QString later;
    };
    for (const Form& form : { Form { "", QStringLiteral("<p id =\"mh\" class=\"mh\" style="), QStringLiteral("<p class=\"mh\" style=") },
                              Form { "index.html", QStringLiteral("<a id =\"mh\" class=\"mh\" href=\"index.html\" style="),
                                     QStringLiteral("<a class=\"mh\" href=\"index.html\" style=") } }) {
        home().masthead()->setLinkTo(QString::fromLatin1(form.link));
        lq::createProcessor(site());
        runQueue();
        for (const auto& page : pages) {
            const QString name = page->fileName();
            const QString html = QString::fromUtf8(readAll(homepage(name)));
            const QString where = name + QStringLiteral(" with the link \"") + QString::fromLatin1(form.link) + u'"';
            // Both wrap: one element per line, the id on the first alone.
            EXPECT_EQ(html.count(form.first), 1) << where.toStdString();
            EXPECT_GE(html.count(form.later), 1) << where.toStdString();
            EXPECT_EQ(html.count(QStringLiteral("<p id=\"pt\" class=\"pt\" style=")), 1) << where.toStdString();
            EXPECT_GE(html.count(QStringLiteral("<p class=\"pt\" style=")), 1) << where.toStdString();
            EXPECT_LT(html.indexOf(form.first), html.indexOf(form.later)) << where.toStdString();
            // What the font check measures is there.
            EXPECT_TRUE(html.contains(QStringLiteral("fc.addfs(\"mh\", "))) << where.toStdString();
            EXPECT_TRUE(html.contains(QStringLiteral("fc.addfs(\"pt\", "))) << where.toStdString();
        }
        for (const QString& name : generated().keys()) {
            if (!name.endsWith(QStringLiteral(".html")))
                continue;
            const QString errors = validationErrors(homepage(name));
            EXPECT_TRUE(errors.isEmpty()) << name.toStdString() << " with the link \"" << form.link << "\":\n"
                                          << errors.toStdString();
        }
    }
}
