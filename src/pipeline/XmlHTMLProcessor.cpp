#include "pipeline/XmlHTMLProcessor.h"

#include "model/core/DocumentBase.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/PageMaker.h"
#include "pipeline/PageScripts.h"
#include "platform/ExceptionFrame.h"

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
        // A page whose inputs did not change since a build of this session
        // wrote it gets the script written then.
        WrittenPages* pages = _outputs && _outputs->isBuilding() ? &_outputs->pages() : nullptr;
        const bool known = pages && pages->knows(_album);
        const QByteArray inputs = pages ? pages->inputs(*site, _album, _sheet, known) : QByteArray();
        if (known) {
            if (const std::optional<lq::PageScript> before = pages->writtenBefore(_album, inputs, *_outputs)) {
                lq::queueHTMLScript(*site, *before);
                return false;
            }
        }
        lq::PageScript page;
        const bool madeAhead = _maker && _maker->takeMadeAhead(*site, _index, _album, _sheet, page);
        if (!madeAhead)
            page = lq::writeHTMLScript(*site, _album, _sheet);
        const lq::PageFileNotes notes = pages ? pages->noteWritten(_album, inputs, page) : lq::PageFileNotes();
        lq::queueHTMLScript(*site, page, notes);
        if (_maker && !madeAhead)
            _maker->notePageMadeHere(*site, _index);
        return false;
    });
}
