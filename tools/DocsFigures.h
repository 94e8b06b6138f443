// Figures of the methodology pages and the program's pictures (about box, icon), drawn in code:
// percentile curves from the shipped norms, the normal curve, measuring sketches.
#pragma once

#include <QImage>
#include <QString>

#include "docs/PageLayout.h"
#include "norms/Norms.h"

namespace tavlin {

// Every figure the pages may name. `breastfedCsv` is the folder of the breastfed CSV tables.
// At `scale` 2 each figure has twice the pixels and a device pixel ratio of 2: the same size on
// the page, drawn finer.
FigureMap MethodologyFigures(const NormTables& norms, const QString& breastfedCsv, double scale = 1);

// The 400 x 400 about picture; the publisher's name sits inside the link rectangle
// (58, 228)-(158, 308). At `scale` 2 it has 800 x 800 pixels for high-density screens.
QImage AboutPicture(const QString& version, const QString& publisher, double scale = 1);

// The program icon as a picture of the given side and as SVG text; both show the same motif.
QImage IconPicture(int side);
QByteArray IconSvg();

}  // namespace tavlin
