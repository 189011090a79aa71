#pragma once

// A scroll bar that looks exactly like QScrollBar but paints itself, when it stands tall, in bands
// of a few dozen scan lines. Qt's raster engine hands every fill of more than about 96 scan lines
// to its thread pool, in parts, and waits for each part; a tall bar's gradients are several such
// fills, and the hand-overs held a full-scale window for milliseconds at every resize and scroll.

#include <QScrollBar>

namespace quorvel::fw {

class BandedScrollBar : public QScrollBar {
    Q_OBJECT
  public:
    explicit BandedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    QPaintDevice* redirected(QPoint* offset) const override;
    QPainter* sharedPainter() const override;

  private:
    // While a band is painted: the picture, one band high, that QScrollBar's own painting goes to,
    // and the point of the bar at its corner.
    QImage* m_band = nullptr;
    QPoint m_bandOrigin;
};

} // namespace quorvel::fw
