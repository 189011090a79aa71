#pragma once

// Markers stamped onto a raster surface, and the raw pixel access the stamping uses.

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace quorvel {

namespace fw {
class Graphics;
}

// Markers on a raster surface: each kind, size and pair of colours is drawn once through
// Utilities::drawSymbol into a small picture and then stamped, which gives the same pixels as
// drawing it at every point and keeps a paint of tens of thousands of points within a frame.
class MarkerStamps {
  public:
    struct Stamp {
        QImage image; // trimmed to the pixels the marker touches
        int dx = 0;   // offset of the image's corner from the marker's centre
        int dy = 0;
        // The image split for stamping: runs of fully opaque pixels, which replace what lies
        // under them, and the pixels of partial cover (the antialiased edge), which blend.
        struct Run {
            int y, x, length;
        };
        struct Soft {
            int y, x;
            QRgb pixel;
        };
        std::vector<Run> runs;
        std::vector<Soft> soft;
    };

    // Forgets the stamps when many colours have come and gone; only between paints.
    void trim()
    {
        if (m_cache.size() > 64)
            m_cache.clear();
    }

    const Stamp& stamp(int kind, int size, const QColor& fill, const QColor& outline);

  private:
    struct Key {
        int kind;
        int size;
        QRgb fill;
        QRgb outline;
        bool operator==(const Key&) const = default;
    };
    std::deque<std::pair<Key, Stamp>> m_cache;
};

// The pixels of a 32-bit image, reached once for a whole run of stamps.
struct RasterPixels {
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    int width = 0;
    int height = 0;

    explicit RasterPixels(QImage& img)
        : bits(img.bits()), bytesPerLine(img.bytesPerLine()), width(img.width()), height(img.height())
    {
    }
    QRgb* line(int y) const { return reinterpret_cast<QRgb*>(bits + y * bytesPerLine); }

    // Source-over of one premultiplied pixel: each channel of d times (255 - alpha) / 255, rounded
    // to nearest, plus the source's. Two channels at a time: (t + (t >> 8)) >> 8 with
    // t = c * k + 128 is c * k / 255 rounded for every c and k from 0 to 255.
    static QRgb over(QRgb sp, QRgb d)
    {
        const quint32 k = 255 - qAlpha(sp);
        quint32 rb = (d & 0x00ff00ffu) * k + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        quint32 ag = ((d >> 8) & 0x00ff00ffu) * k + 0x00800080u;
        ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
        return sp + (rb | ag);
    }

    // Source-over of a premultiplied stamp, cut to the image.
    void blend(const QImage& stamp, int left, int top) const
    {
        const int x0 = std::max(0, left), y0 = std::max(0, top);
        const int x1 = std::min(width, left + stamp.width());
        const int y1 = std::min(height, top + stamp.height());
        for (int y = y0; y < y1; ++y) {
            QRgb* dst = line(y);
            const auto* src = reinterpret_cast<const QRgb*>(stamp.constScanLine(y - top));
            for (int x = x0; x < x1; ++x) {
                const QRgb sp = src[x - left];
                const int a = qAlpha(sp);
                if (a == 0)
                    continue;
                dst[x] = a == 255 ? sp : over(sp, dst[x]);
            }
        }
    }

    // The same for a stamp that lies wholly inside the image, from its runs and edge pixels.
    // Without its opaque runs when a later stamp covers them again (see SectionCanvas::stampPoints).
    void stamp(const MarkerStamps::Stamp& st, int left, int top, bool opaqueToo) const
    {
        if (left < 0 || top < 0 || left + st.image.width() > width || top + st.image.height() > height) {
            blend(st.image, left, top);
            return;
        }
        if (opaqueToo)
            for (const auto& r : st.runs)
                std::memcpy(line(top + r.y) + left + r.x, st.image.constScanLine(r.y) + 4 * r.x,
                            4 * static_cast<std::size_t>(r.length));
        for (const auto& p : st.soft) {
            QRgb& d = line(top + p.y)[left + p.x];
            d = over(p.pixel, d);
        }
    }

    // A solid rectangle, cut to the image.
    void fill(int left, int top, int w, int h, QRgb colour) const
    {
        const int x0 = std::max(0, left), y0 = std::max(0, top);
        const int x1 = std::min(width, left + w);
        const int y1 = std::min(height, top + h);
        for (int y = y0; y < y1; ++y)
            std::fill(line(y) + x0, line(y) + std::max(x0, x1), colour);
    }
};

// The image a surface paints into when it is a plain 32-bit raster without a transform, else null.
QImage* rasterTarget(fw::Graphics& g);

} // namespace quorvel
