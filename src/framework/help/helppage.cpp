#include "framework/help/helppage.h"

#include "framework/help/helphtmltext.h"
#include "framework/help/helplinks.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextFormat>
#include <QTextFrame>
#include <QTextLength>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace quorvel::fw {

QString helpShapeRefusal(const QString& name, const HtmlShape& shape)
{
    if (shape.tableDepth > kMaxHelpTableNesting)
        return QStringLiteral("%1 has tables nested more than %2 deep.").arg(name).arg(kMaxHelpTableNesting);
    if (shape.depth > kMaxHelpElementNesting)
        return QStringLiteral("%1 has elements nested more than %2 deep.")
            .arg(name)
            .arg(kMaxHelpElementNesting);
    if (shape.tableCells > kMaxHelpParagraphs)
        return QStringLiteral("%1 has tables of more than %2 cells.").arg(name).arg(kMaxHelpParagraphs);
    if (shape.styleRules > kMaxHelpStyleRules)
        return QStringLiteral("%1 has more than %2 style rules.").arg(name).arg(kMaxHelpStyleRules);
    if (shape.pictures > kMaxHelpPictures)
        return QStringLiteral("%1 has more than %2 pictures.").arg(name).arg(kMaxHelpPictures);
    if (shape.styleAttribute > kMaxHelpStyleAttribute)
        return QStringLiteral("%1 has a style attribute longer than %2 characters.")
            .arg(name)
            .arg(kMaxHelpStyleAttribute);
    if (shape.markup > kMaxHelpMarkup)
        return QStringLiteral("%1 has more than %2 tags, preformatted line ends and entities.")
            .arg(name)
            .arg(kMaxHelpMarkup);
    return {};
}

QString decodeHelpPage(const QString& path, const QByteArray& bytes, QString* html, HelpHtmlText* text,
                       const QString& helpFolder)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (decoder.isValid()) {
        // Into the block `html` has, when it is large enough.
        html->resize(decoder.requiredSpace(bytes.size()));
        const QChar* end = decoder.appendToBuffer(html->data(), bytes);
        html->truncate(end - html->constData());
    } else {
        *html = QString::fromUtf8(bytes);
    }
    return helpShapeRefusal(quotedHelpFileName(path), readHelpHtml(*html, text, helpFolder, path));
}

QString readHelpPage(const QString& path, QString* html)
{
    QByteArray bytes;
    const QString refusal = readHelpFile(path, &bytes);
    if (!refusal.isEmpty())
        return refusal;
    QString text;
    const QString refused = decodeHelpPage(path, bytes, &text);
    if (refused.isEmpty())
        *html = std::move(text);
    return refused;
}

HelpPageDocument::HelpPageDocument(QString helpFolder, const QString& pagePath, QObject* parent)
    : QTextDocument(parent), m_helpFolder(std::move(helpFolder))
{
    setBaseUrl(QUrl::fromLocalFile(pagePath));
}

QImage HelpPageDocument::loadPicture(const QString& path)
{
    // Not loaded: a picture of one clear pixel. Qt reads the file named on the page itself when it is
    // handed nothing, or bytes it cannot decode, and does so again at each place the page shows it.
    const auto nothing = [] {
        QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        return clear;
    };
    QByteArray bytes;
    if (path.isEmpty() || !readHelpFile(path, &bytes).isEmpty())
        return nothing();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return nothing();
    const qint64 pixels = qint64(size.width()) * size.height();
    m_largestPicturePixels = std::max(m_largestPicturePixels, pixels);
    if (pixels > kMaxHelpPicturePixels)
        return nothing();
    m_picturePixels += pixels;
    if (m_picturePixels > kMaxHelpPagePicturePixels)
        return nothing();
    QImage picture = reader.read();
    if (picture.isNull())
        return nothing();
    // In the form the screen draws, so that no place the page shows it converts it again.
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

QVariant HelpPageDocument::loadResource(int type, const QUrl& name)
{
    // A refusal must not be a null value: the document would then read the file itself.
    const QUrl resolved = name.isRelative() ? baseUrl().resolved(name) : name;
    const QString inside =
        resolved.isLocalFile() ? insideHelpFolder(m_helpFolder, resolved.toLocalFile()) : QString();
    if (type == QTextDocument::ImageResource) {
        auto found = m_pictures.constFind(resolved);
        if (found == m_pictures.cend())
            found = m_pictures.insert(resolved, loadPicture(inside));
        return *found;
    }
    if (inside.isEmpty() || type == QTextDocument::HtmlResource)
        return QVariant(QByteArray());
    // Every rule of a style sheet is matched against every element of the page: a few small sheets.
    if (type == QTextDocument::StyleSheetResource && ++m_styleSheets > 4)
        return QVariant(QByteArray());
    QByteArray bytes;
    if (!readHelpFile(inside, &bytes).isEmpty())
        return QVariant(QByteArray());
    if (type == QTextDocument::StyleSheetResource &&
        (bytes.count('{') > kMaxHelpStyleRules || bytes.contains("@import") || bytes.contains("@IMPORT")))
        return QVariant(QByteArray());
    return bytes;
}

namespace {

// Whether every length a format gives (any number of it, a QTextLength or a list of them) is within
// kMaxHelpLength, and its indents within a thousand levels.
bool lengthsWithinBounds(const QTextFormat& format)
{
    const auto fits = [](double v) { return std::isfinite(v) && std::abs(v) <= kMaxHelpLength; };
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QVariant& value = it.value();
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            if (!fits(value.toDouble()))
                return false;
            break;
        case QMetaType::Int:
            if ((it.key() == QTextFormat::FontPixelSize && !fits(value.toInt())) ||
                ((it.key() == QTextFormat::BlockIndent || it.key() == QTextFormat::ListIndent) &&
                 std::abs(value.toInt()) > 1000))
                return false;
            break;
        default:
            if (value.userType() == qMetaTypeId<QTextLength>()) {
                if (!fits(value.value<QTextLength>().rawValue()))
                    return false;
            } else if (value.userType() == qMetaTypeId<QList<QTextLength>>()) {
                for (const QTextLength& length : value.value<QList<QTextLength>>())
                    if (!fits(length.rawValue()))
                        return false;
            }
            break;
        }
    }
    return true;
}

} // namespace

QString checkHelpDocument(const QString& name, const QTextDocument& document)
{
    if (document.blockCount() > kMaxHelpParagraphs)
        return QStringLiteral("%1 has more than %2 paragraphs.").arg(name).arg(kMaxHelpParagraphs);
    // The document counts one character more than its text: the end of its last paragraph.
    if (document.characterCount() - 1 > kMaxHelpCharacters)
        return QStringLiteral("%1 has more than %2 characters.").arg(name).arg(kMaxHelpCharacters);
    // Tables as Qt built them: how deep they nest and how many cells their grids have. The layout of a table
    // lays out the tables inside it more than once: a cell counts twice for every table around its own.
    qint64 cells = 0;
    qint64 weighed = 0;
    int deepest = 0;
    std::vector<std::pair<QTextFrame*, int>> frames{{document.rootFrame(), 0}};
    while (!frames.empty()) {
        const auto [frame, depth] = frames.back();
        frames.pop_back();
        deepest = std::max(deepest, depth);
        if (deepest > kMaxHelpTableNesting)
            return QStringLiteral("%1 has tables nested more than %2 deep.")
                .arg(name)
                .arg(kMaxHelpTableNesting);
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            const qint64 grid = qint64(table->rows()) * table->columns();
            cells += grid;
            weighed += grid << std::max(depth - 1, 0);
        }
        for (QTextFrame* child : frame->childFrames())
            frames.emplace_back(child, depth + 1);
    }
    if (cells > kMaxHelpParagraphs)
        return QStringLiteral("%1 has tables of more than %2 cells.").arg(name).arg(kMaxHelpParagraphs);
    if (weighed > kMaxHelpParagraphs)
        return QStringLiteral("%1 has nested tables of too many cells.").arg(name);
    // Every format of the document: those of its characters, paragraphs, lists, frames, tables and cells.
    for (const QTextFormat& format : document.allFormats())
        if (!lengthsWithinBounds(format))
            return QStringLiteral("%1 has a length of more than %2 pixels.").arg(name).arg(kMaxHelpLength);
    // Pictures: each picture is decoded once, before the layout, which then lays out each place the page
    // shows one, at its size: the pixels are counted at every place (a picture not loaded is one pixel).
    int pictures = 0;
    QHash<QString, int> shownAt; // each picture, and the number of places that show it at its own size
    qint64 pixels = 0;
    const auto tooLarge = [&] {
        return QStringLiteral("%1 has a picture of more than %2 pixels.")
            .arg(name)
            .arg(kMaxHelpPicturePixels);
    };
    const auto tooManyPixels = [&] {
        return QStringLiteral("%1 has pictures of more than %2 pixels in all.")
            .arg(name)
            .arg(kMaxHelpPagePicturePixels);
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            pictures += fragment.length();
            if (pictures > kMaxHelpPictures)
                return QStringLiteral("%1 has more than %2 pictures.").arg(name).arg(kMaxHelpPictures);
            const QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (format.hasProperty(QTextFormat::ImageWidth) && format.hasProperty(QTextFormat::ImageHeight)) {
                const qint64 place = qint64(std::ceil(format.width())) * qint64(std::ceil(format.height()));
                if (place > kMaxHelpPicturePixels)
                    return tooLarge();
                pixels += place * fragment.length();
            } else {
                shownAt[format.name()] += fragment.length();
            }
            if (pixels > kMaxHelpPagePicturePixels)
                return tooManyPixels();
        }
    const auto* page = qobject_cast<const HelpPageDocument*>(&document);
    for (auto it = shownAt.cbegin(); it != shownAt.cend(); ++it) {
        const QSize size =
            document.resource(QTextDocument::ImageResource, QUrl(it.key())).value<QImage>().size();
        const qint64 place = qint64(size.width()) * size.height();
        if (place > kMaxHelpPicturePixels)
            return tooLarge();
        pixels += place * it.value();
        if (pixels > kMaxHelpPagePicturePixels || (page && page->picturePixels() > kMaxHelpPagePicturePixels))
            return tooManyPixels();
    }
    // A picture too large to decode is shown as one clear pixel: the page says why instead.
    if (page && page->largestPicturePixels() > kMaxHelpPicturePixels)
        return tooLarge();
    // Lines are broken only where the text allows it; the layout of one long word takes time that
    // grows with the square of its length.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.size() <= kMaxHelpWordLength)
            continue;
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        qsizetype last = 0;
        for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
            // A line may break after the blanks that follow a word: they are no part of it.
            qsizetype end = at;
            while (end > last && text.at(end - 1).isSpace())
                --end;
            if (end - last > kMaxHelpWordLength)
                return QStringLiteral("%1 has a word longer than %2 characters.")
                    .arg(name)
                    .arg(kMaxHelpWordLength);
            last = at;
        }
    }
    return {};
}

QString parseHelpPage(const QString& path, const QString& html, QTextDocument& document)
{
    document.setHtml(html);
    const QString refusal = checkHelpDocument(quotedHelpFileName(path), document);
    if (!refusal.isEmpty())
        document.clear();
    return refusal;
}

} // namespace quorvel::fw
