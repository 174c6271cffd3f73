// A bar and its line changed many times over while work holds the event
// loop, as a build's steps change them: each answers its newest value at
// once, they are painted at most once a frame and always together, and the
// last change is painted once its frame is over.
#include "ui/widgets/PaintPacer.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Notes each paint of the bar and of the line, with what both held then.
class Paints : public QObject {
public:
    Paints(QProgressBar& bar, QLabel& line)
        : _bar(bar)
        , _line(line)
    {
        clock.start();
        bar.installEventFilter(this);
        line.installEventFilter(this);
    }

    struct Paint {
        qint64 at;
        bool ofBar;
        int value;
        QString text;
    };
    QElapsedTimer clock;
    QList<Paint> paints;

    int of(bool bar) const
    {
        return static_cast<int>(std::count_if(paints.cbegin(), paints.cend(), [bar](const Paint& paint) { return paint.ofBar == bar; }));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && (watched == &_bar || watched == &_line))
            paints.append({ clock.elapsed(), watched == &_bar, _bar.value(), _line.text() });
        return false;
    }

private:
    QProgressBar& _bar;
    QLabel& _line;
};

class PaintPacerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        line = new QLabel(QStringLiteral("Step 0"), &window);
        bar = new QProgressBar(&window);
        layout->addWidget(line);
        layout->addWidget(bar);
        window.resize(400, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(2 * PaintPacer::frameMilliseconds);
    }

    QWidget window;
    QLabel* line = nullptr;
    QProgressBar* bar = nullptr;
};

TEST_F(PaintPacerTest, ChangesWhileTheLoopIsHeldArePaintedAtMostOnceAFrameAndTogether)
{
    PaintPacer pacer({ line, bar });
    Paints watch(*bar, *line);
    // A quarter of a second of steps, each changing both, the event loop
    // held all the while.
    QElapsedTimer held;
    held.start();
    int changes = 0;
    while (held.elapsed() < 250) {
        const int step = changes++;
        pacer.change([&] {
            bar->setValue(step % 101);
            line->setText(QStringLiteral("Step %1").arg(step % 101));
        });
        // What they show is what they were given, at once.
        ASSERT_EQ(bar->value(), step % 101);
        ASSERT_EQ(line->text(), QStringLiteral("Step %1").arg(step % 101));
    }
    const qint64 took = held.elapsed();
    ASSERT_GT(changes, 1000) << "too few changes to tell";
    const int duringTheWork = watch.of(true);
    EXPECT_GE(duringTheWork, 2) << "the bar was not painted while the work held the loop";
    EXPECT_LE(duringTheWork, 2 + took / PaintPacer::frameMilliseconds) << duringTheWork << " paints in " << took << " ms";

    // A change right after another waits for its frame (the one before it
    // may have been painted at once, had a frame just gone by); once the
    // loop turns, the last change is painted within a frame.
    for (int again = 0; again < 2; ++again) {
        const int step = changes++;
        pacer.change([&] {
            bar->setValue(step % 101);
            line->setText(QStringLiteral("Step %1").arg(step % 101));
        });
    }
    EXPECT_TRUE(pacer.isHolding());
    QTest::qWait(3 * PaintPacer::frameMilliseconds);
    EXPECT_FALSE(pacer.isHolding());
    ASSERT_FALSE(watch.paints.isEmpty());
    const int last = (changes - 1) % 101;
    EXPECT_EQ(watch.paints.last().value, last);
    EXPECT_EQ(watch.paints.last().text, QStringLiteral("Step %1").arg(last));

    // The bar and its line were painted with the same step every time, and
    // never apart: each paint of the bar had the line's paint in the same pass.
    for (const Paints::Paint& paint : watch.paints)
        EXPECT_EQ(paint.text, QStringLiteral("Step %1").arg(paint.value)) << "at " << paint.at << " ms";
    EXPECT_EQ(watch.of(true), watch.of(false));
}

// A change a frame or more after the last paint is painted at once, as the
// first change is.
TEST_F(PaintPacerTest, AChangeAfterAFrameWithoutOneIsPaintedAtOnce)
{
    PaintPacer pacer({ line, bar });
    Paints watch(*bar, *line);
    for (int value : { 10, 20 }) {
        pacer.change([&] { bar->setValue(value); });
        EXPECT_FALSE(pacer.isHolding());
        ASSERT_FALSE(watch.paints.isEmpty());
        EXPECT_EQ(watch.paints.last().value, value);
        QTest::qWait(2 * PaintPacer::frameMilliseconds);
    }
}

} // namespace
