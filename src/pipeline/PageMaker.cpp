#include "pipeline/PageMaker.h"

#include "model/core/DocumentBase.h"
#include "model/core/ElementRegistry.h"
#include "model/core/XmlBase.h"
#include "model/feed/XmlRSS.h"
#include "model/site/XmlSite.h"
#include "pipeline/PageScripts.h"
#include "pipeline/SiteCopy.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "templates/XmlStyleSheet.h"
#include "theme/XmlTheme.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace lq {

namespace {

// -1: as many threads as the cores allow.
std::atomic<int> configuredThreads { -1 };
std::atomic<int> madeAheadInAll { 0 };
std::atomic<int> writtenAheadInAll { 0 };
std::atomic<int> threadsAtWork { 0 };

// Counts a thread of a maker off when it ends, however it ends.
struct AtWork {
    AtWork() = default;
    ~AtWork() { --threadsAtWork; }
    AtWork(const AtWork&) = delete;
    AtWork& operator=(const AtWork&) = delete;
};

// One thread writing ahead keeps up with the main thread, which writes
// every file and runs every other step of the queue: a second one seldom
// shortens a build, while each holds a copy of the whole site and lays out
// its own menus of every page (more memory, more work in all).
constexpr int mostThreads = 1;

// The elements of the tree, itself included.
std::size_t elementsIn(XmlBase* tree)
{
    std::size_t count = tree ? 1 : 0;
    if (tree)
        for (const XmlBasePtr& child : tree->children())
            count += elementsIn(child.get());
    return count;
}

// What each page file's step takes in of a page's text and the digest of its
// bytes are worked out on cores of their own once the page is written (they
// need no copy of the site, and took a thread writing ahead almost as long
// as writing the page): these many at once.
constexpr int readers = 2;

// The pages a maker started ahead of its build's first turn may write
// before the main thread comes to any: what a build of few changed pages
// writes whole while it waits.
constexpr std::size_t heldBeforeTheMainThread = 12;

QString feedText(DocumentBase* document)
{
    XmlRSS* feed = document ? document->rss() : nullptr;
    return feed ? feed->createXml() : QString();
}

} // namespace

struct PageMaker::Shared {
    enum class Slot { Open, Claimed, Made, Failed, Taken };

    std::vector<Page> pages;
    // Each template with the index of the last page that uses it, in that order.
    std::vector<std::pair<std::size_t, QString>> lastUses;
    std::vector<Slot> slots;
    std::vector<PageScript> made;
    std::mutex mutex;
    std::condition_variable changed;
    // The first page no thread has claimed yet, and the first page the main
    // thread has not come to yet: threads stay within `ahead` pages of it.
    std::size_t next = 0;
    std::size_t reached = 0;
    std::size_t ahead = 0;
    // Until the main thread comes to its first page (a build waiting for its
    // first turn), the threads may hold more.
    bool mainBegun = false;
    std::size_t window() const { return mainBegun ? ahead : std::max(ahead, heldBeforeTheMainThread); }
    bool stopping = false;
    // What the threads copy the site from, dropped once every one has its copy.
    SiteCopy::Snapshot snapshot;
    int copying = 0;
    std::vector<std::thread> threads;
    // Where the pages written ahead are read ahead (readPageFilesAhead).
    QThreadPool reading;

    void work();
    // Reads the page written ahead at the index on a core of `reading`; the
    // page stays claimed until it is ready for the main thread.
    void readAhead(std::size_t index, PageScript page);
    void releaseTemplatesDoneBy(std::size_t index, std::size_t& released);
};

// A template the thread will not lay out again in this build lets its laid-out
// state go (its menus keep an item for every page of the site).
void PageMaker::Shared::releaseTemplatesDoneBy(std::size_t index, std::size_t& released)
{
    for (; released < lastUses.size() && lastUses[released].first <= index; ++released) {
        try {
            if (const XmlBasePtr sheet = XmlBase::UUID(lastUses[released].second))
                if (XmlStyleSheet* style = XmlStyleSheet::cast(sheet.get()))
                    style->cleanup();
        } catch (...) {
            // What it keeps is only memory: the pages to come do not use it.
        }
    }
}

void PageMaker::Shared::work()
{
    const AtWork counted;
    // The copy lives in this thread's own registry, with no hooks into the
    // interface, and whatever writing a page would log stays here.
    Services none;
    ThreadServicesScope noServices(none);
    ElementRegistry::ThreadScope registry;
    bool logged = false;
    ThreadLogSink quiet([&logged](const QString&) { logged = true; });
    try {
        std::unique_ptr<SiteCopy> copy = SiteCopy::make(snapshot);
        {
            std::lock_guard lock(mutex);
            if (--copying == 0)
                snapshot = SiteCopy::Snapshot();
        }
        if (!copy || logged) {
            // Nothing can be written ahead: every page is left to the main thread.
            std::lock_guard lock(mutex);
            stopping = true;
            changed.notify_all();
            return;
        }
        std::size_t released = 0;
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || next >= pages.size() || next < reached + window(); });
                while (next < pages.size() && slots[next] != Slot::Open)
                    ++next;
                if (stopping || next >= pages.size())
                    break;
                if (next >= reached + window())
                    continue;
                index = next++;
                slots[index] = Slot::Claimed;
            }
            copy->clearDisturbed();
            logged = false;
            const quint64 drawn = ElementRegistry::uuidsDrawnOnThisThread();
            const std::size_t themeElements = elementsIn(copy->theme());
            PageScript page;
            bool written = false;
            try {
                page = writeHTMLScript(*copy->site(), pages[index].page, pages[index].sheet);
                // A page that asked the document for more than answers, logged
                // anything, named an element the main thread does not know or
                // added to the theme (a font record its text asks for) is
                // written there instead, so that the document gains what
                // writing it adds.
                written = !copy->disturbed() && !logged && ElementRegistry::uuidsDrawnOnThisThread() == drawn
                    && elementsIn(copy->theme()) == themeElements;
            } catch (...) {
                written = false;
            }
            if (written) {
                readAhead(index, std::move(page));
            } else {
                std::lock_guard lock(mutex);
                slots[index] = Slot::Failed;
                changed.notify_all();
            }
            releaseTemplatesDoneBy(index, released);
        }
        // The copy goes while the registry it lives in is still there.
        copy.reset();
    } catch (...) {
        std::lock_guard lock(mutex);
        stopping = true;
        changed.notify_all();
    }
}

void PageMaker::Shared::readAhead(std::size_t index, PageScript page)
{
    const auto finish = [this, index](PageScript* ready) {
        std::lock_guard lock(mutex);
        if (ready) {
            made[index] = std::move(*ready);
            ++writtenAheadInAll;
        }
        slots[index] = ready ? Slot::Made : Slot::Failed;
        changed.notify_all();
    };
    const auto read = [finish](PageScript& ready) {
        try {
            // What the page's steps take in is worked out here, not when
            // the main thread queues them.
            readPageFilesAhead(ready);
            // Kept until the main thread comes to it: no more room than it needs.
            ready.script.squeeze();
            for (XmlStyleSheet::PageFile& file : ready.files)
                file.html.squeeze();
        } catch (...) {
            finish(nullptr);
            return;
        }
        finish(&ready);
    };
    try {
        reading.start([read, page = std::move(page)]() mutable { read(page); });
    } catch (...) {
        // No core to read it on: the main thread writes the page.
        finish(nullptr);
    }
}

PageMaker::PageMaker(std::vector<Page> pages)
    : _shared(std::make_shared<Shared>())
{
    _shared->reading.setMaxThreadCount(readers);
    _shared->slots.assign(pages.size(), Shared::Slot::Open);
    _shared->made.resize(pages.size());
    _shared->pages = std::move(pages);
    std::map<QString, std::size_t> last;
    for (std::size_t i = 0; i < _shared->pages.size(); ++i)
        last[_shared->pages[i].sheet] = i;
    for (const auto& [sheet, index] : last)
        _shared->lastUses.emplace_back(index, sheet);
    std::sort(_shared->lastUses.begin(), _shared->lastUses.end());
}

PageMaker::~PageMaker()
{
    stop();
}

int PageMaker::threads()
{
    const int configured = configuredThreads.load();
    if (configured >= 0)
        return configured;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, mostThreads);
}

void PageMaker::setThreads(int count)
{
    configuredThreads = count;
}

bool PageMaker::worthIt(std::size_t pages)
{
    const int count = threads();
    return count > 0 && pages >= static_cast<std::size_t>(2 * count + 2);
}

int PageMaker::pagesMadeAheadInAll()
{
    return madeAheadInAll.load();
}

int PageMaker::pagesWrittenAheadInAll()
{
    return writtenAheadInAll.load();
}

int PageMaker::threadsAtWorkInAll()
{
    return threadsAtWork.load();
}

bool PageMaker::stillTheSame(XmlSite& site) const
{
    DocumentBase* document = site.document();
    if (!document || &site != _site || document->site() != _site || static_cast<const void*>(document->theme()) != _theme)
        return false;
    const std::optional<quint64> seen = document->changesSeen();
    return seen && *seen == _changesSeen && site.treeRevision() == _treeRevision && document->testMode() == _testMode && document->globalIndex() == _globalIndex
        && feedText(document) == _feed;
}

void PageMaker::start(XmlSite& site, std::size_t first)
{
    _started = true;
    DocumentBase* document = site.document();
    const std::optional<quint64> seen = document ? document->changesSeen() : std::nullopt;
    if (!seen) {
        _abandoned = true;
        return;
    }
    _site = &site;
    _theme = document->theme();
    _changesSeen = *seen;
    _treeRevision = site.treeRevision();
    _feed = feedText(document);
    _testMode = document->testMode();
    _globalIndex = document->globalIndex();
    _shared->snapshot = SiteCopy::take(*document);
    // Drawing the UUIDs for the snapshot is no change of the document.
    if (const std::optional<quint64> after = document->changesSeen())
        _changesSeen = *after;
    _treeRevision = site.treeRevision();
    const int count = threads();
    // Each page held for the main thread is a whole page's text (a menu of
    // every page makes it large): one page ahead per thread and per reader,
    // and one being made, keep the main thread supplied.
    _shared->ahead = static_cast<std::size_t>(count + readers + 1);
    _shared->next = first;
    _shared->reached = first;
    // Begun at a page the main thread writes itself, or ahead of them all.
    _shared->mainBegun = first > 0;
    _shared->copying = count;
    for (int t = 0; t < count; ++t) {
        ++threadsAtWork;
        try {
            _shared->threads.emplace_back([shared = _shared] { shared->work(); });
        } catch (...) {
            --threadsAtWork;
            throw;
        }
    }
}

void PageMaker::stop()
{
    {
        std::lock_guard lock(_shared->mutex);
        _shared->stopping = true;
        _shared->changed.notify_all();
    }
    for (std::thread& thread : _shared->threads)
        thread.join();
    _shared->threads.clear();
    _shared->reading.waitForDone();
}

void PageMaker::startAhead(XmlSite& site)
{
    if (!_started)
        start(site, 0);
}

bool PageMaker::takeMadeAhead(XmlSite& site, std::size_t index, const QString& page, const QString& sheet, PageScript& made)
{
    if (_abandoned || index >= _shared->pages.size() || _shared->pages[index].page != page || _shared->pages[index].sheet != sheet)
        return false;
    if (!_started) {
        // The copy is taken as the first page is written: this one is the
        // main thread's, the threads begin with the next.
        start(site, index + 1);
        return false;
    }
    if (!stillTheSame(site)) {
        _abandoned = true;
        stop();
        return false;
    }
    {
        std::unique_lock lock(_shared->mutex);
        _shared->reached = std::max(_shared->reached, index + 1);
        _shared->mainBegun = true;
        _shared->changed.notify_all();
        if (_shared->slots[index] == Shared::Slot::Open) {
            _shared->slots[index] = Shared::Slot::Taken;
            return false;
        }
        _shared->changed.wait(lock, [&] { return _shared->slots[index] != Shared::Slot::Claimed; });
        const bool written = _shared->slots[index] == Shared::Slot::Made;
        _shared->slots[index] = Shared::Slot::Taken;
        if (!written)
            return false;
        made = std::move(_shared->made[index]);
        _shared->made[index] = PageScript();
    }
    ++_madeAhead;
    ++madeAheadInAll;
    return true;
}

void PageMaker::notePageMadeHere(XmlSite& site, std::size_t index)
{
    if (!_started || _abandoned)
        return;
    // Writing a page changes the model's own state (held back from the
    // document's count); that is no change the copies miss.
    DocumentBase* document = site.document();
    if (const std::optional<quint64> seen = document ? document->changesSeen() : std::nullopt)
        _changesSeen = *seen;
    _treeRevision = site.treeRevision();
    std::lock_guard lock(_shared->mutex);
    _shared->reached = std::max(_shared->reached, index + 1);
    _shared->mainBegun = true;
    _shared->changed.notify_all();
}

} // namespace lq
