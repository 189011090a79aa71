/*
 * Finds where colours lie in a rendered page by scanning every pixel row by row. Each function
 * first wraps the page in Pixels, which reads RGB888 and RGB32 images directly and converts any
 * other format to RGB32. outlinedRect finds a frame by counting one colour's pixels per row and
 * column. colourArea counts the pixels of a colour, giving their mean row and bounding box.
 * inkBounds bounds every pixel that is not nearly white. Matching compares red, green and blue
 * only and ignores alpha.
 */
#include "support/printedpage.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace quorvel::test {

namespace {

// Pages of three bytes a dot (the printed pages) are read as they are; others as 32-bit colour.
class Pixels {
  public:
    explicit Pixels(const QImage& page)
        : m_img(page.format() == QImage::Format_RGB888 || page.format() == QImage::Format_RGB32
                    ? page
                    : page.convertToFormat(QImage::Format_RGB32)),
          m_threeBytes(m_img.format() == QImage::Format_RGB888)
    {
    }
    int width() const { return m_img.width(); }
    int height() const { return m_img.height(); }
    const uchar* line(int y) const { return m_img.constScanLine(y); }
    QRgb at(const uchar* line, int x) const
    {
        if (m_threeBytes) {
            // Three bytes per dot, in red, green, blue order.
            const uchar* p = line + 3 * x;
            return qRgb(p[0], p[1], p[2]);
        }
        // A 32-bit line is read as an array of QRgb values.
        return reinterpret_cast<const QRgb*>(line)[x];
    }

  private:
    QImage m_img;
    bool m_threeBytes;
};

// Each channel must lie within tolerance. With tolerance 2, (100,50,50) matches (102,48,50), but
// (103,50,50) does not.
bool near(QRgb p, const QColor& c, int tolerance)
{
    return std::abs(qRed(p) - c.red()) <= tolerance && std::abs(qGreen(p) - c.green()) <= tolerance &&
           std::abs(qBlue(p) - c.blue()) <= tolerance;
}

} // namespace

std::optional<QRect> outlinedRect(const QImage& page, const QColor& colour, double share)
{
    const Pixels img(page);
    std::vector<int> rows(static_cast<std::size_t>(img.height()), 0);
    std::vector<int> cols(static_cast<std::size_t>(img.width()), 0);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.line(y);
        for (int x = 0; x < img.width(); ++x)
            if (near(img.at(line, x), colour, 2)) {
                ++rows[static_cast<std::size_t>(y)];
                ++cols[static_cast<std::size_t>(x)];
            }
    }
    const int rowMax = *std::max_element(rows.begin(), rows.end());
    const int colMax = *std::max_element(cols.begin(), cols.end());
    if (rowMax == 0 || colMax == 0)
        return std::nullopt;
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < img.height(); ++y)
        if (rows[static_cast<std::size_t>(y)] >= share * rowMax) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    for (int x = 0; x < img.width(); ++x)
        if (cols[static_cast<std::size_t>(x)] >= share * colMax) {
            left = left < 0 ? x : left;
            right = x;
        }
    // A QRect built from two corners includes both, so its width is right - left + 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

ColourArea colourArea(const QImage& page, const QColor& colour, int tolerance)
{
    const Pixels img(page);
    ColourArea area;
    double rowSum = 0;
    // The starting values are beyond any real pixel, so the first match sets all four edges.
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.line(y);
        for (int x = 0; x < img.width(); ++x)
            if (near(img.at(line, x), colour, tolerance)) {
                ++area.count;
                rowSum += y;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // When nothing matches, count and meanRow stay 0 and bounds stays a null QRect.
    if (area.count > 0) {
        // For example, matches in rows 10, 10 and 13 give a meanRow of 11.
        area.meanRow = rowSum / static_cast<double>(area.count);
        area.bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    }
    return area;
}

QRect inkBounds(const QImage& page)
{
    const Pixels img(page);
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.line(y);
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.at(line, x);
            // A pixel counts as ink when any channel is below 240, so (240,240,240) still counts
            // as white.
            if (qRed(p) < 240 || qGreen(p) < 240 || qBlue(p) < 240) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // A right edge still at -1 means no ink was found, and a null QRect is returned.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace quorvel::test
