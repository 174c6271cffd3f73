// The mouse wheel over the inspector of a new site's photo page, in a window
// smaller than its sheets: over a pop-up, a number's arrows or a row of tabs
// that the user has not focused, the wheel scrolls the sheet and changes
// nothing of the site; once the user focused the control, it changes it.
#include "support/EventLoop.h"
#include "support/ui/LayoutWindow.h"

#include <QScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

namespace {

const char* kindOf(const QWidget* control)
{
    if (qobject_cast<const QScrollBar*>(control))
        return nullptr;
    if (qobject_cast<const QComboBox*>(control))
        return "pop-up";
    if (qobject_cast<const QAbstractSpinBox*>(control))
        return "number arrows";
    if (qobject_cast<const QAbstractSlider*>(control))
        return "slider";
    if (qobject_cast<const QTabBar*>(control))
        return "tabs";
    return nullptr;
}

// One notch of the wheel, down, over the middle of the control.
void wheelDown(QWidget* control)
{
    const QPointF middle = QRectF(control->rect()).center();
    QWheelEvent wheel(middle, control->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(control, &wheel);
    QApplication::processEvents();
}

class InspectorWheelTest : public PhotoPageLayoutTest {
protected:
    void SetUp() override
    {
        PhotoPageLayoutTest::SetUp();
        showPhotosWith({"Photo Album", "Slideshow", "Masthead", "Footer", "Content"});
        album()->settings().setClickOp(XmlWebPhotoAlbum::ClickOperation::SlideshowPage);
        window->resize(1024, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        showLayoutOfPhotos();
        // What the controls send reaches the site.
        layout->forward = true;
        layout->setSelectedObject(album());
    }
    QString site() { return document.site()->createXml() + document.theme()->createXml(); }

    // The album's drawing has the photos' thumbnails made to its size in
    // the background, which stores their shape without an edit of the
    // user's: what the wheel did is read once that work is done.
    void settle()
    {
        QString last;
        ASSERT_TRUE(processEventsUntil([&] {
            const QString now = site();
            const bool still = document.queue().isIdle() && now == last;
            last = now;
            return still;
        }));
    }
};

} // namespace

TEST_F(InspectorWheelTest, TheWheelOverAnUnfocusedControlScrollsTheSheetAndChangesNothing)
{
    MyTabView& sheets = *layout->tabview();
    QMap<QString, int> kinds;
    for (int index = 0; index < sheets.count(); ++index) {
        sheets.setCurrentIndex(index);
        QApplication::processEvents();
        auto* view = qobject_cast<QScrollArea*>(sheets.currentWidget());
        ASSERT_NE(view, nullptr) << index;
        SCOPED_TRACE(sheets.tabText(index).toStdString());
        QScrollBar* bar = view->verticalScrollBar();
        for (QWidget* control : view->widget() ? view->findChildren<QWidget*>() : QList<QWidget*>()) {
            const char* kind = kindOf(control);
            if (!kind || !control->isVisibleTo(view) || !control->isEnabled())
                continue;
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(lq::widgetTag(control)));
            ++kinds[QLatin1String(kind)];
            // The wheel never gives it the focus: a click or Tab does.
            EXPECT_NE(control->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
            ASSERT_FALSE(control->hasFocus());
            bar->setValue(bar->minimum());
            settle();
            const QString before = site();
            const int changes = document.changeCount();
            const qsizetype sent = layout->sent.size();
            wheelDown(control);
            settle();
            EXPECT_EQ(site(), before);
            EXPECT_EQ(document.changeCount(), changes);
            EXPECT_EQ(layout->sent.mid(sent), QStringList());
            EXPECT_EQ(sheets.currentIndex(), index);
            if (bar->maximum() > bar->minimum())
                EXPECT_GT(bar->value(), bar->minimum());
        }
    }
    // Every kind of the sheets met the wheel, on sheets that scroll.
    EXPECT_GT(kinds.value(QStringLiteral("pop-up")), 10);
    EXPECT_GT(kinds.value(QStringLiteral("number arrows")), 10);
    EXPECT_GT(kinds.value(QStringLiteral("tabs")), 0);
}

TEST_F(InspectorWheelTest, TheWheelChangesAControlTheUserFocused)
{
    auto* captions = qobject_cast<QComboBox*>(layout->controlWithTag(505));
    ASSERT_NE(captions, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const int shown = captions->currentIndex();
    wheelDown(captions);
    EXPECT_EQ(captions->currentIndex(), shown);

    captions->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(captions->hasFocus());
    wheelDown(captions);
    EXPECT_NE(captions->currentIndex(), shown);
}
