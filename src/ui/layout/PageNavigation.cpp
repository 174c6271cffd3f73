// The page controls of the layout and preview tabs.
#include "ui/layout/PageNavigation.h"

#include "ui/app/MyDocumentWindow.h"
#include "document/MyDocument.h"
#include "ui/layout/CanvasController.h"
#include "ui/layout/LayoutController.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlSite.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/ScreenText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStringList>

namespace {

MyButton* pushButton(const QString& title, QWidget* parent)
{
    // Tag 0 and not auto-default, so a button does not become the default button when it takes the
    // focus.
    auto* button = new MyButton(0, title, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

PageNavigation::PageNavigation(LayoutController& controller)
    : _controller(controller)
{
}

// Called once per tab; preview picks which pop-up member the new pop-up is stored in, and whether
// the row ends with the status line or the compact button.
QWidget* PageNavigation::buildPageControls(bool preview)
{
    auto* pages = new MyPopUpButton(0);
    (preview ? _webPage2 : _webPage) = pages;
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(lq::plainLabel(QStringLiteral("Page:")));
    pages->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pages->setMinimumContentsLength(16);
    // activated comes only from a choice the user makes, so setting the index in fillWebPages
    // never navigates; each pop-up passes itself, so either tab's choice is read from the pop-up
    // used.
    QObject::connect(pages, &QComboBox::activated, &_controller, [this, pages] { selectPage(pages); });
    row->addWidget(pages);
    auto* previous = pushButton(QStringLiteral("Previous"), bar);
    auto* next = pushButton(QStringLiteral("Next"), bar);
    auto* home = pushButton(QStringLiteral("Home"), bar);
    QObject::connect(previous, &QPushButton::clicked, &_controller, [this] { prevPage(); });
    QObject::connect(next, &QPushButton::clicked, &_controller, [this] { nextPage(); });
    QObject::connect(home, &QPushButton::clicked, &_controller, [this] { homePage(); });
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(home);
    if (preview) {
        _statusLine = lq::plainLabel();
        row->addWidget(_statusLine, 1);
    } else {
        row->addStretch(1);
        row->addWidget(_controller.canvasController().buildCompactButton(bar));
    }
    return bar;
}

void PageNavigation::fillWebPages()
{
    // Nothing changes while no page is being designed; otherwise both pop-ups get the document's
    // web items, by name, with the current page chosen.
    lq::uiFrame(&_controller, "fillWebPages", [&] {
        const std::shared_ptr<XmlAlbum> current = _controller.getAlbum();
        if (!current)
            return;
        const QList<std::shared_ptr<XmlBase>> pages = _controller.document().webItems();
        int selected = 0;
        QStringList names;
        names.reserve(pages.size());
        for (int index = 0; index < pages.size(); ++index) {
            // Matched by pointer identity; if the current page is not among the items, the first
            // item stays selected.
            if (pages[index] == current)
                selected = index;
            names.append(pages[index]->name());
        }
        for (MyPopUpButton* popUp : {_webPage, _webPage2}) {
            // Blocks the pop-up's signals while it is cleared and refilled, so listeners never see
            // the intermediate empty list or the changing index.
            const QSignalBlocker quiet(popUp);
            popUp->clear();
            // All at once: a large site's pages one by one take long.
            popUp->addItems(names);
            // -1 leaves an empty pop-up with no item chosen.
            popUp->setCurrentIndex(pages.isEmpty() ? -1 : selected);
        }
    });
}

void PageNavigation::displayStatusString()
{
    // Without a page, the status line keeps whatever text it had.
    if (_controller.getAlbum())
        _statusLine->setText(QStringLiteral("Control + Click to Edit Photos"));
}

int PageNavigation::selectedPageIndex() const
{
    // Read from the layout tab's pop-up, which fillWebPages keeps on the same index as the preview
    // tab's.
    return _webPage->currentIndex();
}

void PageNavigation::showPageAt(int index)
{
    const QList<std::shared_ptr<XmlBase>> pages = _controller.document().webItems();
    // An index outside the list, such as -1 from an empty pop-up, does nothing.
    if (index < 0 || index >= pages.size())
        return;
    _controller.setPreviewPageIndex(pages[index]->UUID(), -1);
}

void PageNavigation::selectPage(MyPopUpButton* sender)
{
    // Without a sender, the layout tab's pop-up decides.
    lq::uiFrame(&_controller, "selectPage:", [&] { showPageAt(sender ? sender->currentIndex() : selectedPageIndex()); });
}

void PageNavigation::homePage()
{
    lq::uiFrame(&_controller, "homePage:", [&] {
        if (XmlSite* site = _controller.document().site()) {
            if (const XmlBasePtr page = site->defaultAlbum())
                _controller.setPreviewPageIndex(page->UUID(), -1);
        }
    });
}

void PageNavigation::nextPage()
{
    lq::uiFrame(&_controller, "nextPage:", [&] {
        const qsizetype count = _controller.document().webItems().size();
        if (count == 0)
            return;
        // Wraps around: with 5 pages, Next from index 4 shows index 0.
        showPageAt(int((selectedPageIndex() + 1) % count));
    });
}

void PageNavigation::prevPage()
{
    lq::uiFrame(&_controller, "prevPage:", [&] {
        // A picture preview goes back to its page first.
        if (_controller.globalIndex() != -1) {
            // While a picture of the page is previewed, Previous first returns to that page
            // instead of stepping to another.
            _controller.setPreviewPageIndex(_controller.currentAlbum(), -1);
            return;
        }
        const qsizetype count = _controller.document().webItems().size();
        if (count == 0)
            return;
        // Adding count keeps the left side non-negative, since C++ % keeps the sign: with 5 pages,
        // from index 0 this is (0 - 1 + 5) % 5 = 4, the last page.
        showPageAt(int((selectedPageIndex() - 1 + count) % count));
    });
}
