/*
 * Grabs widgets as images, keeps pictures or files for people to look at, and measures what a
 * picture shows. keepPicture and keepFile do nothing when screenshotFolder is empty; otherwise
 * they create the folder as needed and write into it, and grabToPng keeps its grab through
 * keepPicture. pixelsNear and inkBox clip their search area through inside, so a default rectangle
 * searches the whole picture.
 */
#include "support/screenshot.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

namespace quorvel::test {

namespace {
// A null rectangle stands for the whole image, and any other is cut to the image so pixel() is
// never read outside it; e.g. within (90,40,20,20) on a 100x50 image becomes (90,40,10,10).
QRect inside(const QImage& image, const QRect& within)
{
    return within.isNull() ? image.rect() : within.intersected(image.rect());
}
} // namespace

QString screenshotFolder()
{
    return qEnvironmentVariable("QUORVEL_SCREENSHOTS");
}

QImage grabToPng(QWidget* widget, const QString& name)
{
    const QImage image = widget->grab().toImage();
    keepPicture(image, name);
    return image;
}

void keepPicture(const QImage& image, const QString& name)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        return;
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

void keepFile(const QString& path, const QString& fileName)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(fileName);
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(target);
    QFile::copy(path, target);
}

int pixelsNear(const QImage& image, const QColor& colour, int tolerance, const QRect& within)
{
    const QRect r = inside(image, within);
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // Each channel is tested on its own and alpha is ignored; with tolerance 2 and colour
            // (200,0,0), (202,1,0) counts but (203,0,0) does not.
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - colour.red()) <= tolerance &&
                std::abs(qGreen(p) - colour.green()) <= tolerance &&
                std::abs(qBlue(p) - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

QRect inkBox(const QImage& image, const QRect& within, int darkest)
{
    const QRect r = inside(image, within);
    // Starts null; uniting a null QRect with a pixel gives that pixel, so the first dark pixel
    // seeds the box, and a picture with no dark pixel gives a null box.
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < darkest)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace quorvel::test
