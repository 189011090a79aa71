// SectionCanvas under the pointer: line fits selected and dragged, drags out, hover reports.

#include "app/plotcanvas/sectioncanvas.h"

#include "app/plotcanvas/canvasdrawing.h"
#include "framework/graphics.h"
#include "framework/picture.h"

#include <QPointer>

#include <cstdlib>
#include <utility>

namespace quorvel {

using namespace canvasdraw;

bool SectionCanvas::MouseDown(int x, int y)
{
    dragStartX = x;
    dragStartY = y;
    mLastX = x;
    mLastY = y;
    m_pressOnLines = showLines;
    m_lineDragged = false;
    m_translatedLine = nullptr;
    if (!showLines) {
        // Hidden lines cannot be grabbed: the press takes neither a handle nor a line, and the
        // drag and release that follow leave the selected line alone.
        mMovingHandle = nullptr;
        return true;
    }
    mMovingHandle = HandleHit(x, y);
    if (mMovingHandle)
        return true;
    if (hitThisLine(LineEditing.get(), x, y))
        return true;
    if (LineEditing) {
        EditHandles[1] = nullptr;
        EditHandles[2] = nullptr;
        RefreshLine(*LineEditing);
    }
    LineEditing = LineHit(x, y);
    if (LineEditing) {
        EditHandles[1] = std::make_shared<EditHandle>(LineEditing->rightHandle());
        EditHandles[2] = std::make_shared<EditHandle>(LineEditing->leftHandle());
        RefreshLine(*LineEditing);
        if (BringToFrontOnClick)
            BringToFront(*LineEditing);
    }
    return true;
}

void SectionCanvas::MouseDrag(int x, int y)
{
    std::shared_ptr<EditHandle> grabbed = m_pressOnLines ? mMovingHandle : nullptr;
    // A handle that a new layout has replaced, or whose line the owner dropped, is no longer held:
    // the selected line, if any, moves whole instead.
    if (grabbed && (!LineEditing || (grabbed != EditHandles[1] && grabbed != EditHandles[2])))
        grabbed = nullptr;
    const bool lineGrabbed = m_pressOnLines && LineEditing;

    if (!grabbed && !lineGrabbed) {
        if (std::abs(dragStartX - x) + std::abs(dragStartY - y) > 3) {
            // The picture and the text are made when a drop asks for them.
            const QPointer<SectionCanvas> self(this);
            QImage sketch = pictureSketch();
            startDragOut(
                sketch, [self] { return self ? self->MakePicture()->toImage() : QImage(); },
                [self] { return self ? self->MakeDataText() : QString(); });
            // The drag ran an event loop of its own, in which the canvas may have gone with its window.
            if (!self)
                return;
            keepSketchMemory(std::move(sketch));
            // One drag-out per press.
            dragStartX = x;
            dragStartY = y;
            m_pressOnLines = false;
            mMovingHandle = nullptr;
        }
        return;
    }
    if (x == mLastX && y == mLastY)
        return;
    m_lineDragged = true;

    LineThing& line = *LineEditing;
    // The line, its handles and its label as they are before the step and after it: the drag
    // rules' own rectangle measures from the midpoint, which can lie half a pixel off centre.
    const auto extent = [this](const LineThing& l) {
        const PixelRect r = refreshRect(l, EditHandles[1].get());
        return QRect(r.left, r.top, r.width, r.height).united(labelDiscRect(l));
    };
    const QRect before = extent(line);
    PixelRect pr;
    if (grabbed) {
        const std::shared_ptr<EditHandle>& other =
            grabbed == EditHandles[1] ? EditHandles[2] : EditHandles[1];
        const EditHandle fixed =
            other ? *other : (grabbed == EditHandles[1] ? line.leftHandle() : line.rightHandle());
        pr = dragHandleStep(line, *grabbed, fixed, x, y, mLastX, mLastY);
        m_translatedLine = nullptr; // a later move whole starts from the line as the handle left it
    } else {
        if (m_translatedLine != LineEditing) {
            m_translatedLine = LineEditing;
            m_translatedFrom = line;
        }
        pr = dragLineStep(line, EditHandles, x, y, mLastX, mLastY);
    }
    const QRect damage = QRect(pr.left, pr.top, pr.width, pr.height).united(before).united(extent(line));
    // Without the static plot (drawn again after a change) the full paint to come shows the step.
    if (!offscreenPicture.isNull() && PrepareBuffer()) {
        fw::Graphics g(&mBuffer);
        Redraw(g, damage.x(), damage.y(), damage.width(), damage.height());
    }
    showRect(damage);
    if (m_translatedLine)
        translateLineData(line, m_translatedFrom, mapping());
    else
        setLinesRawData(line);
    reportLine(line);
    mLastX = x;
    mLastY = y;
}

void SectionCanvas::MouseUp(int, int)
{
    // While the lines are hidden no release reports the selected line, not even the release of
    // a click with the zoom key, whose press never reached the plot. A click that only selects a
    // line leaves its ends as they are (taking them again from its pixels would move them) and
    // reports no edit; it still offers Model from Plot of the lines as they stand.
    if (!m_pressOnLines || !showLines || !LineEditing)
        return;
    if (m_lineDragged) {
        // A line moved whole has its data ends already; its pixel ends are rounded.
        if (m_translatedLine != LineEditing)
            setLinesRawData(*LineEditing);
        if (onLinesChanged)
            onLinesChanged(*LineEditing);
    }
    isChanged = true;
}

void SectionCanvas::Event_MouseMove(int x, int y)
{
    if (showLines) {
        if (hitThisLine(LineOver.get(), x, y))
            return;
        const bool wasOver = LineOver != nullptr;
        LineOver = LineHit(x, y);
        if (LineOver)
            reportLine(*LineOver);
        else if (wasOver)
            reportBlank();
    }
    if (trackEdges && myPolygons.size() > 1) {
        for (std::size_t i = 1; i < myPolygons.size(); ++i) {
            const PolygonThing* poly = myPolygons[i].get();
            if (poly && poly->pointInside(x, y)) {
                reportPolygonAt(x, y);
                return;
            }
        }
    }
}

void SectionCanvas::leaveEvent(QEvent* event)
{
    ScrollableCanvas::leaveEvent(event);
    // The pointer has left the plot from a line fit (or after dragging one): the readout of that line
    // goes with it, and the next entry reads the line it finds.
    if (LineOver || !m_reportedLine.expired()) {
        LineOver.reset();
        reportBlank();
    }
}

void SectionCanvas::reportLine(const LineThing& line)
{
    m_reportedPointer.reset();
    for (const auto& l : mLines)
        if (l.get() == &line)
            m_reportedLine = l;
    if (onMessage)
        onMessage(line.makeMessage(x_Max));
}

void SectionCanvas::reportPolygonAt(int x, int y)
{
    for (std::size_t i = 1; i < myPolygons.size(); ++i) {
        const PolygonThing* poly = myPolygons[i].get();
        if (poly && poly->pointInside(x, y)) {
            m_reportedLine.reset();
            m_reportedPointer = QPoint(x, y);
            if (onMessage)
                onMessage(poly->nearestTopBottom(x, y));
            return;
        }
    }
}

void SectionCanvas::reportBlank()
{
    m_reportedLine.reset();
    m_reportedPointer.reset();
    if (onMessage)
        onMessage(blankTextMessage());
}

void SectionCanvas::forgetLastReport()
{
    m_reportedLine.reset();
    m_reportedPointer.reset();
}

void SectionCanvas::repeatLastReport()
{
    if (const auto line = m_reportedLine.lock()) {
        if (std::find(mLines.begin(), mLines.end(), line) != mLines.end())
            reportLine(*line);
        else
            m_reportedLine.reset();
    } else if (m_reportedPointer) {
        reportPolygonAt(m_reportedPointer->x(), m_reportedPointer->y());
    }
}

} // namespace quorvel
