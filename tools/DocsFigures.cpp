// The figures keep to a few colours: the 3rd and 97th percentiles red, the median blue, the
// others grey-green, as on the program's own charts.
#include "DocsFigures.h"

#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>

#include "base/Errors.h"
#include "norms/Stat.h"

namespace tavlin {

namespace {

constexpr double kPercentiles[] = {3, 10, 25, 50, 75, 90, 97};

// Pixels per drawing unit of the figures being made: 2 for the pages of high-density screens.
// Each figure is drawn in the same units at any scale, so the page lays out alike.
double figureScale = 1;

QFont Sans(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QColor CurveColour(double percentile);

QString Number(double value)
{
    return QLocale(QLocale::Czech).toString(value, 'g', 4);
}

// Curve labels at the right edge, pushed apart where the curves run close together.
void DrawEndLabels(QPainter& p, double x, QList<std::pair<double, double>> ends)
{
    std::sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    double last = -1e9;
    p.setFont(Sans(10));
    for (auto& [y, percentile] : ends) {
        y = std::max(y, last + 10.5);
        last = y;
        p.setPen(CurveColour(percentile));
        p.drawText(QRectF(x + 3, y - 6, 28, 12), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(percentile));
    }
}

QColor CurveColour(double percentile)
{
    if (percentile == 50) return QColor(20, 60, 200);
    if (percentile == 3 || percentile == 97) return QColor(200, 30, 30);
    return QColor(70, 130, 90);
}

// A plot frame with axes, grid and labels; maps data to pixels.
struct Plot {
    QRectF area;
    double x0, x1, y0, y1;
    QPointF At(double x, double y) const
    {
        return {area.left() + (x - x0) / (x1 - x0) * area.width(),
                area.bottom() - (y - y0) / (y1 - y0) * area.height()};
    }
};

void DrawFrame(QPainter& p, const Plot& plot, double xStep, double yStep, const QString& xLabel,
               const QString& yLabel)
{
    p.setFont(Sans(10));
    for (double x = plot.x0; x <= plot.x1 + 1e-9; x += xStep) {
        const QPointF a = plot.At(x, plot.y0);
        p.setPen(QPen(QColor(225, 225, 225), 1));
        p.drawLine(a, plot.At(x, plot.y1));
        p.setPen(Qt::black);
        p.drawText(QRectF(a.x() - 20, a.y() + 2, 40, 12), Qt::AlignCenter, Number(x));
    }
    for (double y = plot.y0; y <= plot.y1 + 1e-9; y += yStep) {
        const QPointF a = plot.At(plot.x0, y);
        p.setPen(QPen(QColor(225, 225, 225), 1));
        p.drawLine(a, plot.At(plot.x1, y));
        p.setPen(Qt::black);
        p.drawText(QRectF(a.x() - 34, a.y() - 6, 30, 12), Qt::AlignRight | Qt::AlignVCenter, Number(y));
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot.area);
    p.drawText(QRectF(plot.area.left(), plot.area.bottom() + 14, plot.area.width(), 12), Qt::AlignCenter,
               xLabel);
    p.drawText(QRectF(2, 0, 120, 12), Qt::AlignLeft | Qt::AlignTop, yLabel);
}

void DrawCurve(QPainter& p, const Plot& plot, const std::function<double(double)>& f, const QPen& pen)
{
    QPainterPath path;
    const int steps = 160;
    for (int i = 0; i <= steps; ++i) {
        const double x = plot.x0 + (plot.x1 - plot.x0) * i / steps;
        const QPointF point = plot.At(x, f(x));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

double NormValue(const NormTables& norms, int sex, int graph, double x, double percentile)
{
    const LmsParameters lms = NormParametersAt(norms, sex, graph, x);
    NormRecord record;
    record.L = lms.L;
    record.M = lms.M;
    record.S = lms.S;
    return LmsValue(record, NormalQuantile(percentile / 100.0));
}

QImage Blank(int width, int height)
{
    QImage image(int(width * figureScale), int(height * figureScale), QImage::Format_RGB32);
    image.setDevicePixelRatio(figureScale);
    image.fill(Qt::white);
    return image;
}

struct CurveSpec {
    int sex, graph;
    double x0, x1, xStep, y0, y1, yStep;
    QString xLabel, yLabel, title;
};

QImage PercentileCurves(const NormTables& norms, const CurveSpec& curve, QSize size)
{
    QImage image = Blank(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Plot plot{QRectF(40, 18, size.width() - 72, size.height() - 50), curve.x0, curve.x1, curve.y0,
                    curve.y1};
    DrawFrame(p, plot, curve.xStep, curve.yStep, curve.xLabel, curve.yLabel);
    QList<std::pair<double, double>> ends;
    for (double percentile : kPercentiles) {
        DrawCurve(
            p, plot, [&](double x) { return NormValue(norms, curve.sex, curve.graph, x, percentile); },
            QPen(CurveColour(percentile), percentile == 50 ? 2.0 : 1.2));
        ends.append({plot.At(curve.x1, NormValue(norms, curve.sex, curve.graph, curve.x1, percentile)).y(),
                     percentile});
    }
    DrawEndLabels(p, plot.area.right(), ends);
    p.setPen(Qt::black);
    p.setFont(Sans(11, true));
    p.drawText(QRectF(plot.area.left() + 6, plot.area.top() + 2, plot.area.width() - 12, 14), Qt::AlignLeft,
               curve.title);
    return image;
}

// The standard normal density with the Z-score scale and the matching percentiles.
QImage BellCurve(QSize size)
{
    QImage image = Blank(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Plot plot{QRectF(12, 10, size.width() - 24, size.height() - 62), -3.5, 3.5, 0, 0.42};
    auto density = [](double z) { return std::exp(-z * z / 2) / std::sqrt(2 * M_PI); };
    // Shaded bands: within 1 SD, within 2 SD.
    for (const auto& [from, to, colour] :
         {std::tuple{-2.0, 2.0, QColor(214, 232, 238)}, std::tuple{-1.0, 1.0, QColor(170, 206, 218)}}) {
        QPainterPath band;
        band.moveTo(plot.At(from, 0));
        for (int i = 0; i <= 80; ++i) {
            const double z = from + (to - from) * i / 80;
            band.lineTo(plot.At(z, density(z)));
        }
        band.lineTo(plot.At(to, 0));
        band.closeSubpath();
        p.fillPath(band, colour);
    }
    DrawCurve(p, plot, density, QPen(QColor(22, 86, 104), 2));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(plot.At(-3.5, 0), plot.At(3.5, 0));
    p.setFont(Sans(10));
    for (int z = -3; z <= 3; ++z) {
        const QPointF a = plot.At(z, 0);
        p.drawLine(a, a + QPointF(0, 4));
        p.drawText(
            QRectF(a.x() - 20, a.y() + 5, 40, 12), Qt::AlignCenter,
            z == 0 ? QStringLiteral("0") : QString::number(z).replace(QLatin1Char('-'), QChar(0x2212)));
        const double percentile = 100 * NormalDistribution(z);
        p.drawText(QRectF(a.x() - 24, a.y() + 20, 48, 12), Qt::AlignCenter,
                   QLocale(QLocale::Czech).toString(percentile, 'f', z == 0 ? 0 : 1));
    }
    p.drawText(QRectF(0, plot.area.bottom() + 5, 40, 12), Qt::AlignLeft, QStringLiteral("Z"));
    p.drawText(QRectF(0, plot.area.bottom() + 20, 40, 12), Qt::AlignLeft, QStringLiteral("P"));
    p.setFont(Sans(10, true));
    p.drawText(QRectF(plot.At(-1, 0.2).x(), plot.At(0, 0.12).y(), plot.At(1, 0).x() - plot.At(-1, 0).x(), 14),
               Qt::AlignCenter, QStringLiteral("68 %"));
    p.drawText(QRectF(plot.At(-2, 0).x(), plot.At(0, 0.03).y(), plot.At(-1, 0).x() - plot.At(-2, 0).x(), 14),
               Qt::AlignCenter, QStringLiteral("13,6 %"));
    p.drawText(QRectF(plot.At(1, 0).x(), plot.At(0, 0.03).y(), plot.At(2, 0).x() - plot.At(1, 0).x(), 14),
               Qt::AlignCenter, QStringLiteral("13,6 %"));
    return image;
}

// The skewed distribution of one measure at one age, drawn from its L, M and S.
QImage LmsDensity(const NormTables& norms, int sex, int graph, double age, double from, double to,
                  const QString& unit, QSize size)
{
    QImage image = Blank(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const LmsParameters lms = NormParametersAt(norms, sex, graph, age);
    auto density = [&](double y) {
        const double z = (std::pow(y / lms.M, lms.L) - 1) / (lms.L * lms.S);
        const double dz = std::pow(y / lms.M, lms.L - 1) / (lms.M * lms.S);
        return std::exp(-z * z / 2) / std::sqrt(2 * M_PI) * dz;
    };
    double top = 0;
    for (int i = 0; i <= 200; ++i) top = std::max(top, density(from + (to - from) * i / 200));
    const Plot plot{QRectF(12, 10, size.width() - 24, size.height() - 40), from, to, 0, top * 1.1};
    DrawCurve(p, plot, density, QPen(QColor(22, 86, 104), 2));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(plot.At(from, 0), plot.At(to, 0));
    p.setFont(Sans(10));
    for (double percentile : {3.0, 50.0, 97.0}) {
        const double value = NormValue(norms, sex, graph, age, percentile);
        const QPointF foot = plot.At(value, 0);
        const QPointF top = plot.At(value, density(value));
        p.setPen(QPen(CurveColour(percentile), 1.5, Qt::DashLine));
        p.drawLine(foot, top);
        p.setPen(CurveColour(percentile));
        const QString label = QStringLiteral("P%1: %2 %3")
                                  .arg(percentile)
                                  .arg(QLocale(QLocale::Czech).toString(value, 'f', 1), unit);
        // The median's label beside the peak, the outer ones outside their lines.
        if (percentile == 50)
            p.drawText(QRectF(top.x() + 6, top.y(), 100, 12), Qt::AlignLeft, label);
        else if (percentile < 50)
            p.drawText(QRectF(foot.x() - 104, foot.y() + 4, 100, 12), Qt::AlignRight, label);
        else
            p.drawText(QRectF(foot.x() + 4, foot.y() + 4, 100, 12), Qt::AlignLeft, label);
    }
    return image;
}

// A child whose weight drifts from the median down across two lines (an invented example).
QImage CrossingExample(const NormTables& norms, QSize size)
{
    const CurveSpec curve{0,
                          WeightForAge,
                          0,
                          3,
                          0.5,
                          2,
                          18,
                          2,
                          QStringLiteral("věk (roky)"),
                          QStringLiteral("hmotnost (kg)"),
                          QStringLiteral("Chlapec: pokles přes dvě čáry")};
    QImage image = PercentileCurves(norms, curve, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Plot plot{QRectF(40, 18, size.width() - 72, size.height() - 50), curve.x0, curve.x1, curve.y0,
                    curve.y1};
    const double ages[] = {0.0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5};
    const double percentiles[] = {50, 50, 48, 40, 28, 18, 11, 7, 6};
    QPolygonF points;
    for (int i = 0; i < 9; ++i)
        points << plot.At(ages[i], NormValue(norms, 0, WeightForAge, ages[i], percentiles[i]));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawPolyline(points);
    p.setBrush(Qt::black);
    for (const QPointF& point : points) p.drawEllipse(point, 3, 3);
    return image;
}

// Breastfed-infant percentiles from the CSV table (grams against years).
QImage BreastfedCurves(const QString& csv, QSize size)
{
    QFile file(csv);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor „%1“ nelze otevřít").arg(csv));
    QList<QList<double>> rows;
    file.readLine();
    while (!file.atEnd()) {
        QList<double> row;
        for (const QByteArray& cell : file.readLine().trimmed().split(',')) row << cell.toDouble();
        if (row.size() == 8) rows << row;
    }
    QImage image = Blank(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Plot plot{QRectF(40, 18, size.width() - 72, size.height() - 50), 0, 2, 2, 16};
    DrawFrame(p, plot, 0.25, 2, QStringLiteral("věk (roky)"), QStringLiteral("hmotnost (kg)"));
    QList<std::pair<double, double>> ends;
    for (int c = 1; c <= 7; ++c) {
        QPolygonF line;
        for (const auto& row : rows) line << plot.At(row[0], row[c] / 1000.0);
        const double percentile = kPercentiles[c - 1];
        p.setPen(QPen(CurveColour(percentile), percentile == 50 ? 2.0 : 1.2));
        p.drawPolyline(line);
        if (!line.isEmpty()) ends.append({line.last().y(), percentile});
    }
    DrawEndLabels(p, plot.area.right(), ends);
    p.setPen(Qt::black);
    p.setFont(Sans(11, true));
    p.drawText(QRectF(plot.area.left() + 6, plot.area.top() + 2, plot.area.width(), 14), Qt::AlignLeft,
               QStringLiteral("Kojené děti: chlapci (WHO 2006)"));
    return image;
}

// A sketch of a child standing at a stadiometer: heels, buttocks and shoulder blades at the wall,
// the head in the Frankfurt plane under the headboard.
QImage Stadiometer(QSize size)
{
    QImage image = Blank(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    const double floor = h - 14, wall = 40, top = 40;
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(10, floor), QPointF(w - 10, floor));
    p.fillRect(QRectF(wall - 12, 8, 12, floor - 8), QColor(200, 200, 200));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (double y = floor; y > 10; y -= 8)
        p.drawLine(QPointF(wall - 12, y), QPointF(wall - (int(floor - y) % 40 == 0 ? 0 : 5), y));
    // Headboard.
    p.fillRect(QRectF(wall, top - 6, 70, 6), QColor(22, 86, 104));
    // The child, in profile, facing right.
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(250, 225, 200));
    const double headR = 18;
    const QPointF head(wall + headR + 2, top + headR);
    p.drawEllipse(head, headR, headR);
    p.setBrush(QColor(170, 200, 230));
    QPainterPath body;
    body.moveTo(wall + 2, top + 2 * headR + 6);
    body.lineTo(wall + 34, top + 2 * headR + 8);
    body.lineTo(wall + 30, floor - 70);
    body.lineTo(wall + 2, floor - 70);
    body.closeSubpath();
    p.drawPath(body);
    p.drawLine(QPointF(wall + 8, floor - 70), QPointF(wall + 8, floor - 2));
    p.drawLine(QPointF(wall + 22, floor - 70), QPointF(wall + 22, floor - 2));
    p.drawLine(QPointF(wall + 8, floor - 2), QPointF(wall + 26, floor - 2));
    p.drawLine(QPointF(wall + 22, floor - 2), QPointF(wall + 40, floor - 2));
    // Frankfurt plane: ear opening to the lower edge of the eye socket, level.
    p.setPen(QPen(QColor(200, 30, 30), 1.5, Qt::DashLine));
    p.drawLine(QPointF(head.x() - 6, head.y() + 2), QPointF(w - 12, head.y() + 2));
    p.setPen(QColor(200, 30, 30));
    p.setFont(Sans(10));
    p.drawText(QRectF(head.x() + headR + 4, head.y() - 14, w, 12), Qt::AlignLeft,
               QStringLiteral("frankfurtská rovina"));
    p.setPen(Qt::black);
    p.drawText(QRectF(wall + 74, top - 12, w, 12), Qt::AlignLeft, QStringLiteral("pohyblivá deska"));
    p.drawText(QRectF(wall + 46, floor - 30, w, 24), Qt::AlignLeft,
               QStringLiteral("paty, hýždě a lopatky\nse dotýkají stěny"));
    return image;
}

// A tape around a circle seen from above: the tape lies flat and meets itself at the reading.
QImage TapeSketch(const QString& caption, QSize size)
{
    QImage image = Blank(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(30, 20, size.width() - 60, size.height() - 64);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(250, 225, 200));
    p.drawEllipse(ring);
    p.setPen(QPen(QColor(230, 190, 40), 7));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring.adjusted(-2, -2, 2, 2));
    p.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < 36; ++i) {
        const double a = i * M_PI / 18;
        const QPointF c = ring.center();
        const double rx = ring.width() / 2 + 2, ry = ring.height() / 2 + 2;
        p.drawLine(QPointF(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a)),
                   QPointF(c.x() + (rx - 3) * std::cos(a), c.y() + (ry - 3) * std::sin(a)));
    }
    p.setFont(Sans(10));
    p.drawText(QRectF(0, size.height() - 40, size.width(), 40), Qt::AlignCenter | Qt::TextWordWrap, caption);
    return image;
}

// The motif's curve `c` of `lines` at t in [0, 1], as fractions of its box from the bottom left.
QPointF MotifPoint(int c, int lines, double t)
{
    const double mid = (lines - 1) / 2.0;
    const double spread = mid > 0 ? (c - mid) / mid : 0.0;
    const double growth = (1.0 - std::exp(-3.0 * t)) / (1.0 - std::exp(-3.0));
    return {t, 0.12 + 0.04 * spread + 0.6 * growth * (1.0 + 0.35 * spread)};
}

void DrawGrowthMotif(QPainter& p, const QRectF& area, int lines, double width)
{
    p.setBrush(Qt::NoBrush);
    for (int c = 0; c < lines; ++c) {
        QPainterPath path;
        for (int i = 0; i <= 60; ++i) {
            const QPointF f = MotifPoint(c, lines, i / 60.0);
            const QPointF point(area.left() + f.x() * area.width(), area.bottom() - f.y() * area.height());
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        const bool middle = 2 * c == lines - 1;
        const bool outer = c == 0 || c == lines - 1;
        p.setPen(QPen(middle  ? QColor(20, 60, 200)
                      : outer ? QColor(200, 30, 30)
                              : QColor(70, 130, 90),
                      middle ? width * 1.6 : width, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
    }
}

}  // namespace

FigureMap MethodologyFigures(const NormTables& norms, const QString& breastfedCsv, double scale)
{
    struct ScaleFor {
        explicit ScaleFor(double factor) { figureScale = factor; }
        ~ScaleFor() { figureScale = 1; }
    } scaleFor(scale);
    const QString years = QStringLiteral("věk (roky)");
    FigureMap figures;
    figures[QStringLiteral("height-girls")] =
        PercentileCurves(norms,
                         {1, HeightForAge, 0, 18, 2, 40, 200, 20, years, QStringLiteral("výška (cm)"),
                          QStringLiteral("Dívky: výška")},
                         {290, 250});
    figures[QStringLiteral("bmi-girls")] =
        PercentileCurves(norms,
                         {1, BmiForAge, 2, 18, 2, 12, 30, 2, years, QStringLiteral("BMI (kg/m²)"),
                          QStringLiteral("Dívky: BMI")},
                         {270, 230});
    figures[QStringLiteral("bell")] = BellCurve({300, 190});
    figures[QStringLiteral("lms-weight")] =
        LmsDensity(norms, 0, WeightForAge, 10, 12, 62, QStringLiteral("kg"), {330, 150});
    figures[QStringLiteral("crossing")] = CrossingExample(norms, {270, 230});
    figures[QStringLiteral("breastfed-boys")] =
        BreastfedCurves(breastfedCsv + QStringLiteral("/weight-for-age-boys.csv"), {280, 240});
    figures[QStringLiteral("stadiometer")] = Stadiometer({230, 250});
    figures[QStringLiteral("tape-head")] =
        TapeSketch(QStringLiteral("páska nad obočím a přes týl, vodorovně, bez stlačení"), {200, 170});
    return figures;
}

QImage AboutPicture(const QString& version, const QString& publisher, double scale)
{
    QImage image(int(400 * scale), int(400 * scale), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(247, 250, 250));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, 400, 120), QColor(22, 86, 104));
    p.setPen(Qt::white);
    p.setFont(Sans(52, true));
    p.drawText(QRectF(0, 12, 400, 64), Qt::AlignCenter, QStringLiteral("Tavlin"));
    p.setFont(Sans(17));
    p.drawText(QRectF(0, 78, 400, 26), Qt::AlignCenter, QStringLiteral("Posuzování růstu dětí"));

    // Percentile fan behind the right half, the program's charts in miniature.
    const QRectF plot(180, 150, 200, 190);
    p.setPen(QPen(QColor(215, 222, 224), 1));
    for (int i = 0; i <= 8; ++i)
        p.drawLine(QPointF(plot.left() + i * 25, plot.top()), QPointF(plot.left() + i * 25, plot.bottom()));
    for (int i = 0; i <= 6; ++i)
        p.drawLine(QPointF(plot.left(), plot.top() + i * plot.height() / 6),
                   QPointF(plot.right(), plot.top() + i * plot.height() / 6));
    DrawGrowthMotif(p, plot, 7, 1.6);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    p.setPen(QColor(22, 86, 104));
    p.setFont(Sans(15, true));
    p.drawText(QRectF(20, 140, 150, 22), Qt::AlignLeft, QStringLiteral("Verze ") + version);
    p.setFont(Sans(12));
    p.drawText(QRectF(20, 166, 150, 50), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Percentily, Z-skóre\na růstové grafy"));

    // The link rectangle (58, 228)-(158, 308): the publisher's mark.
    const QRectF link(58, 228, 100, 80);
    p.setPen(QPen(QColor(22, 86, 104), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(link.adjusted(1, 1, -1, -1), 8, 8);
    p.setFont(Sans(16, true));
    p.drawText(link.adjusted(4, 4, -4, -24), Qt::AlignCenter | Qt::TextWordWrap, publisher);
    p.setFont(Sans(10));
    p.setPen(QColor(90, 90, 90));
    p.drawText(link.adjusted(4, 50, -4, -4), Qt::AlignCenter, QStringLiteral("web ›"));

    p.setPen(QColor(90, 90, 90));
    p.setFont(Sans(11));
    p.drawText(QRectF(0, 360, 400, 30), Qt::AlignCenter,
               QStringLiteral("Růstové reference WHO 2006, WHO 2007, UK90, NL 1997"));
    p.end();
    return image;
}

QImage IconPicture(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double k = side / 64.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 86, 104));
    p.drawRoundedRect(QRectF(2 * k, 2 * k, 60 * k, 60 * k), 10 * k, 10 * k);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(8 * k, 8 * k, 48 * k, 48 * k), 5 * k, 5 * k);
    DrawGrowthMotif(p, QRectF(11 * k, 12 * k, 42 * k, 40 * k), 3, 2.2 * k);
    return image;
}

QByteArray IconSvg()
{
    // The same motif as IconPicture, as three paths on a 64 x 64 grid.
    QByteArray svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
        "  <rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"10\" fill=\"#165668\"/>\n"
        "  <rect x=\"8\" y=\"8\" width=\"48\" height=\"48\" rx=\"5\" fill=\"#ffffff\"/>\n";
    const char* colours[] = {"#c81e1e", "#143cc8", "#c81e1e"};
    const QRectF area(11, 12, 42, 40);
    for (int c = 0; c < 3; ++c) {
        QByteArray d;
        for (int i = 0; i <= 30; ++i) {
            const QPointF f = MotifPoint(c, 3, i / 30.0);
            d += (i == 0 ? "M" : " L") + QByteArray::number(area.left() + f.x() * area.width(), 'f', 2) +
                 " " + QByteArray::number(area.bottom() - f.y() * area.height(), 'f', 2);
        }
        svg += "  <path d=\"" + d + "\" fill=\"none\" stroke=\"" + colours[c] + "\" stroke-width=\"" +
               (c == 1 ? "3.5" : "2.2") + "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace tavlin
