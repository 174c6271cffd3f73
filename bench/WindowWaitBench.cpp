// How long the program's own window keeps a person waiting: the document
// window, made and driven as a person drives it, on a virtual X display
// (Xvfb), while a heartbeat on its event loop notes every time the loop did
// not turn for more than a few milliseconds.
//
// Two sites are made from the shipped starter, each in the window:
// - one with an album page of N photos (500 unless --photos says): real
//   camera-size JPEG files (4000 x 3000, noise over gradients so that they
//   compress as photos do, about 3.2 to 3.5 MB each; made once and kept in
//   --pictures, beside the program by default) chosen with the album
//   editor's "Add Photos…" in the Content tab (its first answer, within
//   0.1 s, its longest slice and its peak memory); then the Layout tab (which
//   resizes every thumbnail to the album's shape), a wheel step there, the
//   Preview tab, a wheel step there, Save (Ctrl+S's command) from the
//   Preview, the Layout and the Content tab; then the window is closed,
//   the site opened again in a new window (as in a new run of the
//   program) and exported to a folder from its Send tab;
// - one of 2,000 text pages (--pages) of three paragraphs each, each with
//   the menu of them all, exported to a folder (its build's longest slice
//   timed); the paints of the window's progress bar are
//   counted meanwhile (goal: at most 100 a second), and the same export of
//   the same site without a window (the document, its uploader and its
//   build, as the window's Export drives them) is timed first, as the goal
//   of the export in the window; and the same site saved, opened again in a
//   window and saved there with Save's command: unedited (the first save
//   since it was opened, then again) and edited (a page renamed, first and
//   again). The album site is saved edited too (a photo's text changed,
//   first and again).
//
// For each action the longest time the event loop did not turn is printed
// beside its goal (a Save's figure is the longest the window's thread was
// held from the press until the save, with whatever it left for later,
// was over): an action's own wait (outside the processor queue's time
// slices) at most 0.1 s, a slice of the queue's work with the window's
// refresh after it at most 0.6 s. A wait counts as a slice's when the queue
// read its clock during it. The export's start is timed from the press of
// Export to the first turn of the event loop after it; the export's end is
// the wait from the build's last step to the end of the publication (its
// listing, copy and record).
//
//     lumenquill_bench_window [--photos n] [--pages n] [--pictures folder] [--only album|pages|saves]
//                             [--command text]
//
// --command runs only the save commands whose name holds the text (e.g.
// "replacing"), from each tab: a profile then shows those alone.
//
// The saves (--only saves) are also every save command (Save, Save with
// Comment, a theme's autosave, Save As, Archive, a theme's import adding its
// templates, closing the window then Save, a theme's import replacing the
// site's theme) of the site of text pages with three paragraphs a
// page, each after a page was renamed, from the Content, the Layout and the
// Preview tab, each beside its goal: the longest the window's thread was held
// from the command until the save was written, at most 50 ms. The album's
// first Layout tab is timed from the press to the canvas drawn (goal 0.1 s),
// its thumbnails made on other cores meanwhile.
//
// Without a display of its own it runs itself again under xvfb-run. With
// LQ_BENCH_WAITS=1 it tells on stderr every wait over 80 ms (with
// LQ_BENCH_WAITS=n for n > 1, over n ms) with its start and end on
// CLOCK_MONOTONIC, the clock of `perf record -k CLOCK_MONOTONIC`,
// so that `perf report --time start,end` shows what the window did then,
// and how much of it the window's thread ran.

#include "BenchSupport.h"

#include "application/MyApplication.h"
#include "document/DocumentElements.h"
#include "document/DocumentSiteBuilder.h"
#include "document/MyDocument.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "model/site/XmlContent.h"
#include "pipeline/ProcessorQueue.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "publish/PublishObserver.h"
#include "publish/PublishRequest.h"
#include "publish/Publisher.h"
#include "publish/SendController.h"
#include "publish/XmlLocation.h"
#include "templates/XmlStyleSheet.h"
#include "theme/XmlTheme.h"
#include "ui/app/DocumentCommands.h"
#include "ui/app/ExportController.h"
#include "ui/app/MenuTags.h"
#include "ui/app/MyDocumentWindow.h"
#include "ui/app/UserPreferences.h"
#include "ui/editors/iphoto/PhotoLibraryServices.h"
#include "ui/editors/panes/QZAlbumEditor.h"
#include "ui/layout/LayoutController.h"
#include "ui/layout/LayoutServices.h"
#include "ui/layout/QZLayoutView.h"
#include "ui/widgets/GuiApplication.h"
#include "ui/widgets/ModalHandler.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyTabView.h"
#include "ui/widgets/WidgetServices.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr double actionGoal = 100;   // ms: an action's own wait
constexpr double sliceGoal = 600;    // ms: a slice of the queue's work with its refresh
constexpr double paintsGoal = 100;   // paints of a bar a second
constexpr int beatMilliseconds = 2;
constexpr qint64 noticedNanoseconds = 5'000'000;

// --- The photos -----------------------------------------------------------------------------

constexpr int photoWidth = 4000;
constexpr int photoHeight = 3000;
constexpr int photoQuality = 90;
constexpr double smallestMegabytes = 3.2;
constexpr double largestMegabytes = 3.5;

// A camera-size picture: a gradient of the photo's own colours with a few
// soft shapes, and noise of the amplitude over every pixel, so that it
// compresses as a photo does.
QImage cameraPicture(int index, int noise)
{
    QImage picture(photoWidth, photoHeight, QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, photoWidth, photoHeight);
        gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 120, 200));
        gradient.setColorAt(0.6, QColor::fromHsv((index * 37 + 90) % 360, 90, 150));
        gradient.setColorAt(1, QColor::fromHsv((index * 37 + 200) % 360, 150, 90));
        painter.fillRect(picture.rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int shape = 0; shape < 12; ++shape) {
            const int x = (index * 131 + shape * 977) % photoWidth;
            const int y = (index * 71 + shape * 613) % photoHeight;
            painter.setBrush(QColor::fromHsv((index * 53 + shape * 29) % 360, 160, 220, 150));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(x, y), 200 + shape * 40, 150 + shape * 30);
        }
    }
    quint32 state = 2463534242u + static_cast<quint32>(index) * 2654435761u;
    const int span = 2 * noise + 1;
    for (int y = 0; y < photoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < photoWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int shift = static_cast<int>(state % static_cast<quint32>(span)) - noise;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + shift, 0, 255), std::clamp(qGreen(pixel) + shift / 2, 0, 255),
                std::clamp(qBlue(pixel) - shift, 0, 255));
        }
    }
    return picture;
}

QString photoPath(const QString& folder, int index)
{
    return folder + QStringLiteral("/IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0'));
}

double megabytesOf(const QString& path)
{
    return static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// The noise that puts the first photo between the sizes, found by halving.
int calibratedNoise(const QString& folder)
{
    int low = 1;
    int high = 48;
    int noise = 10;
    for (int tries = 0; tries < 8; ++tries) {
        cameraPicture(0, noise).save(photoPath(folder, 0), "JPG", photoQuality);
        const double megabytes = megabytesOf(photoPath(folder, 0));
        if (megabytes < smallestMegabytes)
            low = noise + 1;
        else if (megabytes > largestMegabytes)
            high = noise - 1;
        else
            break;
        noise = (low + high) / 2;
    }
    return noise;
}

// The photos in the folder, made when the folder does not hold that many
// of this kind already.
QStringList cameraPhotos(const QString& folder, int count)
{
    QDir().mkpath(folder);
    const QString stampPath = folder + QStringLiteral("/photos.txt");
    QFile stamp(stampPath);
    int made = 0;
    if (stamp.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = stamp.readAll().trimmed().split(' ');
        if (fields.size() == 4 && fields[1].toInt() == photoWidth && fields[2].toInt() == photoHeight && fields[3].toInt() == photoQuality)
            made = fields[0].toInt();
        stamp.close();
    }
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(photoPath(folder, i));
    if (made >= count)
        return paths;
    QElapsedTimer timer;
    timer.start();
    const int noise = calibratedNoise(folder);
    std::atomic<int> next { 1 };
    const auto work = [&] {
        for (int i = next++; i < count; i = next++)
            cameraPicture(i, noise).save(photoPath(folder, i), "JPG", photoQuality);
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < std::min(4u, std::max(1u, std::thread::hardware_concurrency())); ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (stamp.open(QIODevice::WriteOnly))
        stamp.write(QByteArray::number(count) + ' ' + QByteArray::number(photoWidth) + ' ' + QByteArray::number(photoHeight) + ' '
            + QByteArray::number(photoQuality));
    std::fprintf(stderr, "made %d camera photos in %s in %.0f s\n", count, qPrintable(folder), timer.elapsed() / 1000.0);
    return paths;
}

// --- The event loop's heartbeat ----------------------------------------------------------------

// One time the loop did not turn: from the beat before to the beat after,
// and the last time the processor queue read its clock in between (-1: it
// did not, so no slice ran).
struct Wait {
    qint64 from = 0;
    qint64 to = 0;
    qint64 lastQueueClock = -1;
    double milliseconds() const { return static_cast<double>(to - from) / 1e6; }
    bool inSlice() const { return lastQueueClock >= 0; }
};

// What the heartbeat saw between two moments.
struct Seen {
    double action = 0;          // the longest wait outside the queue's slices
    double slice = 0;           // the longest slice with what followed it in the same turn
    double firstSlice = -1;     // the first such
    int slices = 0;             // waits with a slice in them
    int slicesOverGoal = 0;
};

class Heartbeat {
public:
    Heartbeat()
    {
        _clock.start();
        _last = _clock.nsecsElapsed();
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(beatMilliseconds);
        QObject::connect(&_timer, &QTimer::timeout, [this] { beat(); });
        _timer.start();
    }

    qint64 now() const { return _clock.nsecsElapsed(); }
    // The processor queue's clock: milliseconds, noting that a slice runs.
    qint64 queueClock()
    {
        _lastQueueClock = now();
        return _lastQueueClock / 1'000'000;
    }
    qint64 lastQueueClock() const { return _lastQueueClock; }

    Seen between(qint64 from, qint64 to) const
    {
        Seen seen;
        for (const Wait& wait : _waits) {
            if (wait.to <= from || wait.from >= to)
                continue;
            const double length = wait.milliseconds();
            if (wait.inSlice()) {
                ++seen.slices;
                seen.slice = std::max(seen.slice, length);
                if (seen.firstSlice < 0)
                    seen.firstSlice = length;
                if (length > sliceGoal)
                    ++seen.slicesOverGoal;
            } else {
                seen.action = std::max(seen.action, length);
            }
        }
        return seen;
    }
    // From the moment to the first turn of the loop after it (the end of
    // the first wait that ends after it); `until` when the loop turned
    // without a wait to note by then.
    double firstTurnAfter(qint64 moment, qint64 until) const
    {
        for (const Wait& wait : _waits)
            if (wait.to > moment)
                return static_cast<double>(wait.to - moment) / 1e6;
        return static_cast<double>(until - moment) / 1e6;
    }
    // The longest part of a wait that came after the moment (the queue's
    // last step of a build) up to the end.
    double longestAfter(qint64 moment, qint64 to) const
    {
        double longest = 0;
        for (const Wait& wait : _waits) {
            if (wait.to <= moment || wait.from >= to)
                continue;
            longest = std::max(longest, static_cast<double>(wait.to - std::max(wait.from, moment)) / 1e6);
        }
        return longest;
    }

private:
    // The waits told on stderr: over 80 ms, or over LQ_BENCH_WAITS
    // milliseconds when it gives more than 1.
    static qint64 toldNanoseconds()
    {
        static const int given = qEnvironmentVariableIntValue("LQ_BENCH_WAITS");
        static const qint64 told = qint64(given > 1 ? given : 80) * 1'000'000;
        return told;
    }
    void beat()
    {
        const qint64 time = now();
        const qint64 cpu = threadNanoseconds();
        if (time - _last > noticedNanoseconds) {
            _waits.push_back({ _last, time, _lastQueueClock > _last ? _lastQueueClock : -1 });
            if (std::getenv("LQ_BENCH_WAITS") && time - _last > toldNanoseconds()) {
                timespec monotonic {};
                clock_gettime(CLOCK_MONOTONIC, &monotonic);
                const double end = monotonic.tv_sec + monotonic.tv_nsec / 1e9;
                // The thread's own time in the wait: far below the wait, the
                // thread waited for the processor or for another thread.
                std::fprintf(stderr, "WAIT %.6f %.6f %.1f ms%s (the thread ran %.1f ms of it)\n", end - (time - _last) / 1e9, end,
                    (time - _last) / 1e6, _lastQueueClock > _last ? " slice" : "", (cpu - _lastCpu) / 1e6);
            }
        }
        _last = time;
        _lastCpu = cpu;
    }

    static qint64 threadNanoseconds()
    {
        timespec used {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        return static_cast<qint64>(used.tv_sec) * 1'000'000'000 + used.tv_nsec;
    }

    QElapsedTimer _clock;
    QTimer _timer;
    qint64 _last = 0;
    qint64 _lastCpu = 0;
    qint64 _lastQueueClock = -1;
    std::vector<Wait> _waits;
};

// Runs the event loop for the time.
void runFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

// Runs the event loop until the test holds (false after the time).
template <typename Test>
bool runUntil(Test&& test, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!test()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// --- The person at the window --------------------------------------------------------------------

// The answers a person gives: the photos in the file panel, OK to alerts
// (each told on the terminal), the default button of sheets.
class BenchModalHandler final : public lq::ModalHandler {
public:
    QStringList files;
    // The path a save panel answers, and the comment a sheet's text field takes.
    QString savePanelAnswer;
    QString sheetText = QStringLiteral("A version of the bench");
    // The button a sheet answers with: 1 is the first ("Add" of a theme's import).
    int sheetAnswer = 1;

    int runAlert(const lq::AlertRequest& request) override
    {
        std::fprintf(stderr, "alert: %s: %s\n", qPrintable(request.title), qPrintable(request.message));
        return request.defaultButton;
    }
    QStringList runOpenFilesPanel(const lq::FilePanelRequest&) override { return files; }
    QString runSavePanel(const lq::FilePanelRequest&) override { return savePanelAnswer; }
    int runSheet(QDialog* sheet) override
    {
        if (auto* field = sheet->findChild<QLineEdit*>())
            field->setText(sheetText);
        return sheetAnswer;
    }
};

// Notes when the publication's run ended.
class RunWatch final : public PublishObserver {
public:
    bool ended = false;
    Ending ending;
    void runEnded(const Ending& told) override
    {
        ended = true;
        ending = told;
    }
    void buildFailed(const QString& why) override
    {
        ended = true;
        ending.line = QStringLiteral("the build failed: ") + why;
    }
};

void clickTab(MyTabView& tabs, const char* identifier)
{
    QTabBar* bar = tabs.tabBar();
    const int index = tabs.indexOfTabViewItemWithIdentifier(QString::fromLatin1(identifier));
    if (index < 0) {
        std::fprintf(stderr, "no tab %s\n", identifier);
        return;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// One step of a mouse wheel down, over the middle of the scroll view that
// shows the widget.
void wheelStep(QWidget& shown)
{
    QWidget* up = shown.parentWidget();
    while (up && !qobject_cast<QAbstractScrollArea*>(up))
        up = up->parentWidget();
    auto* area = qobject_cast<QAbstractScrollArea*>(up);
    QWidget* viewport = area ? area->viewport() : &shown;
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
}

XmlStyleSheet* templateNumbered(MyDocument& document, int number)
{
    for (const XmlBasePtr& child : document.theme()->children())
        if (auto* sheet = XmlStyleSheet::cast(child.get()); sheet && sheet->templateSeqNum() == number)
            return sheet;
    return nullptr;
}

std::shared_ptr<XmlAlbum> addPage(MyDocument& document, int templateNumber, const QString& name)
{
    auto page = XmlAlbum::create();
    document.site()->homepage()->addChild(page);
    page->newDocument();
    page->setName(name);
    page->setTemplate(templateNumbered(document, templateNumber));
    return page;
}

// Gives the text page three paragraphs of words of its own, as a site's
// pages carry (its number among them).
void giveThreeParagraphs(XmlAlbum& page, int number)
{
    QString text;
    for (int paragraph = 1; paragraph <= 3; ++paragraph)
        text += QStringLiteral("<p>Paragraph %1 of page %2: a few lines about the place, the people who were there and what they "
                               "saw, with <b>a bold word</b>, <i>a slanted one</i> and enough of them to wrap over several lines "
                               "of the page's text box.</p>")
                    .arg(paragraph)
                    .arg(number);
    page.webcontent()->setContent(text);
}

double folderMegabytes(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// --- The figures ---------------------------------------------------------------------------------

void printFigure(const QString& what, double ours, double goal, const QString& note = QString())
{
    const bool kept = ours <= goal;
    std::printf("  %-58s %9.1f ms   goal <= %4.0f ms  %s%s%s\n", qPrintable(what), ours, goal, kept ? "kept" : "OVER",
        note.isEmpty() ? "" : "  ", qPrintable(note));
    std::fflush(stdout);
}

void printSlices(const QString& what, const Seen& seen)
{
    if (seen.slices == 0) {
        std::printf("  %-58s %12s\n", qPrintable(what), "no slices");
        return;
    }
    printFigure(what, seen.slice, sliceGoal,
        QStringLiteral("(%1 slices, %2 over the goal)").arg(seen.slices).arg(seen.slicesOverGoal));
}

// A site made from the starter, open in its window on the screen.
struct SiteWindow {
    QTemporaryDir work;
    MyDocument document;
    std::unique_ptr<lq::UserDefaults> defaults;
    std::unique_ptr<MyDocumentWindow> window;
    RunWatch run;

    bool make(const QString& name) { return makeAt(work.filePath(name)); }
    bool makeAt(const QString& folder)
    {
        if (!document.newDocument(folder)) {
            std::fprintf(stderr, "cannot make the site: %s\n", qPrintable(document.lastError()));
            return false;
        }
        return true;
    }
    // The site saved in the folder, opened as a new run of the program opens it.
    bool openAt(const QString& folder)
    {
        if (!document.readFromFile(folder)) {
            std::fprintf(stderr, "cannot open the site again: %s\n", qPrintable(document.lastError()));
            return false;
        }
        return true;
    }
    void open(Heartbeat& heartbeat, const QString& exportFolder)
    {
        document.location()->setServerType(XmlLocation::LocalFolder);
        document.location()->setExportFolder(ExportController::storedExportFolder(exportFolder));
        document.queue().setClock([&heartbeat] { return heartbeat.queueClock(); });
        defaults = std::make_unique<lq::UserDefaults>(
            std::make_unique<QSettings>(work.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat));
        window = std::make_unique<MyDocumentWindow>(document, defaults.get());
        window->sender()->addObserver(&run);
        window->resize(1400, 900);
        window->show();
        runUntil([&] { return window->isVisible(); }, 5000);
        runFor(500);
    }
    void waitForTheQueue() { runUntil([&] { return document.queue().isIdle(); }, 3'600'000); }
    ~SiteWindow()
    {
        if (window)
            window->sender()->removeObserver(&run);
        window.reset();
    }
};

// What an export took: from the press of Export to its build's last step
// and to the end of the publication, in seconds.
struct ExportTimes {
    double build = 0;
    double whole = 0;
};

// --- Saves ----------------------------------------------------------------------------------------

// Save's command (Ctrl+S) from the tab shown; the longest time the window's
// thread was held from the press until the save was over.
double heldBySave(SiteWindow& site, Heartbeat& heartbeat)
{
    const qint64 from = heartbeat.now();
    if (QAction* command = site.window->menuItem(MenuTag::Save))
        command->trigger();
    site.waitForTheQueue();
    runUntil([&] { return !site.document.isSaving(); }, 600'000);
    runFor(1500);
    const Seen saving = heartbeat.between(from, heartbeat.now());
    return std::max(saving.action, saving.slice);
}

// Saves the site open in the window: unedited, the first since it was
// opened and again (when `sinceOpening`), then edited by `edit` (given the
// round), first and again; each figure beside the goal.
void measureSaves(SiteWindow& site, Heartbeat& heartbeat, const QString& what, bool sinceOpening, const std::function<void(int)>& edit)
{
    const auto save = [&](const QString& label, const QString& note) {
        const double held = heldBySave(site, heartbeat);
        printFigure(what + label, held, actionGoal, site.document.isDocumentEdited() ? QStringLiteral("(not saved)") : note);
    };
    if (sinceOpening) {
        save(QStringLiteral(", unedited, first since opening"), QString());
        save(QStringLiteral(", unedited, again"), QString());
    }
    for (int round = 0; round < 2; ++round) {
        edit(round);
        runFor(300);
        save(round == 0 ? QStringLiteral(", edited, first") : QStringLiteral(", edited, again"),
            site.document.isDocumentEdited() ? QString() : QStringLiteral("(the edit was not counted)"));
    }
}

// The site of text pages saved, opened again in a new window (as a new run
// of the program opens it) and saved there.
int measurePageSaves(Heartbeat& heartbeat, int pages)
{
    std::printf("A site of %d text pages, saved, then opened again in a window and saved there with Save's command:\n", pages);
    QTemporaryDir kept;
    const QString folder = kept.filePath(QStringLiteral("Pages.lqxl"));
    {
        SiteWindow made;
        if (!made.makeAt(folder))
            return 1;
        for (int p = 0; p < pages; ++p)
            giveThreeParagraphs(*addPage(made.document, 2, QStringLiteral("Page ") + QString::number(p)), p);
        if (!made.document.writeWithBackupToFile(folder)) {
            std::fprintf(stderr, "cannot save the site: %s\n", qPrintable(made.document.lastError()));
            return 1;
        }
    }
    SiteWindow site;
    if (!site.openAt(folder))
        return 1;
    site.open(heartbeat, kept.filePath(QStringLiteral("exported")));
    const QList<std::shared_ptr<XmlBase>> items = site.document.webItems();
    measureSaves(site, heartbeat, QStringLiteral("Save"), true, [&](int round) {
        if (XmlBase* page = items.value(items.size() / 2).get())
            page->setName(QStringLiteral("Renamed page %1").arg(round));
    });
    return 0;
}

// Exports the site to its folder from the Send tab; prints the start, the
// build's slices and the end.
ExportTimes measureExport(SiteWindow& site, Heartbeat& heartbeat, const QString& destination)
{
    site.window->setMainTab(QStringLiteral("Send"));
    runFor(400);
    site.run.ended = false;
    const qint64 pressed = heartbeat.now();
    site.window->exportController()->exportButton();
    const qint64 returned = heartbeat.now();
    if (!runUntil([&] { return site.run.ended; }, 3'600'000)) {
        std::printf("  the export did not end\n");
        return {};
    }
    const qint64 ended = heartbeat.now();
    const qint64 lastStep = heartbeat.lastQueueClock();
    runFor(500);
    const Seen building = heartbeat.between(pressed, lastStep);
    printFigure(QStringLiteral("the press of Export to the loop's first turn"), heartbeat.firstTurnAfter(pressed, returned), actionGoal);
    printFigure(QStringLiteral("start of Export (outside the build's slices)"), building.action, actionGoal);
    printSlices(QStringLiteral("  its build: the longest slice with its refresh"), building);
    printFigure(QStringLiteral("the export's end (build done to publication ended)"), heartbeat.longestAfter(lastStep, ended + 1),
        actionGoal,
        QStringLiteral("(%1 MB exported in %2 s: %3)")
            .arg(folderMegabytes(destination), 0, 'f', 0)
            .arg(static_cast<double>(ended - pressed) / 1e9, 0, 'f', 1)
            .arg(site.run.ending.line.left(60)));
    return { static_cast<double>(lastStep - pressed) / 1e9, static_cast<double>(ended - pressed) / 1e9 };
}

// Saves of the album site edited: a photo's text changed, first and again.
void measureAlbumSaves(SiteWindow& site, Heartbeat& heartbeat, XmlAlbum& page)
{
    const XmlBaseList photos = page.photoObjects();
    measureSaves(site, heartbeat, QStringLiteral("Save of the album page"), false, [&](int round) {
        if (auto* photo = dynamic_cast<XmlPhoto*>(photos.value(photos.size() / 2).get()))
            photo->setAltText(QStringLiteral("A photo's text, round %1").arg(round));
    });
}

// --- The album's first Layout tab -------------------------------------------------------------

// Notes when a widget is first painted after a moment.
class FirstPaint final : public QObject {
public:
    FirstPaint(QWidget& widget, Heartbeat& heartbeat)
        : _widget(widget)
        , _heartbeat(heartbeat)
        , _from(heartbeat.now())
    {
        widget.installEventFilter(this);
    }
    ~FirstPaint() override { _widget.removeEventFilter(this); }
    // Nanoseconds on the heartbeat's clock, or -1 before the first paint.
    qint64 painted = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &_widget && event->type() == QEvent::Paint && painted < 0 && _widget.isVisible())
            painted = _heartbeat.now();
        return false;
    }

private:
    QWidget& _widget;
    Heartbeat& _heartbeat;
    qint64 _from;
};

// Whether a photo of the page still has its thumbnail made on another core.
bool thumbnailsUnderWay(XmlAlbum& page)
{
    for (const XmlBasePtr& child : page.photoObjects())
        if (auto* photo = dynamic_cast<XmlPhoto*>(child.get()); photo && photo->thumbnailUnderWay())
            return true;
    return false;
}

// The album's Layout tab chosen for the first time: every thumbnail takes
// the album's shape. The press to the canvas drawn, the longest the window
// was held, the slices of "Resizing Thumbnails", and when the last
// thumbnail came.
void measureFirstLayoutTab(SiteWindow& site, Heartbeat& heartbeat, XmlAlbum& page)
{
    auto* layout = dynamic_cast<LayoutController*>(site.window->layout());
    if (!layout || !layout->layoutView())
        return;
    FirstPaint canvas(*layout->layoutView(), heartbeat);
    const qint64 start = heartbeat.now();
    if (std::getenv("LQ_BENCH_WAITS")) {
        timespec monotonic {};
        clock_gettime(CLOCK_MONOTONIC, &monotonic);
        std::fprintf(stderr, "the Layout tab pressed at %.6f\n", monotonic.tv_sec + monotonic.tv_nsec / 1e9);
    }
    clickTab(*site.window->tabView(), "layout");
    runUntil([&] { return canvas.painted >= 0; }, 600'000);
    const qint64 shown = canvas.painted;
    runUntil([&] { return site.document.queue().isIdle() && !thumbnailsUnderWay(page); }, 3'600'000);
    const qint64 thumbnails = heartbeat.now();
    runFor(500);
    const Seen seen = heartbeat.between(start, heartbeat.now());
    printFigure(QStringLiteral("the album's first Layout tab: the press to the canvas drawn"),
        shown < 0 ? -1 : static_cast<double>(shown - start) / 1e6, actionGoal);
    printFigure(QStringLiteral("  the longest the window was held meanwhile"), std::max(seen.action, seen.slice), actionGoal,
        QStringLiteral("(the last thumbnail came after %1 s)").arg(static_cast<double>(thumbnails - start) / 1e9, 0, 'f', 2));
    printFigure(QStringLiteral("Layout tab"), seen.action, actionGoal);
    printSlices(QStringLiteral("  Resizing Thumbnails: the longest slice with its refresh"), seen);
}

// The process's most resident memory so far, in megabytes ("VmHWM"), and
// its mark set back to what it holds now, so that the next look tells the
// most of what came after.
double peakMegabytes(bool setBack)
{
    double peak = -1;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    if (setBack) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    return peak;
}

// "Add Photos…" of the album editor answered with the photos, from the press
// to the import's end: the import's first answer (the press to the loop's
// first turn, and the first slice of the queue after it), its longest slice
// with its refresh, the time outside its slices, its time in all and the
// program's peak memory during it.
int measureImport(SiteWindow& site, Heartbeat& heartbeat, BenchModalHandler& modal, const QStringList& files, XmlAlbum& page)
{
    auto* editor = dynamic_cast<QZAlbumEditor*>(site.window->panel(EditorKind::Album));
    if (!editor) {
        std::fprintf(stderr, "no album editor\n");
        return 1;
    }
    modal.files = files;
    const double before = peakMegabytes(true);
    const qint64 start = heartbeat.now();
    QTest::mouseClick(editor->addPhotosButton(), Qt::LeftButton);
    const qint64 returned = heartbeat.now();
    site.waitForTheQueue();
    const qint64 end = heartbeat.now();
    const double peak = peakMegabytes(false);
    runFor(500);
    const Seen seen = heartbeat.between(start, heartbeat.now());
    if (page.numberPhotos() != files.size())
        std::printf("  (the import gave %d photos of %d)\n", page.numberPhotos(), static_cast<int>(files.size()));
    // Its first answer: the press, and the first slice after it, which
    // finds no photo made ready yet.
    printFigure(QStringLiteral("import: its first answer (press, then first slice)"),
        std::max(heartbeat.firstTurnAfter(start, returned), std::max(0.0, seen.firstSlice)), actionGoal);
    printSlices(QStringLiteral("import: the longest slice with its refresh"), seen);
    printFigure(QStringLiteral("import: outside the slices"), seen.action, actionGoal,
        QStringLiteral("(%1 s in all; peak memory %2 MB, %3 MB before)")
            .arg(static_cast<double>(end - start) / 1e9, 0, 'f', 1)
            .arg(peak, 0, 'f', 0)
            .arg(before, 0, 'f', 0));
    return 0;
}

int measureAlbum(Heartbeat& heartbeat, BenchModalHandler& modal, const QString& pictures, int photos)
{
    const QStringList files = cameraPhotos(pictures, photos);
    double megabytes = 0;
    for (const QString& file : files)
        megabytes += megabytesOf(file);
    std::printf("A site with an album page of %d photos (%d x %d JPEG, %.2f MB on average), Content tab shown:\n", photos, photoWidth,
        photoHeight, megabytes / std::max(1, photos));
    // The site outlives its first window: it is opened again in a second one.
    QTemporaryDir kept;
    const QString folder = kept.filePath(QStringLiteral("Album.lqxl"));
    auto first = std::make_unique<SiteWindow>();
    SiteWindow& site = *first;
    if (!site.makeAt(folder))
        return 1;
    std::shared_ptr<XmlAlbum> page = addPage(site.document, 1, QStringLiteral("Holidays"));
    site.document.clearChangeCount();
    const QString destination = kept.filePath(QStringLiteral("exported"));
    site.open(heartbeat, destination);
    site.window->setCurrentObject(page.get());
    clickTab(*site.window->tabView(), "content");
    runFor(500);

    // The import: "Add Photos…" answered with the photos.
    if (measureImport(site, heartbeat, modal, files, *page) != 0)
        return 1;

    // The Layout tab, and the thumbnails it resizes to the album's shape.
    measureFirstLayoutTab(site, heartbeat, *page);
    qint64 start = 0;
    Seen seen;

    auto* layout = dynamic_cast<LayoutController*>(site.window->layout());
    const auto wheel = [&](const QString& what) {
        if (!layout || !layout->layoutView())
            return;
        const qint64 from = heartbeat.now();
        wheelStep(*layout->layoutView());
        site.waitForTheQueue();
        runFor(600);
        const Seen wheeled = heartbeat.between(from, heartbeat.now());
        printFigure(what, std::max(wheeled.action, wheeled.slice), actionGoal);
    };
    wheel(QStringLiteral("a wheel step in Layout"));

    start = heartbeat.now();
    clickTab(*site.window->tabView(), "preview");
    site.waitForTheQueue();
    runFor(600);
    seen = heartbeat.between(start, heartbeat.now());
    printFigure(QStringLiteral("Preview tab"), seen.action, actionGoal);
    if (seen.slices > 0)
        printSlices(QStringLiteral("  its slices"), seen);
    wheel(QStringLiteral("a wheel step in Preview"));

    // Ctrl+S's command from the tab shown, Preview first, as a person saves
    // from where they are.
    const auto save = [&](const QString& what) {
        const qint64 from = heartbeat.now();
        if (QAction* command = site.window->menuItem(MenuTag::Save))
            command->trigger();
        site.waitForTheQueue();
        runFor(600);
        const Seen saving = heartbeat.between(from, heartbeat.now());
        printFigure(what, std::max(saving.action, saving.slice), actionGoal,
            site.document.isDocumentEdited() ? QStringLiteral("(not saved)") : QString());
    };
    save(QStringLiteral("Save from the Preview tab"));
    const std::pair<const char*, QString> tabs[] = { { "layout", QStringLiteral("Layout") }, { "content", QStringLiteral("Content") } };
    for (const auto& [tab, name] : tabs) {
        clickTab(*site.window->tabView(), tab);
        site.waitForTheQueue();
        runFor(600);
        save(QStringLiteral("Save from the %1 tab").arg(name));
    }
    measureAlbumSaves(site, heartbeat, *page);

    // A new run of the program: the window and the site are closed, the
    // site is opened again from what was saved, in a new window, and
    // exported, its first build included.
    page.reset();
    first.reset();
    std::printf("The same site opened again in a new window, as a new run of the program opens it:\n");
    SiteWindow again;
    if (!again.openAt(folder))
        return 1;
    again.open(heartbeat, destination);
    measureExport(again, heartbeat, destination);
    return 0;
}

// --- The paints of the window's bar, and the export without the window ------------------------

// Counts the paints of a widget.
class PaintCount final : public QObject {
public:
    explicit PaintCount(QWidget& widget)
        : _widget(widget)
    {
        widget.installEventFilter(this);
    }
    ~PaintCount() override { _widget.removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &_widget && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget& _widget;
};

// A site of the pages of text made from the starter, as measurePages makes it.
bool makePages(MyDocument& document, const QString& folder, int pages)
{
    if (!document.newDocument(folder)) {
        std::fprintf(stderr, "cannot make the site: %s\n", qPrintable(document.lastError()));
        return false;
    }
    for (int p = 0; p < pages; ++p)
        giveThreeParagraphs(*addPage(document, 2, QStringLiteral("Page ") + QString::number(p)), p);
    document.clearChangeCount();
    return true;
}

// Exports a site of the pages to a folder without a window, as the window's
// Export does it (saved for the publication, then published by the
// document's publisher, its build through the queue); the seconds it took,
// or a negative number.
double exportWithoutTheWindow(int pages)
{
    QTemporaryDir work;
    MyDocument document;
    const QString folder = work.filePath(QStringLiteral("Pages.lqxl"));
    if (!makePages(document, folder, pages))
        return -1;
    document.location()->setServerType(XmlLocation::LocalFolder);
    document.location()->setExportFolder(ExportController::storedExportFolder(work.filePath(QStringLiteral("exported"))));
    SendController sender(&document);
    Publisher publisher(document, sender);
    DocumentSiteBuilder builder(document);
    publisher.setSiteBuilder(&builder);
    RunWatch run;
    sender.addObserver(&run);
    QElapsedTimer took;
    took.start();
    if (!document.saveForPublication()) {
        std::fprintf(stderr, "cannot save the site: %s\n", qPrintable(document.lastError()));
        sender.removeObserver(&run);
        return -1;
    }
    publisher.publish(PublishRequest::fromLocation(*document.location(), folder + QStringLiteral("/homepage"), false));
    const bool ended = runUntil([&] { return run.ended; }, 3'600'000);
    sender.removeObserver(&run);
    if (!ended || run.ending.outcome != PublishObserver::Outcome::Published) {
        std::fprintf(stderr, "the export without the window did not go through: %s\n", qPrintable(run.ending.line));
        return -1;
    }
    return static_cast<double>(took.nsecsElapsed()) / 1e9;
}

void printPaints(const QString& what, int paints, double seconds)
{
    const double rate = seconds > 0 ? paints / seconds : 0;
    const bool kept = rate <= paintsGoal;
    std::printf("  %-58s %9.1f /s   goal <= %4.0f /s  %s  (%d paints in %.1f s)\n", qPrintable(what), rate, paintsGoal,
        kept ? "kept" : "OVER", paints, seconds);
    std::fflush(stdout);
}

int measurePages(Heartbeat& heartbeat, int pages)
{
    std::printf("A site of %d text pages, each with the menu of them all:\n", pages);
    const double alone = exportWithoutTheWindow(pages);
    SiteWindow site;
    if (!makePages(site.document, site.work.filePath(QStringLiteral("Pages.lqxl")), pages))
        return 1;
    const QString destination = site.work.filePath(QStringLiteral("exported"));
    site.open(heartbeat, destination);
    const PaintCount bar(*site.window->progressBar());
    const ExportTimes times = measureExport(site, heartbeat, destination);
    printPaints(QStringLiteral("paints of the window's bar during the export's build"), bar.paints, times.build);
    printFigure(QStringLiteral("the export in the window (goal: the same without it)"), times.whole * 1000, alone * 1000);
    return 0;
}

// --- Every save command ------------------------------------------------------------------------

constexpr double saveGoal = 50; // ms: a save command holds the window

// Three paragraphs of text on the page, when it has none yet.
void giveParagraphs(XmlAlbum& page, int number)
{
    if (page.webcontent()->content().contains(QStringLiteral("<p>")))
        return;
    QString text;
    for (int paragraph = 1; paragraph <= 3; ++paragraph)
        text += QStringLiteral("<p>The %1 paragraph of page %2 tells of a day by the sea: the boats came in early, the harbour "
                               "was full of nets and gulls, and the old town kept its shade until the afternoon, when the "
                               "wind turned and the first walkers came down the hill to the water.</p>")
                    .arg(paragraph == 1 ? QStringLiteral("first") : paragraph == 2 ? QStringLiteral("second") : QStringLiteral("third"))
                    .arg(number);
    page.webcontent()->setContent(text);
}

// A new window on the site's document, shown, after its last one closed.
void openWindowAgain(SiteWindow& site)
{
    if (site.window) {
        site.window->sender()->removeObserver(&site.run);
        site.window.reset();
        // A window going stops its document's changes counting, for good:
        // in the program the document goes with it. Here the same site
        // gets a new window, and its edits must count again, or closing
        // it would ask nothing and save nothing.
        site.document.falseAlarm(false);
    }
    site.window = std::make_unique<MyDocumentWindow>(site.document, site.defaults.get());
    site.window->sender()->addObserver(&site.run);
    site.window->resize(1400, 900);
    site.window->show();
    runUntil([&] { return site.window->isVisible(); }, 5000);
    runFor(500);
}

// One save command from the tab shown: the longest the window's thread was
// held from the command until the save was written (and what it made
// aside: the archive), with what it left for later.
struct SaveCommand {
    QString name;
    std::function<void(SiteWindow& site)> run;
    // Whether what the command makes besides the save is there.
    std::function<bool()> made;
};

double heldBySaveCommand(SiteWindow& site, Heartbeat& heartbeat, const SaveCommand& command)
{
    const qint64 from = heartbeat.now();
    command.run(site);
    runUntil([&] { return !site.document.isSaving() && (!command.made || command.made()); }, 600'000);
    site.waitForTheQueue();
    runFor(1000);
    const Seen saving = heartbeat.between(from, heartbeat.now());
    return std::max(saving.action, saving.slice);
}

// Every save command of the site of text pages, each after an edit, from
// the Content, the Layout and the Preview tab.
int measureSaveCommands(Heartbeat& heartbeat, BenchModalHandler& modal, int pages, const QString& only)
{
    std::printf("Every save command of a site of %d pages of three paragraphs, each after a page was renamed:\n", pages);
    SiteWindow site;
    const QString folder = site.work.filePath(QStringLiteral("Pages.lqxl"));
    if (!makePages(site.document, folder, pages))
        return 1;
    int number = 0;
    for (const XmlBasePtr& item : site.document.webItems())
        if (auto* page = dynamic_cast<XmlAlbum*>(item.get()))
            giveParagraphs(*page, ++number);
    if (!site.document.writeWithBackupToFile(folder)) {
        std::fprintf(stderr, "cannot save the site: %s\n", qPrintable(site.document.lastError()));
        return 1;
    }
    site.open(heartbeat, site.work.filePath(QStringLiteral("exported")));
    const QString theme = lq::resourcePath(QStringLiteral("styles/default.qvzip"));
    int made = 0;
    QString archive;
    const std::vector<SaveCommand> commands {
        { QStringLiteral("Save"), [](SiteWindow& shown) { shown.window->menuItem(MenuTag::Save)->trigger(); }, {} },
        { QStringLiteral("Save with Comment"), [](SiteWindow& shown) { shown.window->menuItem(MenuTag::SaveWithComment)->trigger(); }, {} },
        { QStringLiteral("the theme's autosave"),
            [](SiteWindow& shown) { DocumentCommands(*shown.window).saveWithCommentText(QStringLiteral("autosave before new Theme selected")); },
            {} },
        { QStringLiteral("Save As"),
            [&](SiteWindow& shown) {
                modal.savePanelAnswer = shown.work.filePath(QStringLiteral("Copy %1.lqxl").arg(++made));
                shown.window->menuItem(MenuTag::SaveAs)->trigger();
            },
            {} },
        { QStringLiteral("Archive"),
            [&](SiteWindow& shown) {
                archive = shown.work.filePath(QStringLiteral("Archive %1.zip").arg(++made));
                modal.savePanelAnswer = archive;
                shown.window->menuItem(MenuTag::Archive)->trigger();
            },
            [&] { return QFileInfo::exists(archive); } },
        { QStringLiteral("a theme's import (its autosave and the import)"), [&](SiteWindow& shown) { shown.window->setNewTheme(theme); }, {} },
        { QStringLiteral("closing, then Save"), [](SiteWindow& shown) { shown.window->close(); },
            [&] { return !site.window->isVisible(); } },
        // Every page then goes on the theme's first template: the page shown is laid out anew.
        { QStringLiteral("a theme's import replacing the site's"),
            [&](SiteWindow& shown) {
                modal.sheetAnswer = 2;
                shown.window->setNewTheme(theme);
                modal.sheetAnswer = 1;
            },
            {} },
    };
    const std::pair<const char*, QString> tabs[] = { { "content", QStringLiteral("Content") }, { "layout", QStringLiteral("Layout") },
        { "preview", QStringLiteral("Preview") } };
    int round = 0;
    for (const auto& [tab, tabName] : tabs) {
        for (const SaveCommand& command : commands) {
            if (!only.isEmpty() && !command.name.contains(only))
                continue;
            if (!site.window->isVisible())
                openWindowAgain(site);
            clickTab(*site.window->tabView(), tab);
            site.waitForTheQueue();
            runFor(600);
            const QList<std::shared_ptr<XmlBase>> items = site.document.webItems();
            if (XmlBase* page = items.value(items.size() / 2).get())
                page->setName(QStringLiteral("Renamed page %1").arg(++round));
            runFor(300);
            if (!site.document.isDocumentEdited()) {
                std::fprintf(stderr, "the rename before %s from the %s tab left the site unedited\n", qPrintable(command.name), tab);
                return 1;
            }
            const double held = heldBySaveCommand(site, heartbeat, command);
            printFigure(QStringLiteral("%1 from the %2 tab").arg(command.name, tabName), held, saveGoal,
                site.document.isDocumentEdited() ? QStringLiteral("(not saved)") : QString());
        }
    }
    return 0;
}

// Runs this program again on a virtual X display; answers its status.
int runOnXvfb(int argc, char** argv)
{
    std::vector<char*> arguments;
    std::string screen = "-screen 0 1600x1000x24";
    arguments.push_back(const_cast<char*>("xvfb-run"));
    arguments.push_back(const_cast<char*>("-a"));
    arguments.push_back(const_cast<char*>("-s"));
    arguments.push_back(screen.data());
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    setenv("LQ_BENCH_ON_XVFB", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    execvp("xvfb-run", arguments.data());
    std::fprintf(stderr, "cannot run xvfb-run (package xvfb): %s\n", std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariable("LQ_BENCH_ON_XVFB") != QLatin1String("1"))
        return runOnXvfb(argc, argv);

    int photos = 500;
    int pages = 2000;
    QString only;
    QString pictures;
    QString onlyCommand;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument = argv[i];
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (argument == "--photos" && !value.isEmpty()) {
            photos = std::max(1, value.toInt());
            ++i;
        } else if (argument == "--pages" && !value.isEmpty()) {
            pages = std::max(1, value.toInt());
            ++i;
        } else if (argument == "--pictures" && !value.isEmpty()) {
            pictures = QDir(value).absolutePath();
            ++i;
        } else if (argument == "--command" && !value.isEmpty()) {
            onlyCommand = value;
            ++i;
        } else if (argument == "--only" && !value.isEmpty()) {
            only = value;
            ++i;
        }
    }

    // A home of its own: the settings, the support folder and the export
    // folders are the run's.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");

    GuiApplication qtApp(argc, argv);
    if (pictures.isEmpty())
        pictures = QCoreApplication::applicationDirPath() + QStringLiteral("/window-photos");
    MyApplication application;
    lq::registerDocumentElements();
    lq::Services services;
    lq::registerWidgetServices(services);
    lq::registerPhotoLibraryServices(services, application);
    lq::registerLayoutServices(services);
    const lq::ServicesScope installed(services);
    lq::UserDefaults defaults;
    UserPreferences::readPreferences(defaults, application);
    auto handler = std::make_unique<BenchModalHandler>();
    BenchModalHandler& modal = *handler;
    lq::setModalHandler(std::move(handler));
    lq::setOpenURLHandler([](const QUrl&) { return true; });

    std::printf("The document window on a virtual X display, its event loop watched every %d ms: the longest time it did not\n"
                "turn for each action, beside the goal (an action's own wait <= %.0f ms; a slice of the queue's work with its\n"
                "refresh <= %.0f ms).\n",
        beatMilliseconds, actionGoal, sliceGoal);
    Heartbeat heartbeat;
    int status = 0;
    if (only.isEmpty() || only == QLatin1String("album"))
        status |= measureAlbum(heartbeat, modal, pictures, photos);
    if (only.isEmpty() || only == QLatin1String("pages"))
        status |= measurePages(heartbeat, pages);
    if ((only.isEmpty() || only == QLatin1String("saves")) && onlyCommand.isEmpty())
        status |= measurePageSaves(heartbeat, pages);
    if (only.isEmpty() || only == QLatin1String("saves"))
        status |= measureSaveCommands(heartbeat, modal, pages, onlyCommand);
    lq::setOpenURLHandler({});
    lq::setModalHandler(nullptr);
    qputenv("HOME", oldHome);
    return status;
}
