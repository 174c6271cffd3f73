/*
 * Builds the generator-step tree for a whole site build and hands it to the site's document. The
 * tree's order is fixed: one style-sheet step for each theme style sheet that some non-external
 * album page uses, then one HTML step for each non-external album page, then the feed step. During
 * a running build, pages the ledger allows to be reused still get their step but are not written
 * ahead. The rest are handed to a PageMaker when PageMaker::worthIt agrees, and each of their
 * steps learns its index in it.
 */
#include "pipeline/SiteScripts.h"

#include "model/core/DocumentBase.h"
#include "model/core/SuppressedChanges.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "pipeline/XmlCSSProcessor.h"
#include "pipeline/BuildLedger.h"
#include "pipeline/PageMaker.h"
#include "pipeline/XmlHTMLProcessor.h"
#include "pipeline/XmlPhotoStep.h"
#include "pipeline/XmlProcessor.h"
#include "pipeline/XmlRSSProcessor.h"
#include "platform/ExceptionFrame.h"
#include "templates/XmlStyleSheet.h"

namespace lq {

void createProcessor(XmlSite& site, BuildLedger* ledger)
{
    lq::modelFrame(&site, "createProcessor", [&] {
        XmlHomePage* home = site.homepage();
        const XmlBaseList pages = home ? home->webItems() : XmlBaseList();
        DocumentBase* document = site.document();
        auto processor = XmlProcessor::create();
        processor->setRootDir(site.rootDir());
        {
            // The scope of this guard is the block that creates the steps; it ends before the
            // photo shares are worked out and before the processor is started.
            SuppressedChanges quiet(site);
            XmlTheme* theme = document ? document->theme() : nullptr;
            if (theme) {
                // A sheet gets a step as soon as one page uses its template number, and the break
                // keeps it to one. For example, three pages on template 2 still give a single step
                // for sheet 2.
                for (const XmlBasePtr& child : theme->children()) {
                    XmlStyleSheet* sheet = XmlStyleSheet::cast(child.get());
                    if (!sheet)
                        continue;
                    for (const XmlBasePtr& item : pages) {
                        XmlAlbum* page = XmlAlbum::cast(item.get());
                        if (!page || page->isExternalLink())
                            continue;
                        if (page->templateNum() == sheet->templateSeqNum()) {
                            processor->addChild(XmlCSSProcessor::createForSheet(sheet->UUID()));
                            break;
                        }
                    }
                }
            }
            // The steps of the pages to be written, and those pages.
            std::vector<std::shared_ptr<XmlHTMLProcessor>> steps;
            std::vector<PageMaker::Page> written;
            // This is non-null only while the ledger is building. Without it, no page is checked
            // for reuse and nothing is started ahead.
            BuildLedger* before = ledger && ledger->isBuilding() ? ledger : nullptr;
            for (const XmlBasePtr& item : pages) {
                XmlAlbum* page = XmlAlbum::cast(item.get());
                if (!page || page->isExternalLink())
                    continue;
                const std::shared_ptr<XmlStyleSheet> sheet = page->getTemplate();
                const auto step = XmlHTMLProcessor::createForAlbumWithTemplate(page->UUID(), sheet ? sheet->UUID() : QString());
                processor->addChild(step);
                // A reused page keeps its step in the processor, so the page order is kept. It is
                // only left out of `steps` and `written`, which keeps the two lists the same
                // length and order.
                if (before && before->mayReuse(site, step->album(), step->sheet()))
                    continue;
                steps.push_back(step);
                written.push_back({ step->album(), step->sheet() });
            }
            // Other cores may write the pages ahead of their steps.
            if (PageMaker::worthIt(written.size())) {
                // Step i gets index i, which points at written[i]. A reused page between two
                // written ones does not shift the indices.
                const auto maker = std::make_shared<PageMaker>(std::move(written));
                for (std::size_t i = 0; i < steps.size(); ++i)
                    steps[i]->setPageMaker(maker, i);
                // A build's pages are written while it waits for its first turn.
                if (before)
                    maker->startAhead(site);
            }
            // The feed step always comes after every HTML step.
            processor->addChild(XmlRSSProcessor::create());
        }
        // While the build waits for its first turn, what the steps of each
        // photo share of their inputs is worked out for them.
        if (BuildLedger* building = ledger && ledger->isBuilding() ? ledger : nullptr)
            for (const XmlBasePtr& item : pages)
                if (XmlAlbum* page = XmlAlbum::cast(item.get()); page && !page->isExternalLink())
                    XmlPhotoStep::workOutSharesAhead(building->outputs(), *page);
        // With no document the steps are built but nothing is queued.
        if (document)
            document->startProcessor(processor);
    });
}

} // namespace lq
