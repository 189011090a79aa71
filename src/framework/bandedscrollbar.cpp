#include "framework/bandedscrollbar.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace quorvel::fw {

namespace {

constexpr int kBand = 64;

} // namespace

// The widget paints each band itself, with its own state (the part hovered or held down), into a
// picture one band long that no fill can overrun; the band is then copied into place.
void PaintBands::paint(QWidget* surface, const QRect& r, const std::function<void(QPaintEvent*)>& paintPart)
{
    QImage band;
    if (r.height() > kBand && surface->devicePixelRatioF() == 1.0)
        band = QImage(r.width(), kBand, QImage::Format_ARGB32_Premultiplied);
    if (band.isNull()) {
        QPaintEvent whole(r);
        paintPart(&whole);
        return;
    }
    for (int top = r.top(); top <= r.bottom(); top += kBand) {
        const QRect part = QRect(r.left(), top, r.width(), kBand) & r;
        band.fill(Qt::transparent);
        m_band = &band;
        m_origin = part.topLeft();
        QPaintEvent event(part);
        paintPart(&event);
        m_band = nullptr;
        QPainter p(surface);
        p.drawImage(part.topLeft(), band, QRect(QPoint(0, 0), part.size()));
    }
}

QPaintDevice* PaintBands::redirected(QPoint* offset) const
{
    if (m_band != nullptr && offset != nullptr)
        *offset = m_origin;
    return m_band;
}

BandedScrollBar::BandedScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void BandedScrollBar::paintEvent(QPaintEvent* event)
{
    // A bar lying down is a few lines high: its fills are short.
    m_bands.paint(this, event->rect(), [this](QPaintEvent* e) { QScrollBar::paintEvent(e); });
}

QPaintDevice* BandedScrollBar::redirected(QPoint* offset) const
{
    QPaintDevice* band = m_bands.redirected(offset);
    return band != nullptr ? band : QScrollBar::redirected(offset);
}

QPainter* BandedScrollBar::sharedPainter() const
{
    // A painter shared by a render of the whole window would take the band's painting.
    return m_bands.painting() ? nullptr : QScrollBar::sharedPainter();
}

} // namespace quorvel::fw
