#pragma once

// An off-screen picture: record drawing once through a Graphics, then render it to an image, an
// SVG or a PDF file, or onto another surface.
//
//   fw::Picture pic(400, 300);
//   { fw::Graphics g(pic.device()); draw(g); }        // the Graphics must end before use
//   fw::Clipboard::setPicture(pic.toImage());
//   pic.saveSvg(path);  pic.savePdf(path);  pic.savePng(path);

#include <QImage>
#include <QPicture>
#include <QString>

class QPainter;

namespace quorvel::fw {

class Picture {
  public:
    Picture(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    QPaintDevice* device() { return &m_picture; }
    const QPicture& picture() const { return m_picture; }

    // Rendered on a white background; scale > 1 for a finer raster.
    QImage toImage(double scale = 1.0) const;
    bool savePng(const QString& path) const;
    bool saveSvg(const QString& path) const;
    bool savePdf(const QString& path) const;

  private:
    void playOneToOne(QPainter& p) const;

    int m_width;
    int m_height;
    QPicture m_picture;
};

} // namespace quorvel::fw
