#include "framework/bandedscrollbar.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace quorvel::fw {

BandedScrollBar::BandedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

// QScrollBar paints each band itself, with its own state (the part hovered or held down), into a
// picture one band high that no fill can overrun; the band is then copied into place. A bar lying
// down is a few lines high: its fills are short, and it is painted as Qt paints it.
void BandedScrollBar::paintEvent(QPaintEvent* event)
{
    constexpr int kBand = 64;
    const QRect r = event->rect();
    QImage band;
    if (r.height() > kBand && devicePixelRatioF() == 1.0)
        band = QImage(r.width(), kBand, QImage::Format_ARGB32_Premultiplied);
    if (band.isNull()) {
        QScrollBar::paintEvent(event);
        return;
    }
    for (int top = r.top(); top <= r.bottom(); top += kBand) {
        const QRect part = QRect(r.left(), top, r.width(), kBand) & r;
        band.fill(Qt::transparent);
        m_band = &band;
        m_bandOrigin = part.topLeft();
        QPaintEvent bandEvent(part);
        QScrollBar::paintEvent(&bandEvent);
        m_band = nullptr;
        QPainter p(this);
        p.drawImage(part.topLeft(), band, QRect(QPoint(0, 0), part.size()));
    }
}

QPaintDevice* BandedScrollBar::redirected(QPoint* offset) const
{
    if (m_band == nullptr)
        return QScrollBar::redirected(offset);
    if (offset != nullptr)
        *offset = m_bandOrigin;
    return m_band;
}

QPainter* BandedScrollBar::sharedPainter() const
{
    // A painter shared by a render of the whole window would take the band's painting.
    return m_band == nullptr ? QScrollBar::sharedPainter() : nullptr;
}

} // namespace quorvel::fw
