// Figures of the methodology pages and the program's pictures (about box, icon), drawn in code:
// percentile curves from the shipped norms, the normal curve, measuring sketches.
#pragma once

#include <QImage>
#include <QString>

#include "docs/PageLayout.h"
#include "norms/Norms.h"

namespace tavlin {

// Every figure the pages may name. `breastfedCsv` is the folder of the breastfed CSV tables.
FigureMap MethodologyFigures(const NormTables& norms, const QString& breastfedCsv);

// The 400 x 400 about picture; the publisher's name sits inside the link rectangle
// (58, 228)-(158, 308).
QImage AboutPicture(const QString& version, const QString& publisher);

// The program icon as a picture of the given side and as SVG text; both show the same motif.
QImage IconPicture(int side);
QByteArray IconSvg();

}  // namespace tavlin
