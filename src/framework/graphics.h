#pragma once

// The drawing surface: one API that paints the same onto a widget (in its paintEvent), a QImage,
// a QPicture, a printer page, an SVG or a PDF generator.
//
//   void Canvas::paintEvent(QPaintEvent*) { fw::Graphics g(this); draw(g); }
//   QImage img(200, 100, QImage::Format_ARGB32); img.fill(Qt::white);
//   { fw::Graphics g(&img); g.setForeColor(fw::rgb(255, 0, 0)); g.drawLine(0, 0, 10, 10); }
//
// Coordinates are integer pixels of the device, y downward. Outlines (drawRect, drawOval) lie
// inside the given rectangle, one pen wide, as fills do: drawRect(0,0,5,5) touches pixels 0..4.
// Lines take the pen size (penWidth, penHeight; the larger is used). Text is drawn with its
// baseline at y in the font of setTextFont, at textSize, bold or not. Text sizes are device
// pixels like every other coordinate (12 reads as 12 points on a 72-dpi surface); a print routine
// scales sizes and margins by resolution / 72 itself.
// Drawing is not antialiased unless setAntialiasing(true), so markers stay crisp.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

class QPaintDevice;
class QPicture;
class QImage;

namespace quorvel::fw {

QColor rgb(int r, int g, int b);
// Hue, saturation and value from 0 to 1.
QColor hsv(double h, double s, double v);

class Graphics {
  public:
    explicit Graphics(QPaintDevice* device);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    bool isActive() const { return m_painter.isActive(); }
    int width() const;
    int height() const;
    // Dots per inch of the device as Qt reports it.
    int resolution() const;

    QColor foreColor() const { return m_color; }
    void setForeColor(const QColor& c);
    int penWidth() const { return m_penWidth; }
    int penHeight() const { return m_penHeight; }
    void setPenWidth(int w);
    void setPenHeight(int h);

    void setTextFont(const QString& name);
    double textSize() const { return m_textSize; }
    void setTextSize(double points);
    bool bold() const { return m_bold; }
    void setBold(bool on);

    void drawLine(int x1, int y1, int x2, int y2);
    void drawRect(int x, int y, int w, int h);
    void fillRect(int x, int y, int w, int h);
    void drawOval(int x, int y, int w, int h);
    void fillOval(int x, int y, int w, int h);
    void drawPolygon(const QPolygonF& points);
    // A vector shape: filled in fillColor at fillOpacity (0..1), outlined in borderColor with a
    // border width in device pixels (0: no outline).
    void drawShape(const QPainterPath& path, const QColor& fillColor, double fillOpacity,
                   const QColor& borderColor, double borderWidth);

    void drawString(const QString& text, int x, int y);
    // Text turned by degrees counter-clockwise about its baseline start (x, y).
    void drawRotatedString(const QString& text, int x, int y, double degrees);
    int stringWidth(const QString& text) const;
    int textHeight() const;
    int textAscent() const;

    void drawImage(const QImage& image, int x, int y, int w, int h);
    void drawPicture(const QPicture& picture, int x, int y);

    // Printer and PDF devices: ends this page and starts another. False on other devices.
    bool newPage();

    void setAntialiasing(bool on);
    // For what this API lacks. Keep the state as you found it.
    QPainter& painter() { return m_painter; }

  private:
    void applyPen();
    void applyFont();
    QFont font() const;

    QPaintDevice* m_device;
    QPainter m_painter;
    QColor m_color = Qt::black;
    int m_penWidth = 1;
    int m_penHeight = 1;
    QString m_fontName;
    double m_textSize = 12;
    bool m_bold = false;
};

} // namespace quorvel::fw
