/*
 * Wraps a QPainter that is begun on the device for the Graphics object's lifetime, and keeps
 * colour, pen size and font settings as fields. Each setter stores its value and reapplies the pen
 * or font, so the painter follows the fields. Outlined rectangles and ovals are fills or stroked
 * paths kept inside the given box. Text metrics are measured with QFontMetrics on the same font()
 * and device. rgb and hsv clamp their inputs into valid colour ranges first.
 */
#include "framework/graphics.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPicture>

#include <algorithm>
#include <cmath>

namespace quorvel::fw {

QColor rgb(int r, int g, int b)
{
    return QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

QColor hsv(double h, double s, double v)
{
    auto unit = [](double x) { return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0; };
    // Only the fractional part of the hue counts: 1.25 gives 0.25, and -0.25 gives -0.25 - (-1) =
    // 0.75. Non-finite inputs become 0.
    double hue = std::isfinite(h) ? h - std::floor(h) : 0.0; // hue wraps around
    return QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(unit(s)), static_cast<float>(unit(v)))
        .toRgb();
}

Graphics::Graphics(QPaintDevice* device) : m_device(device)
{
    // If begin fails, the painter stays inactive; isActive reports this, and applyFont then leaves
    // the font unset.
    m_painter.begin(device);
    m_fontName = QGuiApplication::font().family();
    applyPen();
    applyFont();
}

Graphics::~Graphics()
{
    if (m_painter.isActive())
        m_painter.end();
}

int Graphics::width() const
{
    return m_device->width();
}

int Graphics::height() const
{
    return m_device->height();
}

int Graphics::resolution() const
{
    return m_device->logicalDpiX();
}

void Graphics::setForeColor(const QColor& c)
{
    m_color = c;
    applyPen();
}

void Graphics::setPenWidth(int w)
{
    m_penWidth = std::max(0, w);
    applyPen();
}

void Graphics::setPenHeight(int h)
{
    m_penHeight = std::max(0, h);
    applyPen();
}

void Graphics::setTextFont(const QString& name)
{
    m_fontName = name;
    applyFont();
}

void Graphics::setTextSize(double points)
{
    m_textSize = points;
    applyFont();
}

void Graphics::setBold(bool on)
{
    m_bold = on;
    applyFont();
}

void Graphics::applyPen()
{
    // The larger pen dimension is the pen: width 3 and height 1 draw 3 pixels wide. When both are
    // 0, Qt still gets a width of 1, but the NoPen style hides the lines.
    const int w = std::max(m_penWidth, m_penHeight);
    QPen pen(m_color);
    pen.setWidth(std::max(1, w));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (w == 0)
        pen.setStyle(Qt::NoPen);
    m_painter.setPen(pen);
    // The brush is cleared so that drawPolygon outlines only and never fills.
    m_painter.setBrush(Qt::NoBrush);
}

QFont Graphics::font() const
{
    QFont f;
    if (!m_fontName.isEmpty() && m_fontName != QLatin1String("System"))
        f.setFamily(m_fontName);
    // Sizes are device pixels, as every other coordinate: a print routine scales them by
    // resolution / 72 itself.
    const double px = std::isfinite(m_textSize) ? std::clamp(m_textSize, 1.0, 10000.0) : 12.0;
    f.setPixelSize(static_cast<int>(std::lround(px)));
    f.setBold(m_bold);
    return f;
}

void Graphics::applyFont()
{
    if (m_painter.isActive())
        m_painter.setFont(font());
}

void Graphics::drawLine(int x1, int y1, int x2, int y2)
{
    m_painter.drawLine(x1, y1, x2, y2);
}

void Graphics::drawRect(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    // An outline inside the rectangle, as thick as the pen.
    const int p = std::max(1, std::max(m_penWidth, m_penHeight));
    // A box no wider or taller than two pens has no hollow inside, so it is filled solid: with pen
    // 3, a 6-wide box is solid. Otherwise four bands are drawn: top, bottom, and the left and
    // right sides between them. For drawRect(0,0,5,5) with pen 1, these are rows 0 and 4 and
    // columns 0 and 4 on rows 1..3.
    if (w <= 2 * p || h <= 2 * p) {
        m_painter.fillRect(x, y, w, h, m_color);
        return;
    }
    m_painter.fillRect(x, y, w, p, m_color);
    m_painter.fillRect(x, y + h - p, w, p, m_color);
    m_painter.fillRect(x, y + p, p, h - 2 * p, m_color);
    m_painter.fillRect(x + w - p, y + p, p, h - 2 * p, m_color);
}

void Graphics::fillRect(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    m_painter.fillRect(x, y, w, h, m_color);
}

void Graphics::drawOval(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    const int p = std::max(1, std::max(m_penWidth, m_penHeight));
    QPainterPath path;
    // The stroke is centred on the path, so the ellipse is inset by half a pen. With pen 2 and box
    // 0..10, the ellipse spans 1..9 and its stroke reaches 0..10.
    path.addEllipse(QRectF(x + p / 2.0, y + p / 2.0, w - p, h - p));
    m_painter.strokePath(path, m_painter.pen());
}

void Graphics::fillOval(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    QPainterPath path;
    path.addEllipse(QRectF(x, y, w, h));
    m_painter.fillPath(path, m_color);
}

void Graphics::drawPolygon(const QPolygonF& points)
{
    m_painter.drawPolygon(points);
}

void Graphics::drawShape(const QPainterPath& path, const QColor& fillColor, double fillOpacity,
                         const QColor& borderColor, double borderWidth)
{
    if (fillOpacity > 0) {
        QColor c = fillColor;
        // The opacity scales the colour's own alpha: 0.5 on an opaque colour gives alpha 0.5, and
        // on a colour of alpha 0.5 gives 0.25.
        c.setAlphaF(static_cast<float>(std::clamp(fillOpacity, 0.0, 1.0) * fillColor.alphaF()));
        m_painter.fillPath(path, c);
    }
    if (borderWidth > 0) {
        QPen pen(borderColor);
        pen.setWidthF(borderWidth);
        pen.setJoinStyle(Qt::BevelJoin); // sharp figure tips must not grow spikes
        m_painter.strokePath(path, pen);
    }
}

void Graphics::drawString(const QString& text, int x, int y)
{
    m_painter.drawText(QPoint(x, y), text);
}

void Graphics::drawRotatedString(const QString& text, int x, int y, double degrees)
{
    m_painter.save();
    m_painter.translate(x, y);
    // With y pointing down, Qt's positive rotation turns clockwise, so the angle is negated. save
    // and restore undo the translation and rotation.
    m_painter.rotate(-degrees);
    m_painter.drawText(QPoint(0, 0), text);
    m_painter.restore();
}

int Graphics::stringWidth(const QString& text) const
{
    return QFontMetrics(font(), m_device).horizontalAdvance(text);
}

int Graphics::textHeight() const
{
    return QFontMetrics(font(), m_device).height();
}

int Graphics::textAscent() const
{
    return QFontMetrics(font(), m_device).ascent();
}

void Graphics::drawImage(const QImage& image, int x, int y, int w, int h)
{
    m_painter.drawImage(QRect(x, y, w, h), image);
}

void Graphics::drawPicture(const QPicture& picture, int x, int y)
{
    m_painter.drawPicture(x, y, picture);
}

bool Graphics::newPage()
{
    // Only paged devices, such as printers and PDF writers, have pages to end.
    if (auto* paged = dynamic_cast<QPagedPaintDevice*>(m_device))
        return paged->newPage();
    return false;
}

void Graphics::setAntialiasing(bool on)
{
    m_painter.setRenderHint(QPainter::Antialiasing, on);
    m_painter.setRenderHint(QPainter::TextAntialiasing, on);
}

} // namespace quorvel::fw
