#pragma once
#include "ui/widgets/MyTabViewItem.h"

#include <QTabWidget>

#include <memory>
#include <vector>

// Tabs addressed by their items' identifiers. Items stay with the tab view
// while they are removed from the tabs (so they can be inserted again), and
// an item's view can be swapped while it is shown. As QTabWidget, it asks
// the room of its tallest page, unless it is told to ask only what the page
// shown needs (setHeightOfShownPage).
class MyTabView : public QTabWidget {
    Q_OBJECT
public:
    explicit MyTabView(QWidget* parent = nullptr);
    ~MyTabView() override;

    MyTabViewItem* addTabViewItem(const QString& identifier, const QString& label, QWidget* view);
    // The item of the identifier, shown or not; nullptr when there is none.
    MyTabViewItem* tabViewItemWithIdentifier(const QString& identifier) const;
    // The tab index of the identifier's item, or -1 when it is not shown.
    int indexOfTabViewItemWithIdentifier(const QString& identifier) const;
    // Takes the item's tab away; the item and its view stay.
    void removeTabViewItem(const QString& identifier);
    // Shows a removed item again at the index (the end when out of range).
    void insertTabViewItem(const QString& identifier, int index);
    // Shows the items of the identifiers, in that order, and no other, the
    // first one selected. The items already shown in that order keep their
    // tabs: their views are neither taken out nor shown again, so that
    // showing the same tabs again costs no more than choosing the first.
    void showTabViewItems(const QStringList& identifiers);
    bool selectTabViewItemWithIdentifier(const QString& identifier);
    // The identifier of the selected tab, or "".
    QString selectedIdentifier() const;
    // Shows another view in the item's tab; the old view is deleted.
    void setViewOfItem(const QString& identifier, QWidget* view);
    // Shows another view in the item's tab and hands the old one back to the
    // caller, without a parent (nullptr when there is no such item, or the
    // item shows that view already).
    QWidget* swapViewOfItem(const QString& identifier, QWidget* view);
    // Every item's label from "TabView<identifier>".
    void localize();

    // Whether the tabs ask of their layout only the height the page shown
    // needs (its size hint and minimum), so that what stands beside them
    // takes the rest; by default the tallest page's.
    void setHeightOfShownPage(bool shownPage);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    std::vector<std::unique_ptr<MyTabViewItem>> _items;
    bool _heightOfShownPage = false;
};
