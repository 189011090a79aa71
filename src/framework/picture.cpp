#include "framework/picture.h"

#include "framework/savefile.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace quorvel::fw {

Picture::Picture(int width, int height) : m_width(std::max(1, width)), m_height(std::max(1, height))
{
    m_picture.setBoundingRect(QRect(0, 0, m_width, m_height));
}

QImage Picture::toImage(double scale) const
{
    if (!(scale > 0) || !std::isfinite(scale) || scale > 16)
        scale = 1.0;
    QImage image(static_cast<int>(std::lround(m_width * scale)),
                 static_cast<int>(std::lround(m_height * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(scale, scale);
    p.drawPicture(0, 0, m_picture);
    p.end();
    return image;
}

QByteArray Picture::fileBytes(Format format) const
{
    // Rendered into memory first: a painter's end() does not see the write errors of a file, so
    // the bytes are made whole here and written through the checked save.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    bool made = false;
    switch (format) {
    case Format::Png:
        made = toImage().save(&buffer, "PNG");
        break;
    case Format::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(m_width, m_height));
        svg.setViewBox(QRect(0, 0, m_width, m_height));
        QPainter p;
        if (p.begin(&svg)) {
            playOneToOne(p);
            made = p.end();
        }
        break;
    }
    case Format::Pdf: {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(QSizeF(m_width, m_height), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p;
        if (p.begin(&pdf)) {
            playOneToOne(p);
            made = p.end();
        }
        break;
    }
    }
    buffer.close();
    if (!made)
        bytes.clear();
    return bytes;
}

bool Picture::save(const QString& path, Format format, QString& error) const
{
    const QByteArray bytes = fileBytes(format);
    if (bytes.isEmpty()) {
        error = QStringLiteral("the picture could not be made");
        return false;
    }
    return saveFileAtomically(path, bytes.toStdString(), error);
}

void Picture::playOneToOne(QPainter& p) const
{
    // A recorded picture is played back scaled by the target's resolution over its own; the
    // files are laid out one picture pixel to one unit of the page, so that scale is undone.
    const QPaintDevice* target = p.device();
    const double sx = static_cast<double>(m_picture.logicalDpiX()) / target->logicalDpiX();
    const double sy = static_cast<double>(m_picture.logicalDpiY()) / target->logicalDpiY();
    if (std::isfinite(sx) && std::isfinite(sy) && sx > 0 && sy > 0)
        p.scale(sx, sy);
    p.drawPicture(0, 0, m_picture);
}

} // namespace quorvel::fw
