#pragma once

// A scroll bar that looks exactly like QScrollBar but paints itself, when it stands tall, in bands
// of a few dozen scan lines. Qt's raster engine hands every fill of more than about 96 scan lines
// to its thread pool, in parts, and waits for each part; a tall bar's gradients are several such
// fills, and the hand-overs held a full-scale window for milliseconds at every resize and scroll.

#include <QScrollBar>

#include <functional>

namespace quorvel::fw {

// The band a widget's own painting goes to while it is painted band by band.
class PaintBands {
  public:
    // Paints the rectangle r of `surface` (the widget the painting opens its painter on) in bands
    // of scan lines: `paintPart` is the widget's own painting of the event it is given.
    void paint(QWidget* surface, const QRect& r, const std::function<void(QPaintEvent*)>& paintPart);
    // The band being painted and the point of the surface at its corner; null between bands.
    QPaintDevice* redirected(QPoint* offset) const;
    bool painting() const { return m_band != nullptr; }

  private:
    QImage* m_band = nullptr;
    QPoint m_origin;
};

class BandedScrollBar : public QScrollBar {
    Q_OBJECT
  public:
    explicit BandedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    QPaintDevice* redirected(QPoint* offset) const override;
    QPainter* sharedPainter() const override;

  private:
    PaintBands m_bands;
};

} // namespace quorvel::fw
