#include "ui/widgets/MyTabView.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

// The least height of a page, as the tabs' stack of pages counts it (Qt's
// smart minimum: its minimum height if set, else its minimum size hint, or
// its size hint where it may not shrink; nothing for an ignored height).
int leastHeight(const QWidget& page)
{
    const QSizePolicy::Policy policy = page.sizePolicy().verticalPolicy();
    int least = 0;
    if (policy != QSizePolicy::Ignored)
        least = policy & QSizePolicy::ShrinkFlag ? page.minimumSizeHint().height()
                                                 : std::max(page.sizeHint().height(), page.minimumSizeHint().height());
    least = std::min(least, page.maximumHeight());
    if (page.minimumHeight() > 0)
        least = page.minimumHeight();
    return std::max(least, 0);
}

} // namespace

MyTabView::MyTabView(QWidget* parent)
    : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (_heightOfShownPage)
            updateGeometry();
    });
}

void MyTabView::setHeightOfShownPage(bool shownPage)
{
    _heightOfShownPage = shownPage;
    updateGeometry();
}

QSize MyTabView::sizeHint() const
{
    QSize size = QTabWidget::sizeHint();
    if (!_heightOfShownPage || !currentWidget())
        return size;
    // QTabWidget asks the room of its tallest page shown in a tab.
    int tallest = -1;
    for (int index = 0; index < count(); ++index) {
        if (isTabVisible(index))
            tallest = std::max(tallest, widget(index)->sizeHint().height());
    }
    if (tallest >= 0)
        size.setHeight(size.height() - tallest + std::max(currentWidget()->sizeHint().height(), 0));
    return size;
}

QSize MyTabView::minimumSizeHint() const
{
    QSize size = QTabWidget::minimumSizeHint();
    if (!_heightOfShownPage || !currentWidget())
        return size;
    // QTabWidget asks the least height of its tallest page, shown in a tab or not.
    int tallest = 0;
    for (int index = 0; index < count(); ++index)
        tallest = std::max(tallest, leastHeight(*widget(index)));
    size.setHeight(size.height() - tallest + leastHeight(*currentWidget()));
    return size;
}

MyTabView::~MyTabView()
{
    // Shown views belong to the tab widget's pages; hand them to the items,
    // which delete the views that no widget owns.
    while (count() > 0) {
        QWidget* page = widget(0);
        removeTab(0);
        page->setParent(nullptr);
    }
}

MyTabViewItem* MyTabView::addTabViewItem(const QString& identifier, const QString& label, QWidget* view)
{
    _items.push_back(std::make_unique<MyTabViewItem>(identifier, label, view));
    MyTabViewItem* item = _items.back().get();
    addTab(item->view(), item->label());
    return item;
}

MyTabViewItem* MyTabView::tabViewItemWithIdentifier(const QString& identifier) const
{
    for (const auto& item : _items) {
        if (item->identifier() == identifier)
            return item.get();
    }
    return nullptr;
}

int MyTabView::indexOfTabViewItemWithIdentifier(const QString& identifier) const
{
    const MyTabViewItem* item = tabViewItemWithIdentifier(identifier);
    return item ? indexOf(item->view()) : -1;
}

void MyTabView::removeTabViewItem(const QString& identifier)
{
    const int index = indexOfTabViewItemWithIdentifier(identifier);
    if (index < 0)
        return;
    QWidget* page = widget(index);
    removeTab(index);
    page->setParent(nullptr);
}

void MyTabView::insertTabViewItem(const QString& identifier, int index)
{
    MyTabViewItem* item = tabViewItemWithIdentifier(identifier);
    if (!item || indexOf(item->view()) >= 0)
        return;
    if (index < 0 || index > count())
        index = count();
    insertTab(index, item->view(), item->label());
}

void MyTabView::showTabViewItems(const QStringList& identifiers)
{
    // The tabs shown now, by their places in the wanted order (-1: not wanted).
    QList<int> places;
    for (int index = 0; index < count(); ++index) {
        const MyTabViewItem* item = nullptr;
        for (const auto& candidate : _items)
            if (candidate->view() == widget(index))
                item = candidate.get();
        places.append(item ? static_cast<int>(identifiers.indexOf(item->identifier())) : -1);
    }
    // The most tabs that are already in the wanted order stay (the longest
    // rising run of places); every other tab is taken out.
    QList<int> longest(places.size(), 0);
    QList<int> before(places.size(), -1);
    int end = -1;
    for (int i = 0; i < places.size(); ++i) {
        if (places[i] < 0)
            continue;
        longest[i] = 1;
        for (int j = 0; j < i; ++j) {
            if (places[j] >= 0 && places[j] < places[i] && longest[j] + 1 > longest[i]) {
                longest[i] = longest[j] + 1;
                before[i] = j;
            }
        }
        if (end < 0 || longest[i] > longest[end])
            end = i;
    }
    QList<bool> stays(places.size(), false);
    for (int i = end; i >= 0; i = before[i])
        stays[i] = true;
    QStringList leaving;
    for (int index = 0; index < count(); ++index) {
        if (stays[index])
            continue;
        for (const auto& item : _items)
            if (item->view() == widget(index))
                leaving.append(item->identifier());
    }
    for (const QString& identifier : leaving)
        removeTabViewItem(identifier);
    // The others are put in their places, in order.
    int shown = 0;
    for (const QString& identifier : identifiers) {
        if (indexOfTabViewItemWithIdentifier(identifier) < 0)
            insertTabViewItem(identifier, shown);
        if (indexOfTabViewItemWithIdentifier(identifier) >= 0)
            ++shown;
    }
    if (count() > 0)
        setCurrentIndex(0);
}

bool MyTabView::selectTabViewItemWithIdentifier(const QString& identifier)
{
    const int index = indexOfTabViewItemWithIdentifier(identifier);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

QString MyTabView::selectedIdentifier() const
{
    QWidget* page = currentWidget();
    for (const auto& item : _items) {
        if (page && item->view() == page)
            return item->identifier();
    }
    return QString();
}

void MyTabView::setViewOfItem(const QString& identifier, QWidget* view)
{
    delete swapViewOfItem(identifier, view);
}

QWidget* MyTabView::swapViewOfItem(const QString& identifier, QWidget* view)
{
    MyTabViewItem* item = tabViewItemWithIdentifier(identifier);
    if (!item || item->view() == view)
        return nullptr;
    const int index = indexOf(item->view());
    const bool selected = index >= 0 && index == currentIndex();
    // Swapping the shown tab's page must not read as the user choosing a tab.
    const QSignalBlocker quiet(this);
    QWidget* old = item->takeView(view);
    if (index >= 0) {
        removeTab(index);
        insertTab(index, item->view(), item->label());
        if (selected)
            setCurrentIndex(index);
    }
    if (old)
        old->setParent(nullptr);
    return old;
}

void MyTabView::localize()
{
    for (const auto& item : _items) {
        item->localize();
        const int index = indexOf(item->view());
        if (index >= 0)
            setTabText(index, item->label());
    }
}
