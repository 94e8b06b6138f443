// Fonts are set in pixels so that the pages look the same whatever the screen resolution of the
// machine that builds them.
#include "docs/PageLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QUrl>
#include <cmath>

#include "base/Errors.h"
#include "docs/Markup.h"

namespace tavlin {

namespace {

const QColor kBand(22, 86, 104);
const QColor kAccent(22, 86, 104);
constexpr int kMargin = 18;
constexpr int kBandHeight = 38;
constexpr int kFooterHeight = 20;

QFont SansPixels(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QString StyleSheet(int body)
{
    return QStringLiteral(
               "h1 { font-size: %1px; color: #165668; margin-top: 10px; margin-bottom: 6px; }"
               "h2 { font-size: %2px; color: #165668; margin-top: 8px; margin-bottom: 3px; }"
               "h3 { font-size: %3px; color: #165668; margin-top: 6px; margin-bottom: 2px; }"
               "p { margin-top: 0px; margin-bottom: 5px; }"
               "ul, ol { margin-top: 0px; margin-bottom: 5px; margin-left: 0px; -qt-list-indent: 1; }"
               "li { margin-bottom: 1px; }"
               "code { font-family: 'Liberation Mono'; }"
               "table.data { border-color: #8aa9b2; border-style: solid; margin-bottom: 6px; }"
               "table.data th { background-color: #dcebef; }"
               "table.note { background-color: #fff4d6; margin-top: 2px; margin-bottom: 6px; }")
        .arg(body * 3 / 2)
        .arg(body + 3)
        .arg(body + 1);
}

// True when no line holds more than its width (a word longer than its line) and no table is wider
// than the text (a table widens its columns to its longest words); the document's own size is
// always the width it was given and shows neither.
bool FitsWidth(const QTextDocument& document, double width)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i)
            if (lines->lineAt(i).naturalTextWidth() > lines->lineAt(i).width() + 0.5) return false;
    }
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (document.documentLayout()->frameBoundingRect(frame).width() > width + 0.5) return false;
    return true;
}

}  // namespace

void FillDocument(QTextDocument& document, const QString& source, const QString& name,
                  const FigureMap& figures, int bodyPixelSize)
{
    QStringList used;
    const QString html = MarkupToHtml(source, &used);
    for (const QString& figure : used) {
        if (!figures.contains(figure))
            throw TavlinError(QStringLiteral("%1: neznámý obrázek „%2“").arg(name, figure));
        document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("fig:") + figure),
                             figures.value(figure));
    }
    document.setDefaultFont(SansPixels(bodyPixelSize));
    document.setDefaultStyleSheet(StyleSheet(bodyPixelSize));
    document.setDocumentMargin(0);
    // Words are never split: a word that does not fit shows as an overflow instead.
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(option);
    document.setHtml(html);
}

QImage RenderMethodologyPage(const QString& source, const QString& name, const FigureMap& figures,
                             int pageNumber, int pageCount, double scale)
{
    QImage page(int(kPageWidth * scale), int(kPageHeight * scale), QImage::Format_RGB32);
    page.setDevicePixelRatio(scale);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.fillRect(QRect(0, 0, kPageWidth, kBandHeight), kBand);
    painter.setPen(Qt::white);
    painter.setFont(SansPixels(20, true));
    const QRect titleRect(kMargin, 0, kPageWidth - 2 * kMargin, kBandHeight);
    const QString title = MarkupTitle(source);
    if (painter.fontMetrics().horizontalAdvance(title) > titleRect.width())
        throw TavlinError(QStringLiteral("%1: nadpis je delší než strana").arg(name));
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, title);

    QTextDocument document;
    FillDocument(document, MarkupWithoutTitle(source), name, figures, 14);
    const int bodyTop = kBandHeight + 10;
    const int bodyHeight = kPageHeight - kFooterHeight - 4 - bodyTop;
    document.setTextWidth(kPageWidth - 2 * kMargin);
    if (!FitsWidth(document, kPageWidth - 2 * kMargin))
        throw TavlinError(QStringLiteral("%1: text je širší než strana").arg(name));
    const int needed = int(std::ceil(document.size().height()));
    if (needed > bodyHeight)
        throw TavlinError(QStringLiteral("%1: text přesahuje stranu o %2 px (místo %3 px)")
                              .arg(name)
                              .arg(needed - bodyHeight)
                              .arg(bodyHeight));
    painter.save();
    painter.translate(kMargin, bodyTop);
    document.drawContents(&painter, QRectF(0, 0, kPageWidth - 2 * kMargin, bodyHeight));
    painter.restore();

    const int footerTop = kPageHeight - kFooterHeight;
    painter.setPen(QPen(kAccent, 1));
    painter.drawLine(kMargin, footerTop, kPageWidth - kMargin, footerTop);
    painter.setPen(QColor(90, 90, 90));
    painter.setFont(SansPixels(11));
    const QRect footer(kMargin, footerTop, kPageWidth - 2 * kMargin, kFooterHeight);
    painter.drawText(footer, Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Tavlin – metodika měření a hodnocení růstu"));
    painter.end();
    StampPageNumber(page, pageNumber, pageCount);
    return page;
}

void StampPageNumber(QImage& page, int pageNumber, int pageCount)
{
    // Pages come at their own size or, for high-density screens, at twice it.
    const int scale = page.width() / kPageWidth;
    if ((scale != 1 && scale != 2) || page.width() != scale * kPageWidth ||
        page.height() != scale * kPageHeight)
        return;
    QPainter painter(&page);
    // A painter on a picture that already carries its pixel ratio scales by itself.
    const qreal factor = scale / page.devicePixelRatio();
    painter.scale(factor, factor);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(SansPixels(11));
    const int footerTop = kPageHeight - kFooterHeight;
    // Room for the longest number text, right of the footer's caption and below its line.
    const int width = painter.fontMetrics().horizontalAdvance(QStringLiteral("strana 888 z 888"));
    const QRect number(kPageWidth - kMargin - width, footerTop + 1, width, kFooterHeight - 1);
    painter.fillRect(number, Qt::white);
    painter.setPen(QColor(90, 90, 90));
    painter.drawText(number, Qt::AlignVCenter | Qt::AlignRight,
                     QStringLiteral("strana %1 z %2").arg(pageNumber).arg(pageCount));
}

}  // namespace tavlin
