// File names typed for the pages of a site made from the starter, in
// scripts without a letter the file-name rule keeps: each page is built under
// a name a web server serves (its default one, never a hidden ".html"), and
// the menu and the feed link it there.
#include "model/feed/XmlRSSItem.h"
#include "model/site/XmlAlbum.h"
#include "pipeline/SiteScripts.h"
#include "support/StarterSite.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

class PageFileNamesTest : public StarterSiteTest {
protected:
    PageFileNamesTest()
        : StarterSiteTest(QStringLiteral("Names.lqxl"))
    {
    }
};

} // namespace

TEST_F(PageFileNamesTest, ANameWithoutALetterTheRuleKeepsGivesThePageItsDefaultName)
{
    struct Typed {
        const char* language;
        QString name;
        // Empty for the page's default file name.
        QString stored;
    };
    const std::vector<Typed> typed {
        { "Hebrew", QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), QString() },
        { "Japanese", QStringLiteral("\u3053\u3093\u306b\u3061\u306f"), QString() },
        { "Arabic", QStringLiteral("\u0645\u0631\u062d\u0628\u0627"), QString() },
        { "English", QStringLiteral("My Page"), QStringLiteral("MyPage.html") },
    };
    XmlRSS& feed = publishFeed(QStringLiteral("News"), QStringLiteral("http://example.org/site"));
    QList<std::shared_ptr<XmlAlbum>> pages;
    for (const Typed& t : typed) {
        auto page = addPage(home(), 2, t.name);
        // As the site settings store what is typed into the File Name column.
        page->setFileName(home().validatedFileNameForItem(t.name, page.get()));
        const QString expected = t.stored.isEmpty() ? page->defaultFileName() : t.stored;
        EXPECT_EQ(page->fileName(), expected) << t.language;
        auto item = XmlRSSItem::create();
        item->setLink(page->pageUUID());
        item->setTitle(t.name);
        feed.addChild(item);
        pages.append(page);
    }
    lq::createProcessor(site());
    runQueue();

    const QMap<QString, QByteArray> files = generated();
    for (const QString& name : files.keys())
        EXPECT_FALSE(name.section(u'/', -1).startsWith(u'.')) << "a hidden file: " << name.toStdString();
    const QString rss = QString::fromUtf8(files.value(QStringLiteral("rss.xml")));
    const QString index = QString::fromUtf8(files.value(QStringLiteral("index.html")));
    for (int i = 0; i < int(typed.size()); ++i) {
        const QString name = pages[i]->fileName();
        EXPECT_TRUE(files.contains(name)) << typed[i].language << ": " << name.toStdString();
        EXPECT_TRUE(QString::fromUtf8(files.value(name)).contains(typed[i].name)) << typed[i].language;
        EXPECT_TRUE(rss.contains(QStringLiteral("<link>http://example.org/site/") + name + QStringLiteral("</link>")))
            << typed[i].language << ":\n" << rss.toStdString();
        EXPECT_TRUE(index.contains(QStringLiteral("href=\"") + name + u'"')) << typed[i].language;
    }
    EXPECT_FALSE(rss.contains(QStringLiteral("/.html"))) << rss.toStdString();
}
