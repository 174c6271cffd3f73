#pragma once

// What a user sees wrong in a window laid out at some size, read from the
// widgets' geometry: a control cut by the widget it sits in, a button lower
// than it draws itself, a field, pop-up or bar squashed below the least it
// needs, a list too low for a line or for its scroll bar's arrows, two controls of one
// layout over each other, a label or a button whose text does not fit, a
// tab cut by its bar (one that scrolls its tabs shows the chosen one whole),
// and a form that scrolls inside another scrolling area. Only what is visible counts; what lies in a scroll area's
// content may reach past the area's viewport (the area scrolls to it).
// Each fault is one line naming the widget by its path from the window.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace layoutfaults {

// The widget as a user would point at it: its class, its name or text, and
// the chain of its parents up to the window.
inline QString nameOf(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
        name += QLatin1Char('#') + widget->objectName();
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + text.left(40) + QLatin1Char('"');
    return name;
}

inline QString pathOf(const QWidget* widget, const QWidget* window)
{
    QStringList chain;
    for (const QWidget* at = widget; at && at != window; at = at->parentWidget())
        chain.prepend(nameOf(at));
    return chain.join(QStringLiteral(" > "));
}

inline QString sizeText(const QSize& size)
{
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

inline QString rectText(const QRect& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Whether the widget is the content a scroll area moves in its viewport.
inline bool isScrolledContent(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

// Whether the layout (or one of the layouts in it) places the widget.
inline bool lays(const QLayout* layout, const QWidget* widget)
{
    if (!layout)
        return false;
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem* item = layout->itemAt(index);
        if (item->widget() == widget || lays(item->layout(), widget))
            return true;
    }
    return false;
}

// The text a button shows, without the "&" that marks its shortcut.
inline QString shownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The width a push button's text and icon need inside its frame.
inline int pushButtonTextWidth(const QPushButton* button)
{
    int width = button->fontMetrics().horizontalAdvance(shownText(button->text()));
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    return width;
}

inline void checkButton(const QAbstractButton* button, const QString& path, QStringList& faults)
{
    // The arrows a tab bar shows when its tabs do not fit are the tab bar's fault.
    if (qobject_cast<const QTabBar*>(button->parentWidget()))
        return;
    const QSize hint = button->sizeHint();
    if (button->height() < hint.height())
        faults << path + QStringLiteral(": a button %1 high, below the %2 it draws itself in").arg(button->height()).arg(hint.height());
    if (const auto* push = qobject_cast<const QPushButton*>(button); push && !push->text().isEmpty()) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.features = push->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        const QRect inside = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        if (inside.width() < pushButtonTextWidth(push))
            faults << path + QStringLiteral(": its text needs %1 px, the button shows %2").arg(pushButtonTextWidth(push)).arg(inside.width());
    } else if ((qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) && button->width() < hint.width()) {
        faults << path + QStringLiteral(": %1 wide, its text needs %2").arg(button->width()).arg(hint.width());
    }
}

inline void checkLabel(const QLabel* label, const QString& path, QStringList& faults)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    const QRect room = label->contentsRect();
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            faults << path + QStringLiteral(": its wrapped text needs %1 px of height, the label has %2").arg(needed).arg(label->height());
        return;
    }
    const QSize hint = label->sizeHint();
    if (label->width() < hint.width() || label->height() < hint.height())
        faults << path + QStringLiteral(": its text needs %1, the label is %2 (%3 inside)").arg(sizeText(hint), sizeText(label->size()), sizeText(room.size()));
}

// A field, pop-up, number field or bar below the least it needs; a list
// or a text view too low for a line or for its scroll bar's arrows.
inline void checkSquashed(const QWidget* widget, const QString& path, QStringList& faults)
{
    const bool control = qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QProgressBar*>(widget);
    if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
        const int needed = header->orientation() == Qt::Horizontal ? header->sizeHint().height() : 0;
        if (header->height() < needed)
            faults << path + QStringLiteral(": a header %1 high, below the %2 its titles need").arg(header->height()).arg(needed);
        return;
    }
    // A list or a text view shows a line at least, and its scroll bars whole.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget)) {
        if (qobject_cast<const QScrollArea*>(widget))
            return;
        if (area->viewport()->height() < area->fontMetrics().height())
            faults << path + QStringLiteral(": shows %1 px of its lines, less than one").arg(area->viewport()->height());
        const QScrollBar* down = area->verticalScrollBar();
        if (down->isVisible() && down->height() < down->minimumSizeHint().height())
            faults << path + QStringLiteral(": its scroll bar is %1 high, too low for its arrows (%2)").arg(down->height()).arg(down->minimumSizeHint().height());
        const QScrollBar* across = area->horizontalScrollBar();
        if (across->isVisible() && across->width() < across->minimumSizeHint().width())
            faults << path + QStringLiteral(": its scroll bar is %1 wide, too narrow for its arrows (%2)").arg(across->width()).arg(across->minimumSizeHint().width());
        return;
    }
    if (!control)
        return;
    // A line edit inside a pop-up or a number field is that control's own.
    if (qobject_cast<const QLineEdit*>(widget) && (qobject_cast<const QComboBox*>(widget->parentWidget()) || qobject_cast<const QAbstractSpinBox*>(widget->parentWidget())))
        return;
    const QSize least = widget->minimumSizeHint().expandedTo(widget->minimumSize());
    if (widget->height() < least.height())
        faults << path + QStringLiteral(": %1 high, squashed below the %2 it needs").arg(widget->height()).arg(least.height());
    // A pop-up shows its chosen item whole.
    if (const auto* popUp = qobject_cast<const QComboBox*>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(popUp);
        option.editable = popUp->isEditable();
        option.frame = popUp->hasFrame();
        option.currentText = popUp->currentText();
        const QSize text(popUp->fontMetrics().horizontalAdvance(popUp->currentText()), popUp->fontMetrics().height());
        const int needed = popUp->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, popUp).width();
        if (popUp->width() < needed)
            faults << path + QStringLiteral(": %1 wide, \"%2\" needs %3").arg(popUp->width()).arg(popUp->currentText()).arg(needed);
    }
}

// Every tab whole in its bar; a bar that scrolls its tabs (its arrows
// shown) shows at least the chosen tab whole, left of its arrows.
inline void checkTabs(const QTabBar* bar, const QString& path, QStringList& faults)
{
    QRect seen = bar->rect();
    bool scrolls = false;
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (arrow->isVisible()) {
            scrolls = true;
            seen.setRight(std::min(seen.right(), arrow->geometry().left() - 1));
        }
    }
    for (int index = 0; index < bar->count(); ++index) {
        if (!bar->isTabVisible(index) || (scrolls && index != bar->currentIndex()))
            continue;
        if (!seen.contains(bar->tabRect(index)))
            faults << path + QStringLiteral(": the tab \"%1\" at %2 is cut by the bar %3").arg(bar->tabText(index), rectText(bar->tabRect(index)), sizeText(bar->size()));
    }
}

// A form that scrolls while an area around it scrolls too: the user has
// two scroll bars for one page.
inline void checkNestedScrolling(const QScrollArea* area, const QWidget* window, const QString& path, QStringList& faults)
{
    if (!area->verticalScrollBar()->isVisible())
        return;
    for (const QWidget* at = area->parentWidget(); at && at != window; at = at->parentWidget()) {
        if (const auto* outer = qobject_cast<const QScrollArea*>(at); outer && outer->verticalScrollBar()->isVisible())
            faults << path + QStringLiteral(": it scrolls inside ") + nameOf(outer) + QStringLiteral(", which scrolls too");
    }
}

} // namespace layoutfaults

// Every fault of the window as laid out now (none: an empty list).
inline QStringList layoutFaults(QWidget& window)
{
    using namespace layoutfaults;
    QStringList faults;
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        // A widget of no size shows nothing.
        if (!widget->isVisible() || widget->isWindow() || widget->size().isEmpty())
            continue;
        const QString path = pathOf(widget, &window);
        const QWidget* parent = widget->parentWidget();
        if (parent && !isScrolledContent(widget) && !parent->rect().contains(widget->geometry()))
            faults << path + QStringLiteral(": at %1, outside its parent's %2").arg(rectText(widget->geometry()), sizeText(parent->size()));
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            checkButton(button, path, faults);
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            checkLabel(label, path, faults);
        if (const auto* bar = qobject_cast<const QTabBar*>(widget))
            checkTabs(bar, path, faults);
        if (const auto* area = qobject_cast<const QScrollArea*>(widget))
            checkNestedScrolling(area, &window, path, faults);
        checkSquashed(widget, path, faults);
    }
    // Two controls placed by one layout over each other.
    for (const QWidget* parent : widgets + QList<QWidget*> { &window }) {
        if (!parent->isVisible() || !parent->layout())
            continue;
        QList<const QWidget*> placed;
        for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->isWindow() && !child->size().isEmpty() && lays(parent->layout(), child))
                placed.append(child);
        }
        for (qsizetype i = 0; i < placed.size(); ++i) {
            for (qsizetype j = i + 1; j < placed.size(); ++j) {
                if (placed[i]->geometry().intersects(placed[j]->geometry()))
                    faults << pathOf(placed[i], &window) + QStringLiteral(" at %1 and ").arg(rectText(placed[i]->geometry())) + nameOf(placed[j])
                            + QStringLiteral(" at %1 overlap").arg(rectText(placed[j]->geometry()));
            }
        }
    }
    return faults;
}
