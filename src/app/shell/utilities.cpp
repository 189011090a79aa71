/*
 * Program-wide helpers for the shell: it picks the three plot and table fonts from the installed
 * families, loads and holds the caution picture, and draws plot markers and error bars on an
 * fw::Graphics surface. It also fits remembered window rectangles onto the screen and turns table
 * cell texts into strings and numbers. The caution picture and the marker outlines are built on
 * first use and kept in shared statics, until forgetCaution clears the picture. Marker drawing
 * takes the colour current on the surface at the call as its fill, and filled squares leave the
 * surface set to the outline colour.
 */
#include "app/shell/utilities.h"

#include "core/text/numbertext.h"
#include "framework/folders.h"
#include "framework/graphics.h"
#include "framework/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <QWidget>

#include <cmath>
#include <initializer_list>

namespace quorvel::Utilities {

namespace {

// Returns the first installed name of names, else of fallbacks, else the family Qt reports for
// systemFont. It returns "System" only when even that family is empty. Each name is checked by
// FontAvailable, which reads the whole family list again, so the cost grows with list length times
// installed families.
QString chooseFont(std::initializer_list<const char*> names, std::initializer_list<const char*> fallbacks,
                   QFontDatabase::SystemFont systemFont)
{
    for (const char* name : names)
        if (FontAvailable(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    // The Mac faces are rarely installed elsewhere: take an installed face of the same kind.
    for (const char* name : fallbacks)
        if (FontAvailable(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    const QString system = QFontDatabase::systemFont(systemFont).family();
    return system.isEmpty() ? QStringLiteral("System") : system;
}

// A function-local static lets caution and forgetCaution share one pixmap; it starts null and
// stays null until a load succeeds.
QPixmap& heldCaution()
{
    static QPixmap pixmap;
    return pixmap;
}

} // namespace

// Each call overwrites all three globals; the monospaced choice ends at the system's fixed font
// and the other two at its general font.
void SetFonts()
{
    fontmono =
        chooseFont({"Monaco", "Lucida Console", "DejaVu Sans Mono", "Courier New", "Lucida Sans Typewriter"},
                   {"Liberation Mono", "Noto Sans Mono"}, QFontDatabase::FixedFont);
    fontserif = chooseFont({"Times", "Times New Roman", "Century Schoolbook L", "Palatino", "Book Antiqua"},
                           {"DejaVu Serif", "Liberation Serif", "Noto Serif"}, QFontDatabase::GeneralFont);
    fontsans = chooseFont({"Helvetica", "Arial", "Nimbus Sans L", "Lucida Sans"},
                          {"DejaVu Sans", "Liberation Sans", "Noto Sans"}, QFontDatabase::GeneralFont);
}

// The match is exact and case-sensitive, so a family installed under another case or spelling is
// not found.
bool FontAvailable(const QString& name)
{
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        if (family == name)
            return true;
    return false;
}

// A held picture is returned at once. When the resources folder is missing or not a directory, the
// read fails, or the bytes do not decode, the held pixmap stays null and the next call tries
// again.
QPixmap caution()
{
    QPixmap& held = heldCaution();
    if (!held.isNull())
        return held;
    const QString folder = fw::resourceFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    // Read only as a regular file of a picture's size: a named pipe in its place would hold up the start.
    const fw::RegularFileRead file =
        fw::readRegularFile(QDir(folder).filePath(QStringLiteral("caution.png")), 4 * 1024 * 1024);
    // Only a complete read is decoded; any other status leaves the held pixmap null.
    if (file.status == fw::RegularFileRead::Status::Read)
        held.loadFromData(file.bytes);
    return held;
}

// The next caution call reads the file again.
void forgetCaution()
{
    heldCaution() = QPixmap();
}

namespace {

// Fills cache with the vertices on its first call and returns the cached polygon afterwards, so
// later vertex lists passed with the same cache are ignored.
const QPolygonF& figure(std::optional<QPolygonF>& cache, std::initializer_list<QPointF> vertices)
{
    if (!cache)
        cache = QPolygonF(QList<QPointF>(vertices));
    return *cache;
}

// Kinds 3, 5 and 6 have their own outlines; any other kind gets the base-up triangle, which
// drawSymbol only asks for with kind 7, since it handles 0 to 2 itself and drops 4.
const QPolygonF& figureOf(int kind)
{
    switch (kind) {
    case starSymbol:
        // The star spans about 6 figure units across, x from -2.98 to 2.98, which drawSymbol's
        // scale of w / 6 brings to about the marker width.
        return figure(starFigure, {{0, -2.9f},
                                   {0.7f, -0.7f},
                                   {2.98f, -0.7f},
                                   {1.14f, 0.66f},
                                   {1.84f, 2.86f},
                                   {0, 1.5f},
                                   {-1.84f, 2.86f},
                                   {-1.14f, 0.66f},
                                   {-2.98f, -0.7f},
                                   {-0.7f, -0.7f}});
    case upTriangle:
        // Height 1 from base to apex, with the apex at +0.7113, below the base on a surface whose
        // y grows downwards.
        return figure(upTriangleFigure, {{-0.5f, -0.2887f}, {0.5f, -0.2887f}, {0, 0.7113f}});
    case downTriangle:
        return figure(downTriangleFigure, {{-0.5f, 0.2887f}, {0.5f, 0.2887f}, {0, -0.7113f}});
    default:
        // Base on the centre line and apex one unit above it.
        return figure(upBaseTriangleFigure, {{-0.5f, 0}, {0.5f, 0}, {0, -1}});
    }
}

// Figures and circles are placed on the pixel centre of (x, y), as the squares are.
QPointF centre(int x, int y)
{
    // Half a pixel on each axis: pixel (3, 4) gives (3.5, 4.5).
    return {x + 0.5, y + 0.5};
}

} // namespace

// Kinds outside 0 to 7 and noSymbol draw nothing. The colour current at entry serves as the fill
// and c as the outline.
void drawSymbol(fw::Graphics& g, int kind, int size, bool filled, int x, int y, const QColor& c)
{
    if (kind < 0 || kind > 7 || kind == noSymbol)
        return;
    // An odd width keeps the marker centred on the pixel: size 3 gives w 7, covering x - 3 to x +
    // 3.
    const int w = 2 * size + 1;
    const QColor current = g.foreColor();
    switch (kind) {
    case squareSymbol:
        // The fill uses the surface's colour, then the outline switches to c; the switch is not
        // undone, so later drawing keeps c.
        if (filled) {
            g.fillRect(x - size, y - size, w, w);
            g.setForeColor(c);
        }
        g.drawRect(x - size, y - size, w, w);
        return;
    case openSquareSymbol:
        // The open square has no fill; filled only sets the outline colour to c, again left in
        // place.
        if (filled)
            g.setForeColor(c);
        g.drawRect(x - size, y - size, w, w);
        return;
    case circleSymbol: {
        QPainterPath oval;
        const QPointF o = centre(x, y);
        // Radius w / 2 around the pixel centre: size 3 gives 3.5, the same reach as the square of
        // that size.
        oval.addEllipse(o, w / 2.0, w / 2.0);
        g.painter().save();
        g.setAntialiasing(true);
        // An unfilled circle passes 0.0 and draws its outline in current rather than c.
        g.drawShape(oval, current, filled ? 1.0 : 0.0, filled ? c : current, 0.5);
        g.painter().restore();
        return;
    }
    default: {
        // The star is about 6 units wide and the triangles 1, so both come out about w wide: for
        // size 3 the star scale is 7 / 6 and the triangle scale 7.
        const double scale = kind == starSymbol ? w / 6.0 : w;
        // border is in figure units and is scaled with the figure: for size 3 it gives about 0.58
        // for the star and 0.7 for a triangle.
        const double border = kind == starSymbol ? 0.5 : 0.1;
        QTransform t;
        // Translating first and scaling second maps each figure point by scaling it about the
        // origin, then moving it to the pixel centre.
        t.translate(centre(x, y).x(), centre(x, y).y());
        t.scale(scale, scale);
        QPainterPath path;
        path.addPolygon(t.map(figureOf(kind)));
        // The polygon does not repeat its first vertex, so the subpath is closed to join the last
        // edge back to it.
        path.closeSubpath();
        g.painter().save();
        g.setAntialiasing(true);
        g.drawShape(path, current, 1.0, c, border * scale);
        g.painter().restore();
        return;
    }
    }
}

// Pen width and height are saved, set to 1 for the drawing and put back, so the caller's pen is
// unchanged afterwards.
void drawErrorBar(fw::Graphics& g, int x, int y, int halfLength)
{
    const int penWidth = g.penWidth();
    const int penHeight = g.penHeight();
    g.setPenHeight(1);
    g.setPenWidth(1);
    // Drawn as one-pixel fills so the ends are exact on every device.
    const int top = std::min(y - halfLength, y + halfLength);
    const int length = std::abs(2 * halfLength) + 1;
    g.fillRect(x, top, 1, length);
    // Each cap is 5 pixels wide, x - 2 to x + 2, one at each end of the bar.
    g.fillRect(x - 2, y - halfLength, 5, 1);
    g.fillRect(x - 2, y + halfLength, 5, 1);
    g.setPenWidth(penWidth);
    g.setPenHeight(penHeight);
}

// Top is kept at least 22 pixels below the available area's top and left no further left than it,
// and height and width are raised to their least sizes. A window reaching past the available
// height or width is then shrunk; where shrinking would take it under its least size, it keeps
// that size and is moved back instead.
std::array<int, 5> checkWindowLimits(int top, int left, int height, int width, int minHeight, int minWidth,
                                     const QRect& available)
{
    const int availTop = available.top();
    const int availLeft = available.left();
    const int availWidth = available.width();
    const int availHeight = available.height();

    int newTop = std::max(top, availTop + 22);
    int newLeft = std::max(left, availLeft);
    // A size below the least a window takes (a negative one from a preferences file) is that least size,
    // so the fitting below keeps the whole window on the screen.
    int newHeight = std::max(height, minHeight);
    int newWidth = std::max(width, minWidth);
    height = newHeight;
    width = newWidth;
    // Wide sums: the rectangle may come from a preferences file.
    if (static_cast<long long>(newTop) + height > availHeight) {
        newHeight = availHeight - newTop;
        if (newHeight < minHeight) {
            newHeight = minHeight;
            newTop = availHeight - minHeight;
        }
    }
    if (static_cast<long long>(newLeft) + width > availWidth) {
        newWidth = availWidth - newLeft;
        if (newWidth < minWidth) {
            newWidth = minWidth;
            newLeft = availWidth - minWidth;
        }
    }
    // Element 0 is always 0; the rectangle is in elements 1 to 4.
    return {0, newTop, newLeft, newHeight, newWidth};
}

std::array<int, 5> checkWindowLimits(int top, int left, int height, int width, int minHeight, int minWidth)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // With no screen reported, a 1024 × 768 area at the origin is used; otherwise the first
    // screen's available geometry is used.
    const QRect available = screens.isEmpty() ? QRect(0, 0, 1024, 768) : screens.front()->availableGeometry();
    return checkWindowLimits(top, left, height, width, minHeight, minWidth, available);
}

void SetWindowModified(QWidget* w, bool modified)
{
    // A null widget is ignored.
    if (w)
        w->setWindowModified(modified);
}

// Copies each UTF-16 unit below 0x80 straight into a byte. At the first unit at or above 0x80 the
// whole text goes through toStdString instead, which yields UTF-8. An empty text gives an empty
// string.
std::string cellText(const QString& text)
{
    std::string out(static_cast<std::size_t>(text.size()), '\0');
    const ushort* units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i] >= 0x80)
            return text.toStdString();
        out[static_cast<std::size_t>(i)] = static_cast<char>(units[i]);
    }
    return out;
}

double cellNumber(const QString& text)
{
    // Texts of up to 64 units are copied into this stack buffer when all are ASCII; longer or
    // non-ASCII texts are converted whole, and textToNumber reads both.
    char buffer[64];
    const qsizetype n = text.size();
    if (n > static_cast<qsizetype>(sizeof buffer))
        return textToNumber(text.toStdString());
    const ushort* units = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (units[i] >= 0x80)
            return textToNumber(text.toStdString());
        buffer[i] = static_cast<char>(units[i]);
    }
    return textToNumber(std::string_view(buffer, static_cast<std::size_t>(n)));
}

int compareAsNumbers(const QString& a, const QString& b)
{
    const double first = cellNumber(a);
    const double second = cellNumber(b);
    // A NaN on either side fails both tests and gives 0.
    if (first > second)
        return 1;
    if (first < second)
        return -1;
    return 0;
}

int GetDoubleClickTime()
{
    const int ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Converts milliseconds to 1/60 s ticks, rounded: 500 ms gives 30 and 400 ms gives 24.
    return static_cast<int>(std::lround(ms * 60.0 / 1000.0));
}

} // namespace quorvel::Utilities
