/*
 * Drives the photo editor's drawing surface. It keeps one canvas, the tool chosen on the button
 * row, the selected drawing object (held weakly) and, while an insert tool is active, a callout
 * that follows the pointer until a press places it. setControls connects the panel's buttons,
 * wells, slider and zoom pop-up to the handlers, and each handler checks its control for null. The
 * selection's geometry lives in the base view (body rect, anchor and tail points): the view edits
 * it, and giveGeometryToSelection copies it back into the object, where a picture takes it as its
 * crop. The handlers run inside lq::uiFrame under the name of their action.
 */
#include "ui/editors/photo/IWCanvasView.h"

#include "model/imaging/XmlCanvas.h"
#include "model/imaging/XmlDrawArrow.h"
#include "model/imaging/XmlDrawBalloon.h"
#include "model/imaging/XmlDrawCircle.h"
#include "model/imaging/XmlDrawCloud.h"
#include "model/imaging/XmlDrawLabel.h"
#include "model/imaging/XmlDrawLetter.h"
#include "model/imaging/XmlDrawLetterBox.h"
#include "model/imaging/XmlDrawObjects.h"
#include "model/imaging/XmlDrawSquare.h"
#include "model/imaging/XmlImage.h"
#include "platform/ExceptionFrame.h"
#include "ui/widgets/CustomCursors.h"
#include "ui/widgets/MyButton.h"
#include "ui/widgets/MyColorWell.h"
#include "ui/widgets/MyLabel.h"
#include "ui/widgets/MyPopUpButton.h"
#include "ui/widgets/MySlider.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Lets callers pass control slots that the panel left empty.
void setChecked(MyButton* button, bool on)
{
    if (button)
        button->setChecked(on);
}

} // namespace

IWCanvasView::IWCanvasView(QWidget* parent)
    : IWView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

// Select, crop and any tool not listed give null, so selectTool leaves no callout to insert.
std::shared_ptr<XmlDrawObject> IWCanvasView::createForTool(int tool)
{
    switch (tool) {
    case LetterTool: return XmlDrawLetter::create();
    case LetterBoxTool: return XmlDrawLetterBox::create();
    case CloudTool: return XmlDrawCloud::create();
    case BalloonTool: return XmlDrawBalloon::create();
    case LabelTool: return XmlDrawLabel::create();
    case ArrowTool: return XmlDrawArrow::create();
    case CircleTool: return XmlDrawCircle::create();
    case SquareTool: return XmlDrawSquare::create();
    default: return nullptr;
    }
}

IWCanvasView::~IWCanvasView()
{
    // Text editing of the selection is ended before the view goes away.
    if (XmlDrawObject* selection = currentSelectedObject())
        selection->endEditingInView();
}

void IWCanvasView::setControls(const Controls& controls)
{
    _controls = controls;
    // A tool button's position in tools is its tool number: modeChange finds the clicked button
    // there.
    for (MyButton* button : _controls.tools) {
        if (!button)
            continue;
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, [this, button] { modeChange(button); });
    }
    for (MyButton* button : { _controls.fLeft, _controls.fCenter, _controls.fRight }) {
        if (!button)
            continue;
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, [this, button] { fontChange(button); });
    }
    if (MyColorWell* well = _controls.cBkgnd)
        connect(well, &MyColorWell::colorChanged, this, [this, well] { bkgndColorPressed(well); });
    if (MyColorWell* well = _controls.cFrgnd)
        connect(well, &MyColorWell::colorChanged, this, [this, well] { frgndColorPressed(well); });
    if (MySlider* slider = _controls.scaler)
        connect(slider, &QSlider::valueChanged, this, [this, slider] { scalerChange(slider); });
    if (MyPopUpButton* zoom = _controls.zoomButton)
        connect(zoom, &QComboBox::activated, this, [this, zoom] { zoomButton(zoom); });
    // The view starts with the select tool and left alignment checked.
    setChecked(_controls.tools[SelectTool], true);
    setChecked(_controls.fLeft, true);
}

XmlImage* IWCanvasView::image() const
{
    return _canvas ? _canvas->image().get() : nullptr;
}

XmlDraw* IWCanvasView::xmlobject() const
{
    return _canvas.get();
}

XmlDrawObject* IWCanvasView::currentSelectedObject() const
{
    // The pointer is weak, so an object that is no longer held elsewhere reads as null here
    // instead of being kept alive by the selection.
    return XmlDrawObject::cast(_currentSelectedObject.lock().get());
}

bool IWCanvasView::handlesOn() const
{
    // A selection without a rectangle (the picture once its crop is gone)
    // has nothing to show handles on.
    return IWView::handlesOn() || (currentSelectedObject() && !(bodyRect().isZero() && !hasTailPoint()));
}

void IWCanvasView::setShowsFillAndWatermark(bool show)
{
    _showsFillAndWatermark = show;
    update();
}

// --- Canvas and selection -----------------------------------------------------------------------

void IWCanvasView::setCanvas(const std::shared_ptr<XmlCanvas>& canvas)
{
    // The old canvas is left in the select tool with nothing selected, so no object of it stays
    // selected.
    lq::uiFrame(this, "setCanvas:", [&] {
        if (_canvas) {
            selectTool(SelectTool);
            setCurrentSelectedObject(nullptr);
            _canvas.reset();
        }
        if (canvas) {
            _canvas = canvas;
            _imageBounds = canvas->boundingRect(lq::Rect());
            selectTool(SelectTool);
            if (_controls.cBkgnd)
                _controls.cBkgnd->setColor(canvas->backgroundColor().toQColor());
            // A negative pop-up tag counts as 0, which is fit to view.
            if (_controls.zoomButton)
                applyZoom(std::max(_controls.zoomButton->selectedTag(), 0));
        } else {
            _imageBounds = lq::Rect();
        }
        showStatus();
        update();
    });
}

void IWCanvasView::setCurrentSelectedObject(XmlDrawObject* object)
{
    lq::uiFrame(this, "setCurrentSelectedObject:", [&] {
        // The previous selection stops text editing before it is replaced.
        if (XmlDrawObject* old = currentSelectedObject())
            old->endEditingInView();
        _currentSelectedObject = object ? object->sharedFromThis() : nullptr;
        if (object) {
            // The alignment buttons follow the object's alignment: right, centre, otherwise left.
            const int alignment = object->getAlignmentInViewWithTransformAndScale(this, objectToView(), 1.0f);
            setChecked(_controls.fRight, alignment == AlignRight);
            setChecked(_controls.fCenter, alignment == AlignCenter);
            setChecked(_controls.fLeft, alignment != AlignRight && alignment != AlignCenter);
            // The object's geometry is copied into the view, then written back at once through
            // giveGeometryToSelection, so object and view agree from the start.
            setBodyRect(object->bodyRect());
            setHasAnchorPoint(object->hasAnchorPoint());
            setAnchorPoint(object->anchorPoint());
            setHasTailPoint(object->hasTailPoint());
            setTailPoint(object->tailPoint());
            giveGeometryToSelection();
        } else {
            setChecked(_controls.fLeft, true);
            setChecked(_controls.fCenter, false);
            setChecked(_controls.fRight, false);
        }
        showStatus();
        update();
    });
}

void IWCanvasView::giveGeometryToSelection()
{
    XmlDrawObject* selection = currentSelectedObject();
    if (!selection)
        return;
    // A picture's body rect is its crop. While _recropping is set the crop is left alone, and the
    // rubberband's completion sets it once from the final rectangle.
    if (XmlImage* picture = XmlImage::cast(selection)) {
        if (!_recropping)
            picture->setCrop(bodyRect());
    } else {
        selection->setBodyRect(bodyRect());
    }
    // The anchor and tail points go only to objects that have them.
    if (selection->hasAnchorPoint())
        selection->setAnchorPoint(anchorPoint());
    if (selection->hasTailPoint())
        selection->setTailPoint(tailPoint());
}

void IWCanvasView::geometryDidChange()
{
    lq::uiFrame(this, "geometryDidChange", [&] {
        giveGeometryToSelection();
        showStatus();
    });
}

void IWCanvasView::showStatus()
{
    if (!_controls.Status)
        return;
    lq::Rect shown;
    if (XmlDrawObject* selection = currentSelectedObject())
        shown = selection->bodyRect();
    else if (_canvas)
        shown = _canvas->boundingRect(lq::Rect());
    // Width and height are cut to whole numbers: 120.7 by 80.2 shows "{ 120,80 }".
    _controls.Status->setText(QString::asprintf("{ %d,%d }", static_cast<int>(shown.width()), static_cast<int>(shown.height())));
    _controls.Status->repaint();
}

// --- Drawing ------------------------------------------------------------------------------------

void IWCanvasView::draw()
{
    lq::uiFrame(this, "draw", [&] {
        if (!_canvas)
            return;
        if (_showsFillAndWatermark)
            _canvas->draw();
        else
            _canvas->drawWithoutFillAndWatermark();
        // The callout that follows the pointer is drawn over the canvas, because it is not yet one
        // of the canvas's objects.
        if (_insertObject)
            _insertObject->draw();
    });
}

// --- Tools --------------------------------------------------------------------------------------

void IWCanvasView::modeChange(MyButton* sender)
{
    lq::uiFrame(this, "modeChange:", [&] {
        // A sender that is not one of the tool buttons is ignored.
        const auto found = std::find(_controls.tools.begin(), _controls.tools.end(), sender);
        if (found != _controls.tools.end())
            selectTool(static_cast<int>(found - _controls.tools.begin()));
    });
}

void IWCanvasView::selectTool(int tool)
{
    const int previous = bMode;
    // Leaving the crop tool hides the picture's crop frame.
    if (previous == CropTool) {
        if (XmlImage* picture = image())
            picture->setShowCrop(false);
        // The crop button pressed again goes back to selecting.
        if (tool == CropTool)
            tool = SelectTool;
    }
    // Any tool change drops the callout that followed the pointer.
    _insertObject.reset();
    bMode = tool;
    // Select and crop turn off mouse tracking, because only insert tools follow the pointer with
    // no button down.
    if (tool == SelectTool || tool == CropTool) {
        setMouseTracking(false);
        setCurrentSelectedObject(nullptr);
        if (tool == CropTool) {
            if (XmlImage* picture = image()) {
                picture->setShowCrop(true);
                // The crop tool selects the picture only when it already has a crop; with a zero
                // crop nothing is selected, so a press draws a new one (cropMouseDown).
                if (!picture->crop().isZero())
                    setCurrentSelectedObject(picture);
            }
        }
    } else {
        // Insert tools take the focus and track the mouse, so moves without a button reach
        // mouseMoved.
        setFocus(Qt::OtherFocusReason);
        setMouseTracking(true);
        _insertObject = createForTool(tool);
        if (_insertObject) {
            const lq::Rect bounds = image() ? image()->boundingRect(lq::Rect()) : lq::Rect();
            // The default font size is 12 for every 1000 of the picture's width plus height: 800
            // by 600 gives 1400 / 1000 * 12 = 16.8, stored as 16.
            _insertObject->setDefaultFontSize(static_cast<int>((bounds.width() + bounds.height()) / 1000 * 12));
            setHasAnchorPoint(_insertObject->hasAnchorPoint());
            setHasTailPoint(_insertObject->hasTailPoint());
        }
        setCurrentSelectedObject(nullptr);
    }
    // Exactly one tool button ends up checked. It is found by bMode, not by the requested tool,
    // because pressing crop a second time turned it into select.
    for (int i = 0; i < ToolCount; ++i)
        setChecked(_controls.tools[static_cast<std::size_t>(i)], i == bMode);
    if (bMode == ArrowTool)
        setCursor(lq::crossCursor());
    else
        unsetCursor();
    update();
}

// --- The mouse and the keyboard -------------------------------------------------------------------

void IWCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with no button pressed, while the base view is not tracking and a callout is waiting,
    // go to mouseMoved; every other move, such as a drag, goes to the base view.
    if (!isTracking() && event->buttons() == Qt::NoButton && _insertObject) {
        lq::uiFrame(this, "mouseMoved:", [&] { mouseMoved(event->position()); });
        return;
    }
    IWView::mouseMoveEvent(event);
}

void IWCanvasView::mouseMoved(const QPointF& point)
{
    if (!_insertObject)
        return;
    const lq::Point q(viewToObject().map(point));
    // The callout's previous area is repainted before it moves.
    update(refreshRect().toAlignedRect());
    const lq::Rect bounds = image() ? image()->boundingRect(lq::Rect()) : lq::Rect();
    // The callout's size follows the picture's: 100 by 80 for every 1000
    // of its width and height together.
    const float k = (bounds.width() + bounds.height()) / 1000;
    // For an 800 by 600 picture, k = 1.4, so the body is 140 by 112, centred on the pointer.
    const lq::Rect body(q.x - 50 * k, q.y - 40 * k, 100 * k, 80 * k);
    // Objects with a tail are anchored at the pointer. Others are anchored 10k to the right and
    // 70k down, which is below the body, since the body ends 40k below the pointer.
    const lq::Point anchor = _insertObject->hasTailPoint() ? q : lq::Point(q.x + 10 * k, q.y + 70 * k);
    _insertObject->setBodyRect(body);
    _insertObject->setAnchorPoint(anchor);
    _insertObject->setTailPoint(q);
    if (_controls.cBkgnd)
        _insertObject->setBackgroundColor(lq::Colour::fromQColor(_controls.cBkgnd->color()));
    if (_controls.cFrgnd)
        _insertObject->setForegroundColor(lq::Colour::fromQColor(_controls.cFrgnd->color()));
    if (_controls.scaler) {
        // The slider shows the callout's thickness; its signals are blocked so that scalerChange
        // does not run.
        const QSignalBlocker quiet(_controls.scaler);
        _controls.scaler->setValue(static_cast<int>(std::lround(_insertObject->thickness() * thicknessSteps)));
    }
    setBodyRect(body);
    setAnchorPoint(anchor);
    setTailPoint(q);
    update();
}

void IWCanvasView::mouseDown(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // Without a canvas, a press only takes the focus.
    if (!_canvas)
        return;
    const QPointF point = event->position();
    if (bMode == CropTool) {
        cropMouseDown(point);
        return;
    }
    if (XmlDrawObject* selection = currentSelectedObject()) {
        selection->endEditingInView();
        // A double-click opens the selection's text only with the select tool; with any other tool
        // it does nothing more.
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (bMode == SelectTool)
                startEditingSelection();
            return;
        }
        // A press on a handle resizes the selection. A press inside the body of an object without
        // a tail moves it. Any other press falls through to selectObjectAt, which may pick another
        // object or clear the selection.
        const int handle = grabberHitTest(point);
        if (handle >= 0) {
            resizeObjectWithEventHandle(point, handle);
            return;
        }
        if (!hasTailPoint() && viewBodyRect().contains(lq::Point(point))) {
            // A drag moves the callout; a click into it, which moves nothing,
            // opens its text for typing.
            const lq::Rect before = bodyRect();
            moveObjectWithEvent(point, [this, before] {
                lq::uiFrame(this, "moveObjectWithEvent:", [&] {
                    if (bMode == SelectTool && bodyRect() == before)
                        startEditingSelection();
                });
            });
            return;
        }
    } else if (_insertObject) {
        insertCallout(point);
        return;
    }
    selectObjectAt(point);
}

void IWCanvasView::cropMouseDown(const QPointF& point)
{
    XmlImage* picture = image();
    if (!picture)
        return;
    // A crop with a size can be resized or moved, and the thumbnail is repainted after each
    // change.
    if (currentSelectedObject() && !bodyRect().isZero()) {
        const int handle = grabberHitTest(point);
        if (handle >= 0) {
            resizeObjectWithEventHandle(point, handle, [this] { thumbViewNeedsDisplay(); });
            return;
        }
        if (viewBodyRect().contains(lq::Point(point))) {
            moveObjectWithEvent(point, [this] { thumbViewNeedsDisplay(); });
            return;
        }
    }
    // A press beside an existing crop does nothing; without one it draws one.
    if (!picture->crop().isZero())
        return;
    // While this is set, giveGeometryToSelection does not write the rubberband into the picture's
    // crop.
    _recropping = true;
    rubberbandCropRectWithEvent(point, [this] {
        lq::uiFrame(this, "rubberbandCropRectWithEvent:", [&] {
            _recropping = false;
            if (XmlImage* cropped = image())
                cropped->setCrop(bodyRect());
            // Through the select tool back to cropping, which selects the
            // picture when the new crop has a size.
            selectTool(SelectTool);
            selectTool(CropTool);
            thumbViewNeedsDisplay();
        });
    });
}

void IWCanvasView::insertCallout(const QPointF& point)
{
    // Where the pointer is, also when it has not moved since the tool was chosen.
    mouseMoved(point);
    // A shared copy, because the completions call selectTool, which resets _insertObject.
    const std::shared_ptr<XmlDrawObject> placed = _insertObject;
    _canvas->drawObjects()->addChild(placed);
    // The arrow is selected and its anchor handle dragged from the press. On release, select then
    // arrow again leaves a fresh arrow ready for the next press.
    if (bMode == ArrowTool) {
        // The arrow's point is dragged out from the press; then a fresh arrow.
        setCurrentSelectedObject(placed.get());
        calcGrabHandles();
        resizeObjectWithEventHandle(point, anchorHandle, [this] {
            lq::uiFrame(this, "resizeObjectWithEvent:handle:", [&] {
                selectTool(SelectTool);
                selectTool(ArrowTool);
            });
        });
    } else {
        const lq::Rect bounds = image() ? image()->boundingRect(lq::Rect()) : lq::Rect();
        // The same size factor that mouseMoved uses, passed on for placing the anchor.
        drawOutCallout(point, (bounds.width() + bounds.height()) / 1000);
    }
    showStatus();
    update();
}

void IWCanvasView::drawOutCallout(const QPointF& press, float k)
{
    XmlDrawObject* placed = _insertObject.get();
    setCurrentSelectedObject(placed);
    // The default placement from mouseMoved is saved, to be restored if the press turns out to be
    // a mere click.
    const lq::Rect placedBody = bodyRect();
    const lq::Point placedAnchor = anchorPoint();
    // The box grows from the press by its lower right corner, which follows the pointer.
    setViewBodyRect(lq::Rect(static_cast<float>(press.x()), static_cast<float>(press.y()), 0, 0));
    calcGrabHandles();
    constexpr int lowerRightHandle = 2;
    resizeObjectWithEventHandle(press, lowerRightHandle, [this, placedBody, placedAnchor, k] {
        lq::uiFrame(this, "resizeObjectWithEvent:handle:", [&] {
            const lq::Rect drawn = viewBodyRect();
            // When neither side grew past minimumSize, the press was a click, and the callout
            // keeps its default size and anchor. Otherwise the drawn box stays and the anchor is
            // placed under it.
            if (drawn.width() <= minimumSize && drawn.height() <= minimumSize) {
                setBodyRect(placedBody);
                setAnchorPoint(placedAnchor);
            } else {
                // The pointer where the tool puts it: below the box, a little right of its middle.
                const lq::Rect body = bodyRect();
                // For example, with midX 200, maxY 150 and k 1.4, the anchor goes to (214, 192).
                setAnchorPoint(lq::Point(body.midX() + 10 * k, body.maxY() + 30 * k));
            }
            giveGeometryToSelection();
            selectTool(SelectTool);
            showStatus();
            update();
        });
    });
}

void IWCanvasView::startEditingSelection()
{
    XmlDrawObject* selection = currentSelectedObject();
    // Only objects with a text box can be edited; the colour wells are set inactive before editing
    // starts.
    if (!selection || !selection->hasTextbox())
        return;
    for (MyColorWell* well : { _controls.cBkgnd, _controls.cFrgnd }) {
        if (well)
            well->setActive(false);
    }
    selection->startEditingWithEventInViewWithTransformAndScale(nullptr, this, objectToView(), scale());
}

void IWCanvasView::selectObjectAt(const QPointF& point)
{
    // The hit test works in object coordinates. A miss gives null, which clears the selection, and
    // bringObjectToTop is called with it all the same.
    XmlDrawObject* found = _canvas->objectAtPoint(lq::Point(viewToObject().map(point)));
    setCurrentSelectedObject(found);
    _canvas->bringObjectToTop(found);
    if (found) {
        // The wells and the slider take the picked object's colours and thickness. With nothing
        // picked, the background well shows the canvas's colour.
        if (_controls.cBkgnd)
            _controls.cBkgnd->setColor(found->backgroundColor().toQColor());
        if (_controls.cFrgnd)
            _controls.cFrgnd->setColor(found->foregroundColor().toQColor());
        if (_controls.scaler) {
            const QSignalBlocker quiet(_controls.scaler);
            _controls.scaler->setValue(static_cast<int>(std::lround(found->thickness() * thicknessSteps)));
        }
        setFocus(Qt::MouseFocusReason);
    } else if (_controls.cBkgnd) {
        _controls.cBkgnd->setColor(_canvas->backgroundColor().toQColor());
    }
    update();
}

void IWCanvasView::keyPressEvent(QKeyEvent* event)
{
    lq::uiFrame(this, "keyDown:", [&] { keyDown(event); });
    // No key goes further, whether it did something or not.
    event->accept();
}

void IWCanvasView::keyDown(QKeyEvent* event)
{
    // Only Backspace and Delete do anything.
    if (event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete)
        return;
    XmlDrawObject* selection = currentSelectedObject();
    if (!selection || !_canvas)
        return;
    // For a picture, only the crop is cleared. Any other object is unselected first, so its
    // editing ends while it is still on the canvas, and is then removed.
    if (XmlImage* picture = XmlImage::cast(selection)) {
        // The crop goes; the picture stays selected.
        setBodyRect(lq::Rect());
        picture->setShowCrop(false);
        picture->setCrop(lq::Rect());
        thumbViewNeedsDisplay();
    } else {
        setCurrentSelectedObject(nullptr);
        _canvas->drawObjects()->removeChild(selection);
    }
    showStatus();
    update();
}

// --- Controls -----------------------------------------------------------------------------------

void IWCanvasView::fontChange(MyButton* sender)
{
    lq::uiFrame(this, "fontChange:", [&] {
        const std::pair<MyButton*, int> buttons[] = {
            { _controls.fLeft, AlignLeft }, { _controls.fCenter, AlignCenter }, { _controls.fRight, AlignRight }
        };
        // The other buttons are unchecked, and the sender's alignment goes to the selection, if
        // there is one.
        for (const auto& [button, alignment] : buttons) {
            if (button != sender) {
                setChecked(button, false);
            } else if (XmlDrawObject* selection = currentSelectedObject()) {
                selection->setAlignmentInViewWithTransformAndScale(alignment, this, objectToView(), 1.0f);
            }
        }
        // The sender is checked again, because clicking a checkable button that is already on
        // would otherwise turn it off.
        setChecked(sender, true);
        setFocus(Qt::OtherFocusReason);
        update();
    });
}

void IWCanvasView::bkgndColorPressed(MyColorWell* sender)
{
    lq::uiFrame(this, "bkgndColorPressed:", [&] {
        const lq::Colour colour = lq::Colour::fromQColor(sender->color());
        // With nothing selected, the background colour goes to the canvas. The foreground colour
        // has no such fallback.
        if (XmlDrawObject* selection = currentSelectedObject())
            selection->setBackgroundColor(colour);
        else if (_canvas)
            _canvas->setBackgroundColor(colour);
        update();
    });
}

void IWCanvasView::frgndColorPressed(MyColorWell* sender)
{
    lq::uiFrame(this, "frgndColorPressed:", [&] {
        if (XmlDrawObject* selection = currentSelectedObject())
            selection->setForegroundColor(lq::Colour::fromQColor(sender->color()));
        redisplayObject();
    });
}

void IWCanvasView::scalerChange(MySlider* sender)
{
    lq::uiFrame(this, "scalerChange:", [&] {
        if (XmlDrawObject* selection = currentSelectedObject())
            selection->setThickness(static_cast<float>(sender->value()) / thicknessSteps);
        update();
    });
}

// --- Zoom ---------------------------------------------------------------------------------------

void IWCanvasView::zoomButton(MyPopUpButton* sender)
{
    lq::uiFrame(this, "zoomButton:", [&] {
        applyZoom(std::max(sender->selectedTag(), 0));
        update();
    });
}

void IWCanvasView::applyZoom(int percent)
{
    // Tag 0 means fit to view: the scale is left as it is and the view takes the visible size.
    // Otherwise 150 gives a scale of 1.5.
    _fitToScale = percent == 0;
    if (!_fitToScale)
        setScale(static_cast<float>(percent) / 100);
    recalcFrameInView();
}

void IWCanvasView::recalcFrameInView()
{
    // At a fixed zoom the view is at least the visible size, and larger where the scaled canvas
    // is: a 1000 by 800 canvas at 1.5 needs 1500 by 1200.
    const QSize visible = parentWidget() ? parentWidget()->size() : size();
    if (_fitToScale || !_canvas) {
        resize(visible);
        return;
    }
    const lq::Rect bounds = _canvas->boundingRect(lq::Rect());
    resize(std::max(visible.width(), static_cast<int>(std::ceil(bounds.width() * scale()))),
           std::max(visible.height(), static_cast<int>(std::ceil(bounds.height() * scale()))));
}

void IWCanvasView::centerButton()
{
    lq::uiFrame(this, "centerButton:", [&] {
        if (_canvas)
            _imageBounds = _canvas->boundingRect(lq::Rect());
        applyZoom(_controls.zoomButton ? std::max(_controls.zoomButton->selectedTag(), 0) : 0);
        update();
        // The picture is drawn in the middle of the view: scroll there.
        for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
            if (auto* scroller = qobject_cast<QAbstractScrollArea*>(above)) {
                for (QScrollBar* bar : { scroller->horizontalScrollBar(), scroller->verticalScrollBar() })
                    bar->setValue((bar->minimum() + bar->maximum()) / 2);
                break;
            }
        }
    });
}

// The thumbnail is repainted after crop changes, if the panel has one.
void IWCanvasView::thumbViewNeedsDisplay()
{
    if (_controls.thumbView)
        _controls.thumbView->update();
}
