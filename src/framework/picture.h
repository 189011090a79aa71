#pragma once

// An off-screen picture: record drawing once through a Graphics, then render it to an image, an
// SVG or a PDF file, or onto another surface.
//
//   fw::Picture pic(400, 300);
//   { fw::Graphics g(pic.device()); draw(g); }        // the Graphics must end before use
//   fw::Clipboard::setPicture(pic.toImage());
//   QString error;
//   if (!pic.save(path, fw::Picture::Format::Svg, error))  ... report error ...

#include <QByteArray>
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

    enum class Format { Png, Svg, Pdf };
    // The whole file in that format, made in memory; empty when it could not be made.
    QByteArray fileBytes(Format format) const;
    // Written whole beside `path` and renamed over it (saveFileAtomically): a failed save keeps the
    // old file as it was and gives the reason in `error`.
    bool save(const QString& path, Format format, QString& error) const;

  private:
    void playOneToOne(QPainter& p) const;

    int m_width;
    int m_height;
    QPicture m_picture;
};

} // namespace quorvel::fw
