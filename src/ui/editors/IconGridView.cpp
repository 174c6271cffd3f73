/*
 * Lays out the children of the shown element as a grid of equal cells, each an item box with a
 * caption strip under it, and draws icons, placeholders, selection frames and captions into them.
 * The column count follows the parent widget's width, which an event filter watches for resizes so
 * fitMe can re-lay the grid; fitSize grows the view to the grid and at least to the parent.
 * positionsMeeting turns a rectangle to repaint into the range of positions to draw. Photos whose
 * icons can be made but are not yet ready are noted per document while drawing and made together
 * by makeNotedIcons.
 */
#include "ui/editors/IconGridView.h"

#include "model/core/DocumentBase.h"
#include "model/site/XmlPhoto.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace {

// Whole cells: the quotient truncated towards zero.
int wholeCells(qreal length, qreal cell)
{
    return static_cast<int>(std::trunc(length / cell));
}

// How far a cell's drawing reaches past the cell itself: the selection
// frame, 4 outside the item and up to 3 wide, at a margin under 20.
constexpr qreal cellReach = 8;

// The size of a photo's icon (XmlPhoto's internal icon at most).
constexpr QSizeF iconBox(120, 90);

} // namespace

IconGridView::CaptionLayout::CaptionLayout()
    : container(std::make_shared<lq::TextContainer>(QSizeF(1000000, 1000000)))
{
    // The container is effectively unbounded; drawTextContentsInRect narrows its width to each
    // caption before laying out.
    layoutManager.addTextContainer(container);
}

IconGridView::IconGridView(QSizeF itemSize, qreal leftMargin, QWidget* parent)
    : QWidget(parent)
    , _itemSize(itemSize)
    , _leftMargin(leftMargin)
{
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(false);
    watchSuperview();
}

IconGridView::~IconGridView() = default;

int IconGridView::numObjects() const
{
    return lq::uiFrame(this, "numObjects", [&] {
        const XmlBasePtr shown = xmlobject();
        // With no shown element the grid has no objects.
        return shown ? shown->numberChildren() : 0;
    });
}

// --- Geometry -------------------------------------------------------------------------

QSizeF IconGridView::cellSize() const
{
    // Item plus 20 across and 40 down: a 120 by 90 item gives a 140 by 130 cell. The 40 is the 10
    // above the item, the 10 gap and the 20-high caption, so a caption ends on its cell's bottom.
    return QSizeF(_itemSize.width() + 20, _itemSize.height() + 40);
}

qreal IconGridView::superviewWidth() const
{
    // Before the view has a parent, its own width decides the columns.
    return _superview ? _superview->width() : width();
}

int IconGridView::numColumns() const
{
    const qreal cellWidth = cellSize().width();
    // Guards the division in wholeCells.
    if (cellWidth == 0)
        return 1;
    // Whole cells only, never fewer than one: 500 across with 140-wide cells gives 3 columns, and
    // 100 across still gives 1.
    return std::max(1, wholeCells(superviewWidth(), cellWidth));
}

int IconGridView::numRows() const
{
    const int positions = numberOfPositions();
    if (positions <= 0)
        return 0;
    const int columns = numColumns();
    // Rounded up: 7 positions in 3 columns need 3 rows.
    return (positions + columns - 1) / columns;
}

QSizeF IconGridView::sizeOfView() const
{
    // Whole columns only; fitSize makes up the rest of the parent's width.
    return QSizeF(numColumns() * cellSize().width(), numRows() * cellSize().height());
}

QRectF IconGridView::rectOfObjectAtIndex(int position) const
{
    const int columns = numColumns();
    // Row-major: with 3 columns position 4 is column 1, row 1, so with 140 by 130 cells its item
    // starts 140 plus the left margin across and 140 down.
    const int column = position % columns;
    const int row = position / columns;
    const QSizeF cell = cellSize();
    return QRectF(QPointF(column * cell.width() + _leftMargin, row * cell.height() + 10), _itemSize);
}

QRectF IconGridView::captionRectOfObjectAtIndex(int position) const
{
    const QRectF item = rectOfObjectAtIndex(position);
    // 10 under the item, as wide as the item and 20 high.
    return QRectF(item.x(), item.y() + item.height() + 10, item.width(), 20);
}

std::pair<int, int> IconGridView::positionsMeeting(const QRect& rect) const
{
    const int positions = numberOfPositions();
    const QSizeF cell = cellSize();
    // {0, -1} is the empty range, its last below its first.
    if (positions <= 0 || rect.isEmpty())
        return { 0, -1 };
    // Cells with no height cannot be sorted into rows, so every position is returned.
    if (cell.height() <= 0)
        return { 0, positions - 1 };
    const int columns = numColumns();
    // Rows are widened by cellReach on both sides so a selection frame spilling from a
    // neighbouring row is repainted: for 130-high cells and a rect from 135 to 259, the first row
    // is floor(127 / 130) = 0 and the last floor(268 / 130) = 2.
    const int firstRow = std::max(0, static_cast<int>(std::floor((rect.top() - cellReach) / cell.height())));
    // QRect's bottom() is one less than its far edge, hence the + 1.
    const int lastRow = static_cast<int>(std::floor((rect.bottom() + 1 + cellReach) / cell.height()));
    // A rect wholly above the grid's reach.
    if (lastRow < firstRow)
        return { 0, -1 };
    // Whole rows, clamped to the last position: with 3 columns and 7 positions, rows 0 to 2 end at
    // min(6, 8) = 6. 64 bits keep the row-times-columns product from overflowing int.
    const qint64 last = std::min<qint64>(positions - 1, (qint64(lastRow) + 1) * columns - 1);
    return { firstRow * columns, static_cast<int>(last) };
}

void IconGridView::fitMe()
{
    fitSize();
    update();
}

void IconGridView::fitSize()
{
    const QSizeF content = sizeOfView();
    const QSize visible = _superview ? _superview->size() : size();
    // At least the visible size, so the view covers its parent even with few icons; content sizes
    // round up so the last column or row is not clipped.
    const QSize fitted(std::max(static_cast<int>(std::ceil(content.width())), visible.width()),
        std::max(static_cast<int>(std::ceil(content.height())), visible.height()));
    // Resized only on a real change.
    if (fitted != size())
        resize(fitted);
}

QScrollArea* IconGridView::makeScrollView(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The columns follow the width, so there is never anything to scroll sideways.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area keeps the view's own size; fitSize sets it.
    area->setWidgetResizable(false);
    area->setBackgroundRole(QPalette::Base);
    // setWidget reparents the view into the area's viewport; the ParentChange this brings makes
    // the viewport the superview whose width sets the columns.
    area->setWidget(this);
    return area;
}

// --- Superview ------------------------------------------------------------------------

void IconGridView::watchSuperview()
{
    // Runs from the constructor and on each ParentChange: the filter moves from the old parent to
    // the new, so one parent at a time is watched.
    if (_superview == parentWidget())
        return;
    if (_superview)
        _superview->removeEventFilter(this);
    _superview = parentWidget();
    if (_superview)
        _superview->installEventFilter(this);
}

bool IconGridView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchSuperview();
    return QWidget::event(event);
}

bool IconGridView::eventFilter(QObject* watched, QEvent* event)
{
    // The columns follow the superview's width.
    if (watched == _superview && event->type() == QEvent::Resize)
        fitMe();
    // The parent still gets its resize; the filter only listens.
    return QWidget::eventFilter(watched, event);
}

// --- Drawing --------------------------------------------------------------------------

void IconGridView::drawIconInRect(QPainter& painter, const QImage& icon, const QRectF& rect)
{
    if (icon.isNull())
        return;
    const QSizeF size = icon.deviceIndependentSize();
    QRectF source(QPointF(), size);
    QPointF at;
    // A narrower icon is centred; a wider one keeps its left part, cut to the rect's width.
    if (rect.width() > size.width()) {
        at.setX(rect.x() + (rect.width() - size.width()) / 2);
    } else {
        at.setX(rect.x());
        source.setWidth(rect.width());
    }
    if (rect.height() > size.height()) {
        at.setY(rect.y() + (rect.height() - size.height()) / 2);
    } else {
        // The lower part of the picture shows, its lower edge on the item's.
        at.setY(rect.y());
        // setTop keeps the bottom edge, so the source shrinks to the rect's height: a 120-high
        // icon in a 90-high rect draws its rows 30 to 120.
        source.setTop(size.height() - rect.height());
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The source rect is in device-independent units, the image in pixels: at ratio 2 a 120 by 90
    // area is read from 240 by 180 pixels.
    const qreal ratio = icon.devicePixelRatio();
    painter.drawImage(QRectF(at, source.size()), icon,
        QRectF(source.topLeft() * ratio, source.size() * ratio));
}

QImage IconGridView::photoIcon(XmlPhoto& photo, bool* waiting)
{
    bool toMake = false;
    // A null icon with toMake false cannot be made; only a missing icon that can be made counts as
    // waiting.
    const QImage icon = photo.madeIconImage(&toMake);
    *waiting = icon.isNull() && toMake;
    if (*waiting) {
        // Noted by UUID under the photo's document for makeNotedIcons, one call per document; a
        // photo with no document is not noted.
        if (DocumentBase* document = photo.myDocument())
            _iconsToMake[document].append(photo.UUID());
    }
    return icon;
}

void IconGridView::drawPlaceholderInRect(QPainter& painter, const QRectF& rect)
{
    // The icon box, shrunk to fit the rect and centred: in a 200 by 150 rect a 120 by 90 box sits
    // 40 across and 30 down.
    const QSizeF size = iconBox.boundedTo(rect.size());
    const QRectF box(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2, size.width(),
        size.height());
    painter.save();
    painter.setPen(QPen(QColor(200, 200, 200), 1));
    painter.setBrush(QColor(236, 236, 236));
    // The half-pixel inset puts the 1-wide line on whole pixels inside the box.
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

void IconGridView::makeNotedIcons()
{
    // The queue is emptied before any icon is made, so notes added meanwhile wait for the next
    // call; a photo drawn twice before this call is listed twice.
    const QHash<DocumentBase*, QStringList> noted = std::exchange(_iconsToMake, {});
    for (auto it = noted.cbegin(); it != noted.cend(); ++it)
        it.key()->makeInternalImages(it.value());
}

void IconGridView::drawSelectionFrame(QPainter& painter, const QRectF& item, qreal lineWidth, const QColor& colour)
{
    painter.save();
    painter.setPen(QPen(colour, lineWidth));
    painter.setBrush(Qt::NoBrush);
    // 4 outside the item on every side, within cellReach.
    painter.drawRect(item.adjusted(-4, -4, 4, 4));
    painter.restore();
}

void IconGridView::makeTextStorage(const QString& text)
{
    lq::TextAttributes attributes;
    // Helvetica-Bold 12, else Helvetica 12; with neither installed the attributes keep their
    // default font and the lack is logged.
    std::optional<lq::Font> font = lq::Font::withName(QStringLiteral("Helvetica-Bold"), 12);
    if (!font || !font->isInstalled())
        font = lq::Font::withName(QStringLiteral("Helvetica"), 12);
    if (font && font->isInstalled())
        attributes.font = *font;
    else
        lq::log(QStringLiteral("No Helvetica Font installed"));
    lq::ParagraphStyle style = lq::ParagraphStyle::defaultStyle();
    style.tabStops = lq::standardTabStops();
    style.alignment = lq::TextAlignment::Center;
    attributes.paragraphStyle = style;
    // The one text storage is refilled for each caption.
    _contents->setText(lq::StyledText(text, attributes));
}

void IconGridView::drawTextContentsInRect(QPainter& painter, const QString& text, const QRectF& rect)
{
    lq::uiFrame(this, "DrawTextContents:inRect:", [&] {
        if (!hasTextBox() || text.isEmpty())
            return;
        makeTextStorage(text);
        CaptionLayout& layout = captionLayout();
        // The caption wraps at the rect's width; only glyphs within the rect's height are drawn.
        layout.container->setContainerSize(QSizeF(rect.width(), 1000000));
        layout.layoutManager.setTextStorage(_contents);
        // The bounding rect is in the container's own coordinates, hence the zero origin; drawing
        // then places it at the rect's corner.
        const lq::Range glyphs = layout.layoutManager.glyphRangeForBoundingRect(QRectF(0, 0, rect.width(), rect.height()), layout.container.get());
        if (glyphs.length > 0)
            layout.layoutManager.drawGlyphsForGlyphRange(glyphs, rect.topLeft(), &painter);
        // Detached so the shared layout holds no text between captions.
        layout.layoutManager.setTextStorage(nullptr);
    });
}
