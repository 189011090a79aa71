// SectionCanvas on the screen: the composed buffer, its repaints and the line fits drawn over it.

#include "app/plotcanvas/sectioncanvas.h"

#include "app/plotcanvas/canvasdrawing.h"
#include "app/plotcanvas/markerstamps.h"
#include "app/shell/utilities.h"
#include "framework/dialogs.h"
#include "framework/graphics.h"
#include "framework/inputorder.h"
#include "framework/window.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace quorvel {

using namespace canvasdraw;

void SectionCanvas::paintBare(fw::Graphics& g, const QRect& r)
{
    g.painter().fillRect(r, palette().brush(QPalette::Window));
}

bool SectionCanvas::ComposesAhead()
{
    // A fifth of a frame: the plot or section of thousands of geophones, not that of a few dozen.
    constexpr double kLongCompose = 3.0;
    return composeAheadAlways || m_lastComposeMs >= kLongCompose;
}

bool SectionCanvas::PaintWhileComposing(fw::Graphics& g)
{
    if (mBuffer.isNull() || !limitsValid())
        return false;
    g.painter().drawImage(QPoint(0, 0), mBuffer);
    for (const QRect& r : QRegion(rect()) - QRegion(mBuffer.rect()))
        paintBare(g, r);
    return true;
}

void SectionCanvas::ComposeAhead()
{
    if (limitsValid())
        composePicture(width(), height(), true);
}

bool SectionCanvas::composePicture(int width, int height, bool withTurn)
{
    // The picture of the last paint is drawn anew in place when nothing else holds it, which
    // spares a fresh allocation of the whole canvas at every paint.
    QImage pic;
    if (offscreenPicture.width() == width && offscreenPicture.height() == height &&
        offscreenPicture.isDetached()) {
        pic = std::exchange(offscreenPicture, QImage());
    } else {
        // The picture of another size is drawn anew whole: its memory goes first, for the new one.
        offscreenPicture = QImage();
        pic = newPicture(width, height);
    }
    if (pic.isNull())
        return false;
    QElapsedTimer clock;
    clock.start();
    fillMargins(pic);
    const int changes = changeCount();
    {
        fw::Graphics pg(&pic);
        m_turnHalfway = withTurn;
        DrawPlot(pg);
        m_turnHalfway = false;
        if (onPaint)
            onPaint(pg);
    }
    // The layers lie over the static plot and under the line fits: they are composed with it, once,
    // and each paint copies them. Many layers are a long stretch of their own: composed ahead, the
    // window system is answered before them.
    if (countPolygons() > 0 && changeCount() == changes) {
        if (withTurn && countPolygons() >= turnBeforePolygonsFrom)
            fw::answerWindowSystem();
        if (changeCount() == changes) {
            fw::Graphics fg(&pic);
            drawPolygons(fg);
        }
    }
    m_lastComposeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // Resized or changed in a turn the points or the layers gave: the picture is drawn again, whole.
    if (changeCount() != changes)
        return true;
    offscreenPicture = std::move(pic);
    return true;
}

void SectionCanvas::Paint(fw::Graphics& g)
{
    if (!limitsValid()) {
        paintBare(g, rect());
        return;
    }
    const bool ready =
        composedAhead() && offscreenPicture.width() == g.width() && offscreenPicture.height() == g.height();
    if (!ready && !composePicture(g.width(), g.height())) {
        reportOutOfMemory();
        paintBare(g, rect());
        return;
    }
    if (!PrepareBuffer()) {
        paintBare(g, rect());
        return;
    }
    {
        fw::Graphics bg(&mBuffer);
        Redraw(bg, 0, 0, width(), height());
    }
    g.painter().drawImage(QPoint(0, 0), mBuffer);
    prepareSketchMemory();
}

void SectionCanvas::fillMargins(QImage& pic) const
{
    // DrawPlot begins by filling the plot area, edges included, with an opaque ColorFill: white
    // is needed only around it.
    const int w = pic.width(), h = pic.height();
    const int l = std::max(x_bottom, 0), t = std::max(y_top, 0);
    const int r = std::min(x_top, w - 1), b = std::min(y_bottom, h - 1);
    if (ColorFill.alpha() != 255 || r < l || b < t || pic.depth() != 32) {
        pic.fill(Qt::white);
        return;
    }
    const QRgb white = qRgba(255, 255, 255, 255);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
        if (y < t || y > b) {
            std::fill(line, line + w, white);
        } else {
            std::fill(line, line + l, white);
            std::fill(line + r + 1, line + w, white);
        }
    }
}

void SectionCanvas::paintDamaged(fw::Graphics& g, const QRect& r)
{
    // While the limits are not valid the canvas shows nothing, not even the last composed image.
    if (mBuffer.isNull() || !limitsValid()) {
        paintBare(g, r);
        return;
    }
    g.painter().drawImage(r.topLeft(), mBuffer, r);
}

void SectionCanvas::Redraw(fw::Graphics& g, int left, int top, int width, int height)
{
    const QRect r(left, top, std::max(width, 0), std::max(height, 0));
    QImage* target = rasterTarget(g);
    if (target != nullptr && !offscreenPicture.isNull() && target->format() == offscreenPicture.format()) {
        // The static plot copied line by line: the same pixels as the painter's copy, which for
        // a rectangle this tall would wait on Qt's painting threads.
        const QRect c = r & target->rect() & offscreenPicture.rect();
        const auto bytes = static_cast<std::size_t>(c.width()) * 4;
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::memcpy(target->scanLine(y) + 4 * static_cast<std::ptrdiff_t>(c.left()),
                        offscreenPicture.constScanLine(y) + 4 * static_cast<std::ptrdiff_t>(c.left()), bytes);
    } else {
        QPainter& p = g.painter();
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        if (!offscreenPicture.isNull())
            p.drawImage(r.topLeft(), offscreenPicture, r);
        else
            p.fillRect(r, Qt::transparent);
        p.restore();
    }

    // What this composition changes: the rectangle, and every figure drawn whole beyond it (the
    // layers, when no composed picture holds them). A line that touches none of it would only draw
    // its pixels over themselves and is passed over; one that does is drawn, and what it covers
    // joins the changed area, so that every line above it is drawn again too.
    QRegion changed(r);
    if (offscreenPicture.isNull() && countPolygons() > 0) {
        drawPolygons(g);
        changed = QRect(0, 0, g.width(), g.height());
    }

    if (showLines)
        drawLineFits(g, changed);
}

void SectionCanvas::drawLineFits(fw::Graphics& g, QRegion changed)
{
    // A line fit belongs to the plot: its label disc and its handles are cut at the plot box
    // with the line itself (grown by half a handle, so that a handle on an edge shows whole).
    QPainter& painter = g.painter();
    const bool wasClipping = painter.hasClipping();
    const QRegion keptClip = painter.clipRegion();
    const int halfHandle = 4; // of the 9-pixel handles
    painter.setClipRect(QRect(QPoint(x_bottom, y_top), QPoint(x_top, y_bottom))
                            .adjusted(-halfHandle, -halfHandle, halfHandle, halfHandle),
                        wasClipping ? Qt::IntersectClip : Qt::ReplaceClip);
    g.setPenWidth(2);
    g.setPenHeight(2);
    g.setTextFont(Utilities::fontsans);
    setTextSizeAt(g, 9, dpi);
    const int ascent = g.textAscent();
    const int reach = g.textHeight() + 4; // beyond a label's disc and text
    for (std::size_t i = 1; i < mLines.size(); ++i) {
        const LineThing* l = mLines[i].get();
        if (l == nullptr)
            continue;
        const QString label = QString::fromStdString(l->label);
        const int w = stringWidthIn(Utilities::fontsans, 9.0 * dpi / 72.0, label);
        // Everything outside the rectangle is composed already: a line that draws nothing in it is
        // passed over (it would draw the same pixels over themselves).
        PixelPoint a{static_cast<double>(l->x_left), static_cast<double>(l->y_left)};
        PixelPoint b{static_cast<double>(l->x_right), static_cast<double>(l->y_right)};
        const bool lineShows = clipSegment(a, b, x_bottom, y_top, x_top, y_bottom);
        const QRect lineBox =
            lineShows ? QRect(QPoint(toPixel(std::min(a.x, b.x)) - 4, toPixel(std::min(a.y, b.y)) - 4),
                              QPoint(toPixel(std::max(a.x, b.x)) + 4, toPixel(std::max(a.y, b.y)) + 4))
                      : QRect();
        const QRect labelBox(toPixel(l->x - w / 2.0) - reach, toPixel(l->y - w / 2.0) - reach, w + 2 * reach,
                             w + 2 * reach);
        if (!changed.intersects(lineBox) && !changed.intersects(labelBox))
            continue;
        changed += lineBox;
        changed += labelBox;
        // The line runs through its stored ends; the 2-pixel pen is centred on it, one pixel each
        // side.
        g.setForeColor(toColor(l->myColor));
        boxedLine(g, l->x_left, l->y_left, l->x_right, l->y_right, x_bottom, y_top, x_top, y_bottom);
        if (!nearSurface(g, l->x, l->y))
            continue;
        g.setForeColor(fw::rgb(0xFF, 0xFF, 0xFF));
        g.fillOval(toPixel(l->x - w / 2.0 - 3), toPixel(l->y - w / 2.0 - 3), w + 6, w + 6);
        g.setForeColor(fw::rgb(0, 0, 0));
        g.drawString(label, toPixel(l->x - w / 2.0), toPixel(l->y + ascent / 2.0));
    }
    g.setForeColor(fw::rgb(0, 0, 0));
    for (std::size_t i = 1; i < EditHandles.size(); ++i) {
        const EditHandle* h = EditHandles[i].get();
        if (h == nullptr || !nearSurface(g, h->x, h->y))
            continue;
        g.fillRect(toPixel(h->x - (h->width - 1) / 2.0), toPixel(h->y - (h->height - 1) / 2.0), h->width,
                   h->height);
    }
    if (wasClipping)
        painter.setClipRegion(keptClip);
    else
        painter.setClipping(false);
}

bool SectionCanvas::PrepareBuffer()
{
    if (width() <= 0 || height() <= 0)
        return false;
    if (mBuffer.isNull() || mBuffer.width() != width() || mBuffer.height() != height()) {
        mBuffer = QImage(); // its memory serves the new one
        QImage img = newPicture(width(), height());
        if (img.isNull()) {
            // Keep running (and keep the lines): the paint is skipped and the user is told once.
            mBuffer = QImage();
            reportOutOfMemory();
            return false;
        }
        mBuffer = img;
    }
    m_reportPending = false;
    return true;
}

void SectionCanvas::reportOutOfMemory()
{
    if (m_reportPending)
        return;
    m_reportPending = true;
    // Not from inside a paint: the message box comes once the event has been handled.
    fw::runLater(this, [] { fw::dialogs().messageBox(QStringLiteral("Out of memory.")); });
}

QRect SectionCanvas::labelDiscRect(const LineThing& line) const
{
    const int w = stringWidthIn(Utilities::fontsans, 9, QString::fromStdString(line.label));
    return QRect(toPixel(line.x - w / 2.0 - 4), toPixel(line.y - w / 2.0 - 4), w + 8, w + 8);
}

void SectionCanvas::RefreshLine(const LineThing& line)
{
    // Without the static plot (drawn again after a change) the full paint to come shows the line.
    if (mBuffer.isNull() || offscreenPicture.isNull())
        return;
    const PixelRect pr = refreshRect(line, EditHandles[1].get());
    const QRect r = QRect(pr.left, pr.top, pr.width, pr.height).united(labelDiscRect(line));
    {
        fw::Graphics g(&mBuffer);
        Redraw(g, r.x(), r.y(), r.width(), r.height());
    }
    showRect(r);
}

} // namespace quorvel
