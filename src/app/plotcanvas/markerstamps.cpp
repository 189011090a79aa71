// Markers stamped onto a raster surface: each stamp drawn once, and a surface's raster found.

#include "app/plotcanvas/markerstamps.h"

#include "app/plotcanvas/canvasdrawing.h"
#include "app/shell/utilities.h"
#include "framework/graphics.h"

#include <QPainter>

namespace quorvel {

const MarkerStamps::Stamp& MarkerStamps::stamp(int kind, int size, const QColor& fill, const QColor& outline)
{
    // Colours are compared as full ARGB values, so the same colour with another alpha gets its own
    // stamp. The linear search stays short because trim bounds the cache between paints.
    const Key key{kind, size, fill.rgba(), outline.rgba()};
    for (const auto& [k, st] : m_cache)
        if (k == key)
            return st;
    // Room around the marker's nominal square: some outlines (the star) reach beyond it.
    const int c = 2 * size + 2;
    QImage img = canvasdraw::picture72(2 * c + 1, 2 * c + 1);
    img.fill(Qt::transparent);
    {
        fw::Graphics g(&img);
        g.setForeColor(fill);
        Utilities::drawSymbol(g, kind, size, true, c, c, outline);
    }
    QRect used;
    // The picture is cut to the bounding box of its non-transparent pixels, and dx, dy become that
    // box's corner relative to the centre. A marker that draws nothing gives a null image with no
    // runs.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                used |= QRect(x, y, 1, 1);
    Stamp st{used.isEmpty() ? QImage() : img.copy(used), used.x() - c, used.y() - c, {}, {}};
    for (int y = 0; y < st.image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(st.image.constScanLine(y));
        for (int x = 0; x < st.image.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (a == 255) {
                // An opaque pixel extends the previous run when it follows it directly on the same
                // row; otherwise it starts a new run.
                if (!st.runs.empty() && st.runs.back().y == y &&
                    st.runs.back().x + st.runs.back().length == x)
                    ++st.runs.back().length;
                else
                    st.runs.push_back({y, x, 1});
            } else if (a != 0) {
                st.soft.push_back({y, x, row[x]});
            }
        }
    }
    m_cache.emplace_back(key, std::move(st)); // a deque: earlier stamps stay where they are
    return m_cache.back().second;
}

QImage* rasterTarget(fw::Graphics& g)
{
    QPainter& p = g.painter();
    QPaintDevice* d = p.device();
    // Direct pixel writes would bypass a transform or a clip, so only an image painted without
    // either is handed out.
    if (d == nullptr || d->devType() != QInternal::Image || !p.transform().isIdentity() || p.hasClipping())
        return nullptr;
    auto* img = static_cast<QImage*>(d);
    const auto f = img->format();
    // In these two formats each pixel is one 32-bit QRgb word, which is what RasterPixels reads
    // and writes.
    return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32 ? img : nullptr;
}

} // namespace quorvel
