#pragma once

// Pictures of windows in the tests, and what the tests look for in them.
//
// The tests check what a picture shows; they write no picture files of their own. When the
// environment variable QUORVEL_SCREENSHOTS names a folder (scripts/screenshots.sh sets it), the
// pictures are also kept there, for people to look at.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace quorvel::test {

// The folder that pictures are kept in, or empty when none is asked for.
QString screenshotFolder();

// Grabs a widget (shown off screen) and returns the picture; keeps it as <name>.png when asked.
QImage grabToPng(QWidget* widget, const QString& name);
// Keeps a picture as <name>.png when asked.
void keepPicture(const QImage& image, const QString& name);
// Keeps a copy of a file (a printed PDF, an exported picture) under fileName when asked.
void keepFile(const QString& path, const QString& fileName);

// Pixels of the picture (inside `within`, or all of it) whose red, green and blue each lie within
// `tolerance` of the colour's.
int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 0, const QRect& within = {});
// The bounding box of the pixels inside `within` (or all of the picture) darker than grey `darkest`.
QRect inkBox(const QImage& image, const QRect& within = {}, int darkest = 100);

} // namespace quorvel::test
