/*
 * Tracks each page's script across builds. `_kept` holds this session's scripts by page, and
 * `_next` gathers the running build's scripts between begin and finish or abandon. noteWritten
 * records a new script without its page-file text and returns the shared notes that the page-file
 * steps fill in. noteReused carries a kept script forward. finish settles the notes, replaces
 * `_kept` and, when asked, hands storing to a one-thread pool. The expected order is begin, then
 * any noteWritten and noteReused, then finish or abandon.
 */
#include "pipeline/WrittenPages.h"

#include "pipeline/BuildRecordSeal.h"
#include "pipeline/BuildSteps.h"
#include "model/site/XmlAlbum.h"
#include "theme/XmlTheme.h"

#include <utility>

WrittenPages::WrittenPages()
{
    // With one thread, storing jobs run one at a time in the order they were started.
    _storing.setMaxThreadCount(1);
}

WrittenPages::~WrittenPages()
{
    // The object does not go while a storing job is still sealing or writing.
    _storing.waitForDone();
}

void WrittenPages::begin(std::shared_ptr<lq::ConfinedFolder> site, std::shared_ptr<const BuildRecordSeal> seal)
{
    // The scripts the last build kept are all where it stored them.
    _storing.waitForDone();
    // Another site folder holds other stored scripts.
    if (site != _site)
        _stored.reset();
    _site = std::move(site);
    _seal = std::move(seal);
    _building = true;
    _next.clear();
    _reused = 0;
    _written.clear();
}

void WrittenPages::abandon()
{
    _building = false;
    _next.clear();
}

void WrittenPages::finish(bool keep, XmlTheme* theme, const std::function<QByteArray(const QString&)>& treeNow)
{
    if (!_building)
        return;
    _building = false;
    QHash<QString, Written> kept;
    // Only the pages this build touched are looked at. A script that was neither reused nor
    // settles falls back to the page's earlier kept script, if there is one.
    for (auto it = _next.begin(); it != _next.end(); ++it) {
        // A script is what its inputs give only when nothing it is written
        // from but the page's own changed while the build ran.
        if (keep && (it->reused || it->settle()))
            kept.insert(it.key(), std::move(*it));
        else if (const auto last = _kept.constFind(it.key()); last != _kept.cend())
            kept.insert(it.key(), *last);
    }
    _kept = std::move(kept);
    _next.clear();
    if (keep)
        store(theme, treeNow);
}

const WrittenPages::Written* WrittenPages::kept(const QString& page) const
{
    const auto found = _kept.constFind(page);
    // The pointer stays valid only until `_kept` changes, for example at the next finish or keep.
    return found == _kept.cend() ? nullptr : &*found;
}

void WrittenPages::keep(const QString& page, Written written)
{
    _kept.insert(page, std::move(written));
}

void WrittenPages::noteReused(const QString& page)
{
    const auto found = _kept.constFind(page);
    // The call does nothing outside a build or when nothing is kept for the page.
    if (!_building || found == _kept.cend())
        return;
    Written reused = *found;
    reused.reused = true;
    _next.insert(page, std::move(reused));
    ++_reused;
}

bool WrittenPages::Written::settle()
{
    // Every page file needs its note. An empty note means that file's step never noted what it
    // made the file from, so the script is not kept.
    if (notes.size() != script.files.size())
        return false;
    script.filesMadeFrom.clear();
    for (const std::shared_ptr<QByteArray>& note : notes) {
        if (note->isEmpty())
            return false;
        script.filesMadeFrom.push_back(*note);
    }
    notes.clear();
    return true;
}

lq::PageFileNotes WrittenPages::noteWritten(const QString& page, Written written)
{
    // The page counts as written even when its script is not kept.
    _written.append(page);
    // The empty result gives the steps nowhere to note, so the script goes no further.
    if (!_building || written.inputs.isEmpty() || written.script.script.isEmpty())
        return {};
    written.script.script.squeeze();
    written.script.filesReadAhead = false;
    written.script.fileDigests.clear();
    written.script.filesMadeFrom.clear();
    written.notes.clear();
    written.reused = false;
    // The page files' text is dropped, and each file gets its own note. The returned list shares
    // the same QByteArrays, so whatever the steps write into them is what settle reads at finish.
    for (XmlStyleSheet::PageFile& file : written.script.files) {
        file.html = QString();
        written.notes.push_back(std::make_shared<QByteArray>());
    }
    const lq::PageFileNotes notes = written.notes;
    _next.insert(page, std::move(written));
    return notes;
}
