/*
 * Builds and runs the steps of a photo import. The factories make one step per file and a script
 * holding them, and tallyTogether ties the script's import steps to one shared Tally and one
 * PhotoImportAhead. Each step waits in readyToRun for its file to be made ready, then has the
 * album page import it. Refused files go into the shared tally through leaveOut, and the step
 * marked last hands the sorted refusals to the document in tellTally. The queue helpers find
 * import scripts, or drop them, stop their work ahead and return each tally.
 */
#include "pipeline/XmlImportPhoto.h"

#include "pipeline/BuildSteps.h"
#include "pipeline/PhotoImportAhead.h"
#include "pipeline/ProcessorQueue.h"
#include "pipeline/XmlProcessor.h"
#include "model/site/XmlAlbum.h"
#include "model/core/DocumentBase.h"
#include "model/site/XmlPhoto.h"
#include "platform/ExceptionFrame.h"
#include "platform/Services.h"

#include <algorithm>

XmlImportPhoto::XmlImportPhoto(Key key)
    : XmlRun(key)
{
}

std::shared_ptr<XmlImportPhoto> XmlImportPhoto::create()
{
    return make<XmlImportPhoto>();
}

std::shared_ptr<XmlImportPhoto> XmlImportPhoto::createForFileAlbumIndex(const QString& filename, const QString& album, int index)
{
    return lq::classFrame("XmlImportPhoto +createForFile:album:index:", [&] {
        std::shared_ptr<XmlImportPhoto> step = create();
        step->_filename = filename;
        step->_album = album;
        step->_index = index;
        if (const auto& lookup = lq::services().captionLookup)
            step->setCaption(lookup(filename));
        return step;
    });
}

std::shared_ptr<XmlProcessor> XmlImportPhoto::createProcessorForFilesAlbumIndex(const QStringList& filenames, const QString& album, int index)
{
    return lq::classFrame("XmlImportPhoto +createProcessorForFiles:album:index:", [&] {
        std::shared_ptr<XmlProcessor> processor = XmlProcessor::create();
        processor->setStatusMessage(QStringLiteral("Importing Photos..."));
        // Each step inserts before the photo at the index, so the last file
        // goes first; at the end (-1) each step appends, so the first goes first.
        if (index == -1) {
            for (const QString& file : filenames)
                processor->addChild(createForFileAlbumIndex(file, album, index));
        } else {
            for (auto file = filenames.crbegin(); file != filenames.crend(); ++file)
                processor->addChild(createForFileAlbumIndex(*file, album, index));
        }
        // This must come after every child is added, because tallyTogether walks the children
        // once; a step added later would share neither the tally nor the work ahead.
        tallyTogether(*processor);
        return processor;
    });
}

void XmlImportPhoto::tallyTogether(XmlProcessor& processor)
{
    const auto tally = std::make_shared<Tally>();
    XmlImportPhoto* last = nullptr;
    QStringList files;
    for (const XmlBasePtr& child : processor.children()) {
        if (XmlImportPhoto* step = cast(child.get())) {
            step->_tally = tally;
            step->_tellsTally = false;
            // Positions count only import children, in child order, so they match the indexes of
            // the files list: three steps get 0, 1 and 2, and given ends at 3.
            step->_aheadPosition = static_cast<int>(files.size());
            files.append(step->_filename);
            ++tally->given;
            last = step;
        }
    }
    // With no import child, last stays null and no step tells; the ahead object is still made,
    // over an empty list.
    if (last)
        last->_tellsTally = true;
    // The ahead object needs the complete file list, so it is made after the first loop and handed
    // out in a second one.
    const auto ahead = std::make_shared<PhotoImportAhead>(files);
    for (const XmlBasePtr& child : processor.children())
        if (XmlImportPhoto* step = cast(child.get()))
            step->_ahead = ahead;
}

bool XmlImportPhoto::readyToRun(const Wake& wake)
{
    // A step whose page is gone runs at once, and tells so.
    if (!_ahead || !lq::registered<XmlAlbum>(_album))
        return true;
    // Otherwise readiness depends on the shared ahead object for this step's position, which is
    // also given the wake.
    return _ahead->whenMade(_aheadPosition, wake);
}

bool XmlImportPhoto::run()
{
    bool pageThere = false;
    // Any exception still records the file as refused and lets the last step tell the tally before
    // it is rethrown, so the document hears of earlier refusals too.
    try {
        pageThere = importFile();
    } catch (...) {
        leaveOut({ lq::PictureFault::NotStored, QStringLiteral("it could not be imported (the log tells why)") });
        tellTally();
        throw;
    }
    tellTally();
    return pageThere;
}

bool XmlImportPhoto::importFile()
{
    return lq::modelFrame(this, "run", [&] {
        XmlAlbum* page = lq::registered<XmlAlbum>(_album);
        if (!page) {
            // The step's position is passed so the ahead work need not keep it, and the step still
            // counts as ran.
            if (_ahead)
                _ahead->pass(_aheadPosition);
            if (_tally)
                ++_tally->ran;
            leaveOut({ lq::PictureFault::NotStored, QStringLiteral("its album page was deleted before it could come in") });
            return false;
        }
        // Never waits: what is not made ready yet, the step makes itself.
        const std::optional<PreparedPhoto> prepared = _ahead ? _ahead->take(_aheadPosition) : std::nullopt;
        // This counts as ran whether or not the import then succeeds.
        if (_tally)
            ++_tally->ran;
        lq::PictureRefusal refusal;
        // An empty refusal from the page gets a generic NotStored reason. The step answers true
        // even when refused, because the page is still there.
        if (!page->importPhotoIndexCaption(_filename, _index, _caption, &refusal, prepared ? &*prepared : nullptr))
            leaveOut(refusal ? refusal : lq::PictureRefusal { lq::PictureFault::NotStored, QStringLiteral("it could not be imported") });
        else if (_tally)
            ++_tally->imported;
        return true;
    });
}

void XmlImportPhoto::leaveOut(const lq::PictureRefusal& refusal)
{
    if (_document)
        _document->addActivityString(QStringLiteral("Not imported: ") + _filename + QStringLiteral(": ")
            + lq::pictureFaultName(refusal.fault) + QStringLiteral(", ") + refusal.reason);
    if (_tally)
        _tally->refused.append({ _filename, refusal });
}

void XmlImportPhoto::tellTally()
{
    // Only the last step tells, only when something was refused, and the list is cleared
    // afterwards so it is told once.
    if (!_tellsTally || !_tally || _tally->refused.isEmpty() || !_document)
        return;
    _document->picturesNotImported(byName(_tally->refused), _tally->given);
    _tally->refused.clear();
}

QList<lq::RefusedPicture> XmlImportPhoto::byName(QList<lq::RefusedPicture> refused)
{
    // In the order of their names, whatever order the steps ran in.
    std::stable_sort(refused.begin(), refused.end(), [](const lq::RefusedPicture& a, const lq::RefusedPicture& b) {
        // The list is taken by value and a sorted copy is returned. Names are compared
        // case-insensitively, so "b.jpg" and "A.jpg" sort as "A.jpg", "b.jpg", and the stable sort
        // keeps equal names in the order they ran.
        return QString::compare(a.path, b.path, Qt::CaseInsensitive) < 0;
    });
    return refused;
}

bool XmlImportPhoto::isImport(const XmlProcessor& script)
{
    const XmlBasePtr first = script.firstChild();
    // Only the first child is checked to decide whether a script is an import.
    return first && cast(first.get());
}

bool XmlImportPhoto::importsUnderWay(const ProcessorQueue& queue)
{
    const QList<std::shared_ptr<XmlProcessor>>& scripts = queue.processors();
    return std::any_of(scripts.cbegin(), scripts.cend(), [](const std::shared_ptr<XmlProcessor>& script) { return isImport(*script); });
}

QList<XmlImportPhoto::Tally> XmlImportPhoto::stopImports(ProcessorQueue& queue)
{
    QList<Tally> stopped;
    // dropProcessors removes the matching scripts from the queue and returns them.
    for (const std::shared_ptr<XmlProcessor>& script : queue.dropProcessors([](const XmlProcessor& each) { return isImport(each); })) {
        XmlImportPhoto* step = cast(script->firstChild().get());
        if (!step)
            continue;
        // What the cores are making for it stops with it.
        if (step->_ahead)
            step->_ahead->stop();
        if (!step->_tally)
            continue;
        // The copy is taken before the shared refusals are cleared, so the returned tally keeps
        // them while a later tellTally would find nothing to tell.
        Tally done = *step->_tally;
        done.refused = byName(done.refused);
        // Told here, since its last step never runs.
        step->_tally->refused.clear();
        stopped.append(done);
    }
    return stopped;
}
