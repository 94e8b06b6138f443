// Lays out one methodology page (650 x 487 pixels) or a whole manual from its source text, with
// the figures the source names supplied as pictures.
#pragma once

#include <QImage>
#include <QMap>
#include <QString>

class QTextDocument;

namespace tavlin {

constexpr int kPageWidth = 650;
constexpr int kPageHeight = 487;

using FigureMap = QMap<QString, QImage>;  // figure name -> picture

// The page: a title band from the first "# " heading, the text below it and a footer with the
// page number. Throws TavlinError naming `name` when the text does not fit the page or a figure
// is missing. At `scale` 2 the page has twice the pixels each way (device pixel ratio 2) and the
// same layout, for high-density screens.
QImage RenderMethodologyPage(const QString& source, const QString& name, const FigureMap& figures,
                             int pageNumber, int pageCount, double scale = 1);

// Writes "strana N z M" into the footer of a rendered page, over the number it had: a viewer that
// shows only some of the pages numbers them as it shows them. Pages of another size stay as they are.
void StampPageNumber(QImage& page, int pageNumber, int pageCount);

// The text document of a page body or a manual: the common style sheet, the fonts and the
// figures as image resources. Throws TavlinError naming `name` for a missing figure.
void FillDocument(QTextDocument& document, const QString& source, const QString& name,
                  const FigureMap& figures, int bodyPixelSize);

}  // namespace tavlin
