/*
 * Turns the printer's page layout into a tagged text of key=value parts and back, and lets a print
 * job draw either on the printer or on a page image put in its place. A stored text goes through
 * layoutFromString and is applied only when it parses into a valid layout.
 */
#include "framework/printing.h"

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QStringList>

#include <cmath>

namespace quorvel::fw {

namespace {
// First part of every setup text; a text that starts otherwise is refused.
const QString kTag = QStringLiteral("QuorvelPageSetup");

QString num(double v)
{
    // Ten significant digits, so a point size such as 841.889763 comes back as the same value when
    // parsed.
    return QString::number(v, 'g', 10);
}

bool toNumber(const QString& s, double& out)
{
    bool ok = false;
    out = s.toDouble(&ok);
    // Rejects text that does not parse and non-finite values, so NaN or infinity never reach a
    // page size or margin.
    return ok && std::isfinite(out);
}
} // namespace

PrinterSetup::PrinterSetup() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

PrinterSetup::~PrinterSetup() = default;

QPaintDevice* PrinterSetup::surface()
{
    // A page image, once set, takes the place of the printer for drawing.
    if (m_pageImage)
        return m_pageImage.get();
    return m_printer.get();
}

QString PrinterSetup::setupString() const
{
    return layoutToString(m_printer->pageLayout());
}

void PrinterSetup::setSetupString(const QString& setup)
{
    QPageLayout layout;
    // On a malformed text the printer keeps its current layout.
    if (layoutFromString(setup, layout))
        m_printer->setPageLayout(layout);
}

// Sizes and margins are written in points whatever unit the layout uses, for example
// "QuorvelPageSetup;size=612x792;orientation=portrait;margins=36,36,36,36".
QString PrinterSetup::layoutToString(const QPageLayout& layout)
{
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    const QMarginsF m = layout.margins(QPageLayout::Point);
    QStringList parts{kTag,
                      QStringLiteral("size=") + num(size.width()) + QLatin1Char('x') + num(size.height()),
                      QStringLiteral("orientation=") + (layout.orientation() == QPageLayout::Landscape
                                                            ? QStringLiteral("landscape")
                                                            : QStringLiteral("portrait")),
                      QStringLiteral("margins=") + num(m.left()) + QLatin1Char(',') + num(m.top()) +
                          QLatin1Char(',') + num(m.right()) + QLatin1Char(',') + num(m.bottom())};
    return parts.join(QLatin1Char(';'));
}

bool PrinterSetup::layoutFromString(const QString& text, QPageLayout& layout)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    // An empty text splits into one empty part, which fails the tag check.
    if (parts.isEmpty() || parts.front() != kTag)
        return false;
    QSizeF size;
    QMarginsF margins;
    auto orientation = QPageLayout::Portrait;
    bool haveSize = false;
    // A duplicated key overrides the earlier value, and an unknown key is ignored.
    for (const QString& part : parts.mid(1)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            return false;
        const QString key = part.left(eq);
        const QString value = part.mid(eq + 1);
        if (key == QLatin1String("size")) {
            const QStringList wh = value.split(QLatin1Char('x'));
            double w = 0, h = 0;
            if (wh.size() != 2 || !toNumber(wh[0], w) || !toNumber(wh[1], h) || w <= 0 || h <= 0 || w > 1e5 ||
                h > 1e5)
                return false;
            size = QSizeF(w, h);
            haveSize = true;
        } else if (key == QLatin1String("orientation")) {
            // Any value other than "landscape" counts as portrait.
            orientation =
                value == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
        } else if (key == QLatin1String("margins")) {
            const QStringList ms = value.split(QLatin1Char(','));
            double v[4] = {0, 0, 0, 0};
            if (ms.size() != 4)
                return false;
            for (int i = 0; i < 4; ++i)
                if (!toNumber(ms[i], v[i]) || v[i] < 0)
                    return false;
            margins = QMarginsF(v[0], v[1], v[2], v[3]);
        }
    }
    // Size is the one required part; margins left out default to zero and orientation to portrait.
    if (!haveSize)
        return false;
    layout = QPageLayout(QPageSize(size, QPageSize::Point), orientation, margins, QPageLayout::Point);
    return layout.isValid();
}

} // namespace quorvel::fw
