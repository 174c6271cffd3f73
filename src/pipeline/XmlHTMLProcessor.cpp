#include "pipeline/XmlHTMLProcessor.h"

#include "model/core/DocumentBase.h"
#include "model/core/SuppressedChanges.h"
#include "pipeline/BuildLedger.h"
#include "pipeline/PageMaker.h"
#include "pipeline/PageScripts.h"
#include "platform/ExceptionFrame.h"
#include "templates/XmlStyleSheet.h"

XmlHTMLProcessor::XmlHTMLProcessor(Key key)
    : XmlRun(key)
{
}

std::shared_ptr<XmlHTMLProcessor> XmlHTMLProcessor::createForAlbumWithTemplate(const QString& pageUUID, const QString& sheetUUID)
{
    auto step = make<XmlHTMLProcessor>();
    step->_album = pageUUID;
    step->_sheet = sheetUUID;
    return step;
}

bool XmlHTMLProcessor::run()
{
    return lq::modelFrame(this, "run", [&] {
        XmlSite* site = _document ? _document->site() : nullptr;
        if (!site)
            return false;
        // A page whose inputs did not change since an earlier build wrote it
        // gets the script written then.
        BuildLedger* ledger = buildLedger();
        const bool known = ledger && ledger->knowsPage(_album);
        const QByteArray inputs = ledger ? ledger->pageInputs(*site, _album, _sheet, known) : QByteArray();
        if (ledger) {
            if (const std::optional<lq::PageScript> before = ledger->reusableScript(*site, _album, inputs)) {
                lq::queueHTMLScript(*site, *before);
                return false;
            }
        }
        lq::PageScript page;
        const bool madeAhead = _maker && _maker->takeMadeAhead(*site, _index, _album, _sheet, page);
        // A page written here may add to the theme (written ahead, it adds nothing).
        const std::optional<std::size_t> themeBefore = ledger && !madeAhead ? std::optional(ledger->themeElements(*site)) : std::nullopt;
        if (!madeAhead) {
            // Writing the page lays its template out for it. A template that
            // other pages share was laid out for the page the layout canvas
            // shows, which gets its layout back before the window turns
            // again: once at the end of the slice, for all the pages the
            // slice wrote. (A page written ahead is laid out in a copy of the
            // site, which no canvas shows.)
            XmlStyleSheet* sheet = XmlStyleSheet::cast(XmlBase::UUID(_sheet).get());
            const XmlBasePtr shown = sheet ? sheet->laidOutPage() : nullptr;
            const XmlStyleSheet::View shownView = sheet ? sheet->view() : XmlStyleSheet::View::Page;
            page = lq::writeHTMLScript(*site, _album, _sheet);
            if (shown && shown->UUID() != _album) {
                atSliceEnd(QStringLiteral("layout of ") + _sheet,
                    [document = _document, sheetUUID = _sheet, shownPage = std::weak_ptr<XmlBase>(shown), shownView] {
                        XmlStyleSheet* laidOut = XmlStyleSheet::cast(XmlBase::UUID(sheetUUID).get());
                        const XmlBasePtr page = shownPage.lock();
                        if (!laidOut || !page)
                            return;
                        SuppressedChanges quiet(document);
                        laidOut->setPageView(page.get(), shownView);
                        laidOut->relayoutFlags(page.get(), 0);
                    });
            }
        }
        const lq::PageFileNotes notes = ledger ? ledger->noteWritten(*site, _album, inputs, page, themeBefore) : lq::PageFileNotes();
        lq::queueHTMLScript(*site, page, notes);
        if (_maker && !madeAhead)
            _maker->notePageMadeHere(*site, _index);
        return false;
    });
}
