// Printing and copying the model window: the title, the spread, the layer table and the times
// table, printed as ruled grids over as many pages as they need, or copied as tab-separated text.
#include "app/modelwindow/modeltable.h"

#include "app/shell/printjob.h"
#include "app/shell/utilities.h"
#include "core/plot/plotgeometry.h"
#include "core/text/numbertext.h"
#include "framework/clipboard.h"
#include "framework/graphics.h"
#include "framework/listbox.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quorvel {

namespace {

// Type sizes are pixels of the page: points × res / 72.
void setPixelSize(fw::Graphics& g, double pixels)
{
    g.setTextSize(pixels);
}

QFont currentFont(fw::Graphics& g)
{
    return g.painter().font();
}

// Height of text wrapped to a width, in the surface's current font.
int wrappedHeight(fw::Graphics& g, const QString& text, int width)
{
    const QFontMetricsF metrics(currentFont(g), g.painter().device());
    const QRectF box =
        metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return static_cast<int>(std::ceil(box.height()));
}

// Text wrapped to a width whose first line has its baseline at y.
void drawWrapped(fw::Graphics& g, const QString& text, int x, int y, int width)
{
    if (text.isEmpty())
        return;
    g.painter().drawText(QRectF(x, y - g.textAscent(), width, 1e7),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
}

struct PrintColumn {
    int index; // column of the list
    int width; // pixels
};

// The printed columns: one width per entry of the width list ("1*" a star weight, anything
// else a percentage), columns of 5 pixels or less left out.
std::vector<PrintColumn> printColumns(const QString& widths, int pageWidth)
{
    const QStringList entries = widths.split(QLatin1Char(','));
    const double usable = pageWidth - 10;
    const auto k = static_cast<double>(entries.size());
    std::vector<PrintColumn> columns;
    for (int i = 0; i < entries.size(); ++i) {
        QString entry = entries[i];
        double width = 0;
        if (entry.contains(QLatin1Char('*'))) {
            entry.remove(QLatin1Char('*'));
            width = usable / k * textToNumber(entry.toStdString());
        } else {
            entry.remove(QLatin1Char('%'));
            width = textToNumber(entry.toStdString()) / 100.0 * usable;
        }
        // No column is wider than a very wide page, so the running sums stay small.
        const int w = toPixel(std::min(width, 100000.0));
        if (w > 5)
            columns.push_back({i, w});
    }
    return columns;
}

bool showsHeadings(const fw::ListBox& list)
{
    return !list.horizontalHeader()->isHidden();
}

// Headings across the page in bold; returns the y of the rule under them. A heading that wraps
// to more lines than one pushes the rule down under its last line, clear of the first row.
int printHeadings(const fw::ListBox& list, fw::Graphics& g, const std::vector<PrintColumn>& columns,
                  int baseline, double s)
{
    int x = 5;
    int tallest = g.textHeight();
    for (const PrintColumn& c : columns) {
        QString text = list.heading(c.index);
        if (c.width < 40)
            text = text.left(12);
        drawWrapped(g, text, x, baseline, c.width);
        tallest = std::max(tallest, wrappedHeight(g, text, c.width));
        x += c.width;
    }
    g.setForeColor(Qt::black);
    const int rule = toPixel(baseline + (tallest - g.textHeight()) + 6 * s);
    g.drawLine(0, rule, g.width(), rule);
    return rule;
}

QString spreadLine(const ModelTable& w)
{
    return QString::fromStdString(numberToText(w.model.numGeophone)) + QStringLiteral(" geophones spaced ") +
           w.formattedString(w.model.spacing / w.distanceUnit) +
           (w.distanceUnit < 10 ? QStringLiteral(" meters apart") : QStringLiteral(" km apart"));
}

QString shotsLine(const ModelTable& w)
{
    return QStringLiteral("Shots ") + w.formattedString(w.model.shotOffset / w.distanceUnit) +
           (w.distanceUnit < 10 ? QStringLiteral(" meters from end geophones")
                                : QStringLiteral(" km from end geophones"));
}

} // namespace

QString ModelTable::defaultColumnWidths(const fw::ListBox& list)
{
    QStringList entries;
    for (int i = 0; i < list.columnCount(); ++i)
        entries << QStringLiteral("1*");
    return entries.join(QLatin1Char(','));
}

int ModelTable::printListbox(const fw::ListBox& list, fw::Graphics* g, int y, int res,
                             const QString& columnWidths)
{
    if (g == nullptr || !g->isActive())
        return y;
    const double s = std::max(1, res) / 72.0;
    const int pageWidth = g->width();
    const int pageHeight = g->height();
    const std::vector<PrintColumn> columns =
        printColumns(columnWidths.isEmpty() ? defaultColumnWidths(list) : columnWidths, pageWidth);

    int rule = y;
    int baseline = y;
    int lastBaseline = y;
    if (showsHeadings(list)) {
        setPixelSize(*g, 12 * s);
        g->setBold(true);
        const int headingBaseline = y + g->textHeight();
        rule = printHeadings(list, *g, columns, headingBaseline, s);
        g->setBold(false);
        baseline = rule + g->textHeight();
        lastBaseline = headingBaseline;
    }

    for (int row = 0; row < list.rowCount(); ++row) {
        int h = 0;
        for (const PrintColumn& c : columns)
            h = std::max(h, wrappedHeight(*g, list.cell(row, c.index), c.width));

        if (baseline + h > pageHeight) {
            // Close the full page with its column lines and a frame, then go on under fresh headings.
            int x = 3;
            for (const PrintColumn& c : columns) {
                x += c.width;
                if (x < pageWidth - 10)
                    g->drawLine(x, rule - 7, x, pageHeight);
            }
            g->drawRect(0, 0, pageWidth - 1, pageHeight - 1);
            g->newPage();
            setPixelSize(*g, 12 * s);
            g->setBold(true);
            rule = printHeadings(list, *g, columns, g->textHeight(), s);
            g->setBold(false);
            baseline = rule + g->textHeight();
        }

        int x = toPixel(5 * s);
        for (const PrintColumn& c : columns) {
            drawWrapped(*g, list.cell(row, c.index), x, baseline, c.width);
            x += c.width;
        }
        lastBaseline = baseline;
        baseline += h + 4;
    }

    const int bottom = lastBaseline + toPixel(4 * s);
    int x = toPixel(3 * s);
    for (const PrintColumn& c : columns) {
        x += c.width;
        if (x < pageWidth - 14)
            g->drawLine(x, rule, x, bottom);
    }
    g->drawRect(0, rule, pageWidth - 1, bottom - rule);
    return baseline;
}

void ModelTable::printModel(fw::Graphics& g, int res)
{
    const double s = std::max(1, res) / 72.0;
    g.setTextFont(Utilities::fontserif);
    g.setForeColor(Qt::black);

    setPixelSize(g, 14 * s);
    g.setBold(true);
    const int t1 = g.textHeight();
    const QString heading = title();
    g.drawString(heading, toPixel(g.width() / 2.0 - toPixel(g.stringWidth(heading) / 2.0)), t1);

    setPixelSize(g, 12 * s);
    g.setBold(false);
    const int t2 = g.textHeight();
    const int indent = toPixel(15.0 * res / 72.0);
    g.drawString(spreadLine(*this), indent, 2 * t1);
    g.drawString(shotsLine(*this), indent, 2 * t1 + t2);

    const int y = toPixel(2 * t1 + t2 + 1.5 * t2);
    const int next = printListbox(*ListBox1(), &g, y, res);
    printListbox(*TimesListBox(), &g, next, res);
}

QString ModelTable::copyListBox(const fw::ListBox& list)
{
    QString text;
    const int columns = list.columnCount();
    auto appendLine = [&](auto cellText) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            text += cellText(c);
        }
        text += QLatin1Char('\n');
    };
    if (showsHeadings(list))
        appendLine([&](int c) { return list.heading(c); });
    for (int row = 0; row < list.rowCount(); ++row)
        appendLine([&](int c) { return list.cell(row, c); });
    return text;
}

QString ModelTable::modelText() const
{
    return title() + QLatin1Char('\n') + spreadLine(*this) + QLatin1Char('\n') + shotsLine(*this) +
           QLatin1Char('\n') + copyListBox(*ListBox1()) + QLatin1Char('\n') + copyListBox(*TimesListBox());
}

void ModelTable::copyModel()
{
    fw::Clipboard::setText(modelText());
}

bool ModelTable::_FilePrint_Action()
{
    return runPrintCommand([this](fw::Graphics& surface, int resolution) {
        printModel(surface, resolution);
        return true;
    });
}

bool ModelTable::_EditCopyModel_Action()
{
    copyModel();
    return true;
}

} // namespace quorvel
