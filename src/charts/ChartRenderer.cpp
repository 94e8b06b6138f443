// The chart renderer: layout, curves, the child's data and the mode differences.
#include "charts/ChartRenderer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/TextConvert.h"
#include "charts/ChildIncrements.h"
#include "norms/DerivedMeasures.h"
#include "norms/Scoring.h"
#include "norms/Stat.h"
#include "norms/TargetHeight.h"
#include "records/ChildAge.h"

namespace tavlin {

QColor InactiveBorderColor()
{
    return QColor(212, 208, 200);
}

QColor ButtonFaceColor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Button);
    return QColor(240, 240, 240);
}

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

constexpr std::array<std::pair<int, PenStyle>, 7> kScreenCurveStyles{{{1, PenStyle::Dot},
                                                                      {1, PenStyle::Solid},
                                                                      {1, PenStyle::Dot},
                                                                      {2, PenStyle::Solid},
                                                                      {1, PenStyle::Dot},
                                                                      {1, PenStyle::Solid},
                                                                      {1, PenStyle::Dot}}};
constexpr std::array<std::pair<int, PenStyle>, 7> kPrinterCurveStyles{{{1, PenStyle::Dash},
                                                                       {2, PenStyle::Solid},
                                                                       {1, PenStyle::Dash},
                                                                       {4, PenStyle::Solid},
                                                                       {1, PenStyle::Dash},
                                                                       {2, PenStyle::Solid},
                                                                       {1, PenStyle::Dash}}};

std::array<std::array<std::array<PenSpec, 7>, 2>, 2> MakePens(const QColor& boys, const QColor& girls)
{
    std::array<std::array<std::array<PenSpec, 7>, 2>, 2> pens{};
    for (int printer = 0; printer < 2; ++printer)
        for (int sex = 0; sex < 2; ++sex)
            for (int c = 0; c < 7; ++c) {
                const auto& style = printer ? kPrinterCurveStyles[c] : kScreenCurveStyles[c];
                pens[printer][sex][c] = {style.first, sex == 0 ? boys : girls, style.second};
            }
    return pens;
}

// Canvas coordinates of values far off the chart stay representable; clipping removes them.
int Rnd(double v)
{
    constexpr double kLimit = 1e8;
    if (std::isnan(v)) return static_cast<int>(kLimit);
    return static_cast<int>(std::nearbyint(std::clamp(v, -kLimit, kLimit)));
}

const QString kM = QStringLiteral("M");

}  // namespace

QString OutsidePointsText(int count)
{
    const char* noun = "bodů";
    if (count == 1) noun = "bod";
    if (count >= 2 && count <= 4) noun = "body";
    return QStringLiteral("Mimo osy grafu: %1 ").arg(count) + QString::fromUtf8(noun);
}

CanvasRect DrawEdgeArrow(Canvas& canvas, QPoint tip, EdgeArrow direction, int size)
{
    // Unit vector pointing off the chart; the head's base lies `size` back from the tip.
    const int dx = direction == EdgeArrow::Left ? -1 : 0;
    const int dy = direction == EdgeArrow::Down ? 1 : (direction == EdgeArrow::Up ? -1 : 0);
    const int half = size / 2;
    const QPoint base{tip.x() - dx * size, tip.y() - dy * size};
    canvas.Polygon(
        {tip, {base.x() + dy * half, base.y() + dx * half}, {base.x() - dy * half, base.y() - dx * half}});
    const QPoint tail{tip.x() - 2 * dx * size, tip.y() - 2 * dy * size};
    canvas.MoveTo(base.x(), base.y());
    canvas.LineTo(tail.x(), tail.y());
    return {std::min(tip.x(), tail.x()) - half, std::min(tip.y(), tail.y()) - half,
            std::max(tip.x(), tail.x()) + half + 1, std::max(tip.y(), tail.y()) + half + 1};
}

const std::array<std::array<std::array<PenSpec, 7>, 2>, 2> CurvePens = MakePens(kBlue, kRed);
const std::array<std::array<std::array<PenSpec, 7>, 2>, 2> BreastfedPens = MakePens(kGreen, kGreen);
const std::array<PenSpec, 2> AxisPens{{{1, kBlack, PenStyle::Solid}, {2, kBlack, PenStyle::Solid}}};
const std::array<PenSpec, 2> GridPens{
    {{1, InactiveBorderColor(), PenStyle::Solid}, {1, kBlack, PenStyle::Dot}}};
const std::array<const char*, 2> SexWords{"chlapci", "dívky"};
const std::array<QColor, 2> ParentColors{kBlue, kRed};
const QColor TargetHeightColor(128, 0, 128);

CanvasRect PlotRect(int width, int height)
{
    const int mx = width / 10;
    const int my = height / 12;
    return {mx, my, width - mx / 2, height - my};
}

CanvasRect AxesRect(const CanvasRect& plotRect, int strip)
{
    CanvasRect r = plotRect;
    r.Right -= strip;
    return r;
}

ChartInput MakeChartInput(const NormTables& norms, const BreastfedTables& breastfed,
                          const ChildDatabase& database, const ChartSettings& settings, bool isPrinter,
                          const QColor& buttonFace)
{
    ChartInput input;
    input.norms = &norms;
    input.breastfed = &breastfed;
    if (database.ChildSelected()) {
        input.child = &database.SelectedChild();
        input.measurements = &database.Measurements();
    }
    input.joinPoints = settings.joinPoints;
    input.breastfedCurves = settings.breastfedCurves;
    input.correctAge = settings.correctAge;
    input.isPrinter = isPrinter;
    input.buttonFace = buttonFace;
    return input;
}

void SetPen(Canvas& canvas, const PenSpec& pen)
{
    canvas.SetPenColor(pen.Color);
    canvas.SetPenStyle(pen.Style);
    canvas.SetPenWidth(pen.Width);
}

bool PointInRect(QPoint pt, const CanvasRect& r)
{
    return r.Left <= pt.x() && pt.x() <= r.Right && r.Top <= pt.y() && pt.y() <= r.Bottom;
}

QPoint ClipEndpoint(QPoint p, QPoint q, const CanvasRect& r)
{
    QPoint result = p;
    if (p.x() < r.Left) result = {r.Left, Rnd(LinearInterpolate(p.x(), p.y(), q.x(), q.y(), r.Left))};
    if (p.x() > r.Right) result = {r.Right, Rnd(LinearInterpolate(p.x(), p.y(), q.x(), q.y(), r.Right))};
    if (p.y() < r.Top) result = {Rnd(LinearInterpolate(p.y(), p.x(), q.y(), q.x(), r.Top)), r.Top};
    if (p.y() > r.Bottom) result = {Rnd(LinearInterpolate(p.y(), p.x(), q.y(), q.x(), r.Bottom)), r.Bottom};
    return result;
}

void DrawClippedSegment(Canvas& canvas, QPoint a, QPoint b, const CanvasRect& r)
{
    if ((a.x() < r.Left && b.x() < r.Left) || (a.x() > r.Right && b.x() > r.Right) ||
        (a.y() < r.Top && b.y() < r.Top) || (a.y() > r.Bottom && b.y() > r.Bottom))
        return;
    // A segment passing outside a corner could otherwise bounce between the edges forever.
    for (int round = 0; !(PointInRect(a, r) && PointInRect(b, r)); ++round) {
        if (round == 8) return;
        if (!PointInRect(a, r)) a = ClipEndpoint(a, b, r);
        if (!PointInRect(b, r)) b = ClipEndpoint(b, a, r);
        if (a.x() == b.x()) return;
    }
    canvas.MoveTo(a.x(), a.y());
    canvas.LineTo(b.x(), b.y());
}

void DrawParentMarker(Canvas& canvas, int x, int y, int size, bool toLeft, bool up, int topMargin)
{
    if (y <= topMargin) return;
    const int h = (2 * size) / 3;
    const int left = toLeft ? 1 : 0;
    const int upward = up ? 1 : 0;
    canvas.Polygon({{x, y},
                    {x + size - 2 * size * left, y},
                    {x + (size - 2 * size * left) / 2, y + h - 2 * h * upward}});
}

int ValueToX(const ChartGeometry& g, double v)
{
    return Rnd((v - g.X.Min) * g.X.PixelsPerUnit) + g.PlotRect.Left;
}

int ValueToY(const ChartGeometry& g, double v)
{
    return Rnd((v - g.Y.Min) * g.Y.PixelsPerUnit) + g.PlotRect.Bottom;
}

void ClearChart(Canvas& canvas, int width, int height, const QColor& buttonFace, HintList* hints)
{
    if (hints) hints->Clear();
    canvas.SetBrushColor(buttonFace.isValid() ? buttonFace : ButtonFaceColor());
    canvas.FillRect(0, 0, width, height);
}

namespace {

class ChartDrawing {
public:
    ChartDrawing(Canvas& canvas, const ChartInput& input, const CanvasRect& area, int sex, ChartMode mode,
                 int kind, HintList* hints)
        : c_(canvas),
          in_(input),
          area_(area),
          sex_(sex),
          mode_(mode),
          kind_(kind),
          hints_(hints),
          base_(GraphBase[kind]),
          range_(input.axisRange ? *input.axisRange : ChartRange[sex][kind]),
          childMode_(mode != ChartMode::Reference && input.child != nullptr),
          printer_(input.isPrinter ? 1 : 0),
          face_(input.buttonFace.isValid() ? input.buttonFace : ButtonFaceColor())
    {
        if (input.measurements) measurements_ = *input.measurements;
    }

    ChartGeometry Draw();

private:
    void ParentLines();
    void Title();
    void Axes();
    void BreastfedCurves();
    bool BreastfedMatchesMain() const;
    void BreastfedLegend();
    void PercentileCurves();
    void CurvesEndNote();
    void DailyCurves(const WhoDailyTable& table);
    void CurveLabels();
    void ParentsBox();
    void ChildData();
    void ReferenceCaptions();
    void TargetBar();
    void TargetHint();
    void PlotMeasurement(double x, int factor, double value, double heightAge, const QString& format,
                         double chronologicalAge, double ageYears = kUnknownAge, bool beforeTerm = false);
    void OutsideNote();
    void PlotEvent(double x, int factor, double value, const QString& text);
    QPoint Map(double x, double y) const { return {ValueToX(g_, x), ValueToY(g_, y)}; }
    bool CurvesAvailable() const { return in_.norms && in_.norms->IsAvailable(sex_, base_.Graph); }

    Canvas& c_;
    const ChartInput& in_;
    CanvasRect area_;
    int sex_;
    ChartMode mode_;
    int kind_;
    HintList* hints_;
    const TGraphBase& base_;
    const ChartRangeRow& range_;
    bool childMode_;
    int printer_;
    QColor face_;
    std::vector<MeasurementEntry> measurements_;

    int W_ = 0, H_ = 0, mx_ = 0, my_ = 0;
    std::array<QString, 2> parentLine_;
    int parents_ = 0;
    std::optional<TargetHeight> target_;  // kind 0 with both parents' heights
    QString targetLine_;
    CanvasRect targetRect_{};
    ChartGeometry g_;
    std::array<int, 7> lastY_{};
    std::array<bool, 7> hasLastY_{};
    int nextHint_ = 0;
    int outside_ = 0;  // the child's points drawn at an edge
};

ChartGeometry ChartDrawing::Draw()
{
    W_ = area_.Width();
    H_ = area_.Height();
    mx_ = W_ / 10;
    my_ = H_ / 12;

    c_.SetFontSize(9);
    const int mW = c_.TextWidth(kM);
    if (childMode_ && (kind_ == HeightTo18 || kind_ == WeightTo18 || kind_ == Bmi)) ParentLines();

    g_.PlotRect = PlotRect(W_, H_);
    // The target height bar gets a strip of its own left of the parents' markers.
    g_.AxesRect = AxesRect(g_.PlotRect, parents_ > 0 ? (target_ ? 2 * mW : mW) : 0);

    if (mode_ == ChartMode::Screen) {
        ClearChart(c_, W_, H_, face_, hints_);
        c_.SetBrushColor(kWhite);
        c_.FillRect(g_.PlotRect.Left, g_.PlotRect.Top, g_.PlotRect.Right, g_.PlotRect.Bottom);
        c_.SetBrushColor(face_);
    }

    Title();
    Axes();

    c_.SetFontSize(9);
    c_.SetFontBold(false);
    c_.SetBrushColor(kWhite);

    if (in_.breastfedCurves && in_.breastfed && mode_ != ChartMode::Reference &&
        (kind_ == WeightTo2 || kind_ == WeightForHeightTo100))
        BreastfedCurves();
    // A graph missing from the norm file leaves its chart without curves (its records are zero).
    if (CurvesAvailable()) {
        PercentileCurves();
        CurveLabels();
    }
    if (in_.breastfedCurves && in_.breastfed && mode_ != ChartMode::Reference &&
        (kind_ == WeightTo2 || kind_ == WeightForHeightTo100))
        BreastfedLegend();
    if (kind_ == WeightForHeightOver100) CurvesEndNote();

    if (mode_ == ChartMode::Reference) {
        ReferenceCaptions();
    } else if (childMode_) {
        if (parents_ > 0) ParentsBox();
        ChildData();
        OutsideNote();
    }
    g_.OutsidePoints = outside_;
    return g_;
}

void ChartDrawing::ParentLines()
{
    const PersonRecord& child = *in_.child;
    for (int p = 0; p < 2; ++p) {
        const QString label = QString::fromUtf8(ParentLabels[p]) + QStringLiteral(": ");
        const ParentData& parent = child.Parents[p];
        QString line;
        if (kind_ == HeightTo18 && parent.Height > 0)
            line = label + QString::number(parent.Height) + QStringLiteral(" cm");
        else if (kind_ == WeightTo18 && parent.Weight > 0)
            line = label + FormatGeneral(parent.Weight, 5) + QStringLiteral(" kg");
        else if (kind_ == Bmi && BodyMassIndex(parent.Height, parent.Weight) > 0)
            line = label + FormatNumber("%.1f", BodyMassIndex(parent.Height, parent.Weight)) +
                   QStringLiteral(" kg/m²");
        parentLine_[p] = line;
        if (!line.isEmpty()) ++parents_;
    }
    if (kind_ == HeightTo18 && in_.norms)
        target_ = ComputeTargetHeight(*in_.norms, sex_, child.Parents[0].Height, child.Parents[1].Height);
    if (target_)
        targetLine_ = QStringLiteral("Cílová výška: ") + FormatNumber("%.1f", target_->TargetCm) +
                      QStringLiteral(" cm (") + FormatNumber("%.1f", target_->LowerCm) + QStringLiteral("–") +
                      FormatNumber("%.1f", target_->UpperCm) + QStringLiteral(")");
}

void ChartDrawing::Title()
{
    const QString title =
        QString::fromUtf8(base_.Title) + QStringLiteral(", ") + QString::fromUtf8(SexWords[sex_]);
    c_.SetFont(QStringLiteral("Arial"), 12, true);
    const int tw = c_.TextWidth(title);
    const int th = c_.TextHeight(title);
    int tx, ty;
    if (mode_ == ChartMode::Reference) {
        tx = g_.PlotRect.Right - tw;
        ty = my_ - 3 * th;
    } else {
        tx = W_ / 2 - tw / 2;
        ty = my_ - 2 * th;
    }
    c_.TextOut(tx, ty, title);
    const int cx = tx + tw / 2;
    if (kind_ == WeightForHeightOver100) {
        c_.SetFontSize(10);
        const QString sub = QStringLiteral("do období dospívání");
        c_.TextOut(cx - c_.TextWidth(sub) / 2, ty + th, sub);
    }
}

void ChartDrawing::Axes()
{
    c_.SetFontSize(10);
    c_.SetFontBold(false);
    AxisScale x;
    AxisScale y;
    y.Orientation = 1;
    x.Min = range_.XMin;
    x.Max = range_.XMax;
    const bool widenable = kind_ == HeightTo18 || kind_ == WeightTo18 || kind_ == Bmi;
    if (childMode_ && widenable && HasLateMeasurement(*in_.child, measurements_, kind_, range_.XMax, 20.0))
        x.Max = 20;
    y.Min = range_.YMin;
    y.Max = range_.YMax;
    if (childMode_)
        y.Max =
            std::max<double>(range_.YMax, std::trunc(MaxChartValue(*in_.child, measurements_, kind_) + 1.0));

    const int t = (c_.Font().SizePt * (2 * printer_ + 1) * 2) / 3;
    FitAxis(x);
    SetPen(c_, AxisPens[printer_]);
    DrawAxis(c_, g_.AxesRect, t, x, QString::fromUtf8(base_.Captions[0]));
    SetPen(c_, GridPens[printer_]);
    DrawGrid(c_, g_.AxesRect, x);

    FitAxis(y);
    SetPen(c_, AxisPens[printer_]);
    DrawAxis(c_, g_.AxesRect, t, y, QString::fromUtf8(base_.Captions[1]));
    SetPen(c_, GridPens[printer_]);
    DrawGrid(c_, g_.AxesRect, y);
    g_.X = x;
    g_.Y = y;
}

void ChartDrawing::BreastfedCurves()
{
    const int table = kind_ == WeightTo2 ? BreastfedWeightForAge : BreastfedWeightForHeight;
    const BreastfedTable& rows = (*in_.breastfed)[sex_][table];
    const int n = static_cast<int>(rows.size());
    const double f = base_.XFactor;
    for (int col : {1, 4, 7}) {
        SetPen(c_, BreastfedPens[printer_][sex_][col - 1]);
        int step = kind_ == WeightTo2 ? 10 : 2;
        for (int j = 0; j < n - 1; j += step) {
            step = std::min(step, n - 1 - j);
            DrawClippedSegment(c_, Map(f * rows[j][0], rows[j][col] / 1000.0),
                               Map(f * rows[j + step][0], rows[j + step][col] / 1000.0), g_.AxesRect);
        }
    }
}

// Whether the green curves lie on the main ones (within a pixel) where the chart shows both:
// then they cannot be seen apart and the legend has to say so. Compared at the reference points
// of the main curves, with the green table read between its rows.
bool ChartDrawing::BreastfedMatchesMain() const
{
    if (!CurvesAvailable()) return false;
    const int table = kind_ == WeightTo2 ? BreastfedWeightForAge : BreastfedWeightForHeight;
    const BreastfedTable& rows = (*in_.breastfed)[sex_][table];
    if (rows.size() < 2) return false;
    std::size_t next = 1;
    int compared = 0;
    for (const NormRecord& point : in_.norms->Graph(sex_, base_.Graph)) {
        const double x = point.X;
        if (x < rows.front()[0] || x > rows.back()[0]) continue;
        const int px = ValueToX(g_, base_.XFactor * x);
        if (px < g_.AxesRect.Left || px > g_.AxesRect.Right) continue;
        while (next + 1 < rows.size() && rows[next][0] < x) ++next;
        const BreastfedRow& a = rows[next - 1];
        const BreastfedRow& b = rows[next];
        const double t = b[0] > a[0] ? (x - a[0]) / (b[0] - a[0]) : 0;
        for (int col : {1, 4, 7}) {
            const double green = (a[size_t(col)] + t * (b[size_t(col)] - a[size_t(col)])) / 1000.0;
            const double main = LmsValue(point, NormalQuantile(PercentileQuantiles[size_t(col - 1)]));
            if (std::abs(ValueToY(g_, main) - ValueToY(g_, green)) > 1) return false;
        }
        ++compared;
    }
    return compared > 0;
}

void ChartDrawing::BreastfedLegend()
{
    const bool same = BreastfedMatchesMain();
    const std::array<QString, 2> lines{QStringLiteral("Kojené děti: 3., 50. a 97. percentil"),
                                       same ? QStringLiteral("(shodné s hlavními křivkami)") : QString()};
    c_.SetFontSize(9);
    c_.SetFontBold(false);
    const int mW = c_.TextWidth(kM);
    const int mH = c_.TextHeight(kM);
    const int count = same ? 2 : 1;
    const int width = std::max(c_.TextWidth(lines[0]), c_.TextWidth(lines[1]));
    const int left = g_.AxesRect.Left + mW;
    const int top = g_.AxesRect.Top + mH / 2;
    c_.SetPen(InactiveBorderColor(), 1, PenStyle::Solid);
    c_.SetBrushColor(kWhite);
    c_.Rectangle(left, top, left + 5 * mW + width, top + count * mH + mH / 2);
    SetPen(c_, BreastfedPens[printer_][sex_][3]);
    const int sampleY = top + mH / 4 + mH / 2;
    c_.MoveTo(left + mW / 2, sampleY);
    c_.LineTo(left + 3 * mW, sampleY);
    c_.SetPenColor(kBlack);
    for (int i = 0; i < count; ++i) c_.TextOut(left + 4 * mW, top + mH / 4 + i * mH, lines[size_t(i)]);
}

void ChartDrawing::PercentileCurves()
{
    // Length and weight to 2 years from WHO's daily table, the one their points are scored with.
    if ((kind_ == LengthTo2 || kind_ == WeightTo2) && in_.norms->who.Loaded) {
        DailyCurves(in_.norms->who.Table(sex_, kind_ == LengthTo2 ? WhoLengthForAge : WhoWeightForAge));
        return;
    }
    const auto& graph = in_.norms->Graph(sex_, base_.Graph);
    // A narrowed age axis spreads the reference points: every one is joined.
    const int step = in_.axisRange ? 1 : std::max(1, static_cast<int>(base_.CurveStep));
    const double f = base_.XFactor;
    for (int p = 0; p < 7; ++p) {
        const double z = NormalQuantile(PercentileQuantiles[p]);
        SetPen(c_, CurvePens[printer_][sex_][p]);
        int j = 0;
        do {
            const NormRecord& a = graph[j];
            const NormRecord& b = graph[j + step];
            const QPoint pa = Map(f * a.X, LmsValue(a, z));
            const QPoint pb = Map(f * b.X, LmsValue(b, z));
            DrawClippedSegment(c_, pa, pb, g_.AxesRect);
            if (pa.x() < g_.AxesRect.Right) {
                lastY_[p] = pb.y();
                hasLastY_[p] = true;
            }
            j += step;
        } while (j + step <= kNormPoints - 1 && graph[j + step].X > 0);
    }
}

void ChartDrawing::DailyCurves(const WhoDailyTable& table)
{
    constexpr int kDayStep = 3;    // about a pixel on screen
    constexpr int kLastDay = 730;  // 24 months; day 731 is standing height
    const int lastDay = std::min(static_cast<int>(table.Rows.size()) - 1, kLastDay);
    const double f = base_.XFactor;
    for (int p = 0; p < 7; ++p) {
        const double z = NormalQuantile(PercentileQuantiles[p]);
        SetPen(c_, CurvePens[printer_][sex_][p]);
        const auto at = [&](int day) {
            const WhoRow& r = table.Rows[static_cast<std::size_t>(day)];
            return Map(f * (table.First + day) / kDaysPerYear, LmsValue(NormRecord{0, r.L, r.M, r.S}, z));
        };
        QPoint pa = at(0);
        for (int day = 0; day < lastDay;) {
            const int next = std::min(day + kDayStep, lastDay);
            const QPoint pb = at(next);
            DrawClippedSegment(c_, pa, pb, g_.AxesRect);
            if (pa.x() < g_.AxesRect.Right) {
                lastY_[p] = pb.y();
                hasLastY_[p] = true;
            }
            pa = pb;
            day = next;
        }
    }
}

// Weight for height is scored up to 120 cm only: the plot says so where its curves end.
void ChartDrawing::CurvesEndNote()
{
    constexpr double kCurvesEndCm = 120;
    c_.SetFontSize(9);
    c_.SetFontBold(false);
    c_.SetBrushColor(kWhite);
    const int mh = c_.TextHeight(kM);
    const QPoint at = Map(kCurvesEndCm + 2, g_.Y.Max);
    c_.TextOut(at.x(), at.y() + mh, QStringLiteral("Křivky končí na 120 cm,"));
    c_.TextOut(at.x(), at.y() + 2 * mh, QStringLiteral("vyšší děti hodnoťte podle BMI."));
}

void ChartDrawing::CurveLabels()
{
    c_.SetBrushColor(mode_ == ChartMode::Screen ? face_ : kWhite);
    c_.SetFontSize(7);
    c_.SetFontBold(false);
    const int mh = c_.TextHeight(kM);
    for (int n = 0; n < 7; ++n) {
        const TPercentil& label = TPercentils[n];
        if (!hasLastY_[label.Curve]) continue;
        const int dy = n == 3 ? mh / 3 : (n == 6 ? -(mh / 3) : 0);
        c_.TextOut(g_.PlotRect.Right + c_.TextWidth(QStringLiteral("1")), lastY_[label.Curve] - mh / 2 + dy,
                   QString::fromLatin1(label.Label));
    }
    c_.SetFontBold(true);
    if (hasLastY_[6])
        c_.TextOut(g_.PlotRect.Right + c_.TextWidth(QStringLiteral("1")), lastY_[6] - 2 * mh - mh / 3,
                   QStringLiteral("Perc."));
}

void ChartDrawing::ParentsBox()
{
    const PersonRecord& child = *in_.child;
    c_.SetFontSize(9);
    c_.SetFontBold(false);
    int w = std::max(c_.TextWidth(parentLine_[0]), c_.TextWidth(parentLine_[1]));
    if (target_) w = std::max(w, c_.TextWidth(targetLine_));
    c_.SetPen(InactiveBorderColor(), 1, PenStyle::Solid);
    c_.SetBrushColor(kWhite);
    const int mW = c_.TextWidth(kM);
    const int mH = c_.TextHeight(kM);
    const int lines = parents_ + (target_ ? 1 : 0);
    c_.Rectangle(mx_ + 3 * mW, my_ + 2 * mH, mx_ + 6 * mW + w, my_ + (lines + 3) * mH);
    int line = 0;
    for (int p = 0; p < 2; ++p) {
        if (parentLine_[p].isEmpty()) continue;
        c_.TextOut(mx_ + (11 * mW) / 2, my_ + line * mH + (5 * mH) / 2, parentLine_[p]);
        c_.SetBrushColor(ParentColors[p]);
        c_.SetPenColor(ParentColors[p]);
        const bool father = p == 0;
        DrawParentMarker(c_, mx_ + 4 * mW, my_ + (line + 3) * mH, mW, false, father, my_);
        double value = 0;
        if (kind_ == HeightTo18)
            value = child.Parents[p].Height;
        else if (kind_ == WeightTo18)
            value = child.Parents[p].Weight;
        else
            value = BodyMassIndex(child.Parents[p].Height, child.Parents[p].Weight);
        DrawParentMarker(c_, g_.PlotRect.Right, ValueToY(g_, value), mW, true, father, my_);
        c_.SetBrushColor(kWhite);
        ++line;
    }
    if (!target_) return;
    c_.TextOut(mx_ + (11 * mW) / 2, my_ + line * mH + (5 * mH) / 2, targetLine_);
    // Legend: a short upright bar in the target colour, where the parents have their triangles.
    c_.SetPen(TargetHeightColor, 1, PenStyle::Solid);
    c_.SetBrushColor(TargetHeightColor);
    const int legendTop = my_ + (line + 3) * mH - (2 * mW) / 3;
    c_.Rectangle(mx_ + 4 * mW + mW / 3, legendTop, mx_ + 4 * mW + (2 * mW) / 3, legendTop + (4 * mW) / 3);
    c_.SetBrushColor(kWhite);
    TargetBar();
}

// The target range as a bar in the strip left of the parents' markers, the target as a crossbar.
void ChartDrawing::TargetBar()
{
    const int mW = c_.TextWidth(kM);
    const int left = g_.AxesRect.Right;
    const int top = std::max(ValueToY(g_, target_->UpperCm), g_.PlotRect.Top);
    const int bottom = std::min(ValueToY(g_, target_->LowerCm), g_.PlotRect.Bottom);
    targetRect_ = {left, top, left + mW, bottom + 1};
    if (top > bottom) return;
    c_.SetPen(TargetHeightColor, 1, PenStyle::Solid);
    c_.SetBrushColor(TargetHeightColor);
    c_.Rectangle(left + mW / 3, top, left + (2 * mW) / 3, bottom);
    const int y = ValueToY(g_, target_->TargetCm);
    if (g_.PlotRect.Top <= y && y <= g_.PlotRect.Bottom) c_.Rectangle(left + 1, y - 1, left + mW - 1, y + 1);
    c_.SetBrushColor(kWhite);
}

void ChartDrawing::TargetHint()
{
    const PersonRecord& child = *in_.child;
    QString text = QStringLiteral("Cílová výška: ") + FormatNumber("%.1f", target_->TargetCm) +
                   QStringLiteral(" cm\n\rRozmezí: ") + FormatNumber("%.1f", target_->LowerCm) +
                   QStringLiteral("–") + FormatNumber("%.1f", target_->UpperCm) +
                   QStringLiteral(" cm\n\rSDS cílové výšky: ") + FormatNumber("%.2f", target_->TargetSds);
    // The latest height of the child, at the age it is assessed at.
    for (auto it = measurements_.rbegin(); it != measurements_.rend(); ++it) {
        const double height = it->Record.Value(MeasureHeight);
        if (!(height > 0) || it->Record.Date < child.BirthDate) continue;
        const double age = AssessmentAgeOf(child, it->Record.Date, in_.correctAge);
        text += QStringLiteral("\n\rSDS poslední výšky: ") +
                FormatNumber("%.2f", ZScore(*in_.norms, sex_, HeightForAge, height, age)) +
                QStringLiteral(" (") + DateToText(it->Record.Date) + QStringLiteral(")");
        break;
    }
    TDescriptor& d = (*hints_)[nextHint_];
    d.Rect = targetRect_;
    d.Texts = {text, QString()};
    d.Visible = targetRect_.Top < targetRect_.Bottom;
    ++nextHint_;
}

void ChartDrawing::ChildData()
{
    const PersonRecord& child = *in_.child;
    const bool screen = mode_ == ChartMode::Screen && hints_;
    if (screen) hints_->Clear();

    const int nPts = CountPlottable(child, measurements_, kind_, true);
    const bool events = kind_ != WeightForHeightTo100 && kind_ != WeightForHeightOver100;
    int nEvents = 0;
    if (events)
        for (const LifeEvent& e : child.LifeEvents)
            if (e.Date > 0) ++nEvents;

    c_.SetFontSize(7);
    if (screen) hints_->Resize(nPts + nEvents + (target_ ? 1 : 0));
    nextHint_ = 0;

    const bool weightForHeight = base_.Graph == WeightForHeight;
    // A point under 2 years adds the gain since the previous measurement of its quantity.
    const int measure = IncrementMeasureOfChart(kind_);
    const std::vector<ChildIncrement> increments =
        screen && in_.norms && measure >= 0
            ? ChildIncrements(*in_.norms, child, measurements_, in_.correctAge)
            : std::vector<ChildIncrement>{};
    if (!measurements_.empty() && nPts > 0) {
        c_.SetPen(kBlack, 2, PenStyle::Solid);
        c_.SetBrushColor(kBlack);
        const QString& format = HintFormats[kind_];
        for (int i = 0; i < static_cast<int>(measurements_.size()); ++i) {
            if (!IsPlottable(child, measurements_, i, kind_, true)) continue;
            const MeasurementRecord& m = measurements_[i].Record;
            const double height = m.Value(MeasureHeight);
            const double heightAge =
                in_.norms && screen && height > 0 ? HeightAge(*in_.norms, sex_, height) : -1;
            const double value = ChartValue(m, kind_);
            if (weightForHeight) {
                PlotMeasurement(height, 1, value, heightAge, format, -1,
                                AssessmentAgeOf(child, m.Date, in_.correctAge));
            } else {
                const double age = AgeInYears(child.BirthDate, m.Date);
                const bool corrected = IsAgeCorrectedOn(child, m.Date, in_.correctAge);
                // Before the term date the corrected age counts as 0: the point lies left of the axis.
                const bool beforeTerm =
                    corrected && age < (40 - CorrectionWeeks(child, in_.correctAge)) * 7 / kDaysPerYear;
                PlotMeasurement(AssessmentAgeOf(child, m.Date, in_.correctAge), base_.XFactor, value,
                                heightAge, format, corrected ? age : -1, kUnknownAge, beforeTerm);
            }
            const std::size_t q = static_cast<std::size_t>(measure);
            if (!increments.empty() && increments[size_t(i)].increments[q].present &&
                nextHint_ <= hints_->Size())
                (*hints_)[nextHint_ - 1].Texts[0] +=
                    QStringLiteral("\n\r") +
                    IncrementText(increments[size_t(i)].increments[q], static_cast<VelocityMeasure>(measure));
        }
    }

    if (nPts > 1 && in_.joinPoints) {
        c_.SetPen(kBlack, printer_ ? 8 : 4, PenStyle::Solid);
        for (std::size_t q = 1; q < g_.PlacedPoints.size(); ++q)
            DrawClippedSegment(c_, g_.PlacedPoints[q - 1], g_.PlacedPoints[q], g_.AxesRect);
    }

    c_.SetPenWidth(1);
    if (events)
        for (const LifeEvent& e : child.LifeEvents)
            if (e.Date > 0) PlotEvent(AgeInYears(child.BirthDate, e.Date), base_.XFactor, g_.Y.Min, e.Text);
    c_.SetPenWidth(1);
    if (target_ && screen && in_.norms) TargetHint();
}

void ChartDrawing::PlotMeasurement(double x, int factor, double value, double heightAge,
                                   const QString& format, double chronologicalAge, double ageYears,
                                   bool beforeTerm)
{
    const int mW = c_.TextWidth(kM);
    const QPoint pt = Map(x * factor, value);
    bool inside = PointInRect(pt, g_.PlotRect);
    // A value above or below the axis is shown at the edge as an arrow pointing off the chart,
    // as is a point before the term date; a point beyond the age or height range belongs to
    // another chart and stays off this one.
    const bool inRange = g_.AxesRect.Left <= pt.x() && pt.x() <= g_.PlotRect.Right;
    EdgeArrow arrow = EdgeArrow::None;
    if (!inside && inRange)
        arrow = pt.y() > g_.PlotRect.Bottom ? EdgeArrow::Down : EdgeArrow::Up;
    else if (beforeTerm)
        arrow = EdgeArrow::Left;
    g_.PlacedPoints.push_back(pt);
    const int half = mW / 2;
    if (chronologicalAge >= 0) {
        // As on paper: a thin line from the point back to a small mark at the chronological age.
        const QPoint real = Map(chronologicalAge * factor, value);
        const int penWidth = c_.Pen().Width;
        c_.SetPenWidth(1);
        DrawClippedSegment(c_, pt, real, g_.AxesRect);
        if (PointInRect(real, g_.PlotRect)) {
            c_.MoveTo(real.x(), real.y() - half);
            c_.LineTo(real.x(), real.y() + half + 1);
        }
        c_.SetPenWidth(penWidth);
    }
    CanvasRect square{pt.x() - half, pt.y() - half + 1, pt.x() + half, pt.y() + half + 1};
    if (arrow != EdgeArrow::None) {
        // Twice a point's size, wholly inside the axes (it may sit in a corner).
        const int size = 2 * mW;
        const CanvasRect& r = g_.AxesRect;
        const QPoint edge{std::clamp(pt.x(), r.Left + size / 2, std::max(r.Left, r.Right - size / 2)),
                          std::clamp(pt.y(), r.Top + size / 2, std::max(r.Top, r.Bottom - size / 2))};
        const bool vertical = arrow != EdgeArrow::Left;
        const QPoint tip{vertical ? edge.x() : r.Left,
                         vertical ? (arrow == EdgeArrow::Up ? r.Top : r.Bottom) : edge.y()};
        square = DrawEdgeArrow(c_, tip, arrow, size);
        inside = true;
        ++outside_;
    } else if (inside) {
        c_.Rectangle(square.Left, square.Top, square.Right, square.Bottom);
    }
    if (mode_ == ChartMode::Screen && hints_ && nextHint_ < hints_->Size()) {
        TDescriptor& d = (*hints_)[nextHint_];
        d.Rect = square;
        d.Visible = inside;
        if (in_.norms)
            d.Texts = MeasurementHintTexts(*in_.norms, sex_, format, x, factor, value, heightAge, base_.Graph,
                                           chronologicalAge, ageYears);
        if (arrow != EdgeArrow::None)
            d.Texts[0] += QStringLiteral("\n\r") + QString::fromUtf8(kOutsideAxesHint);
    }
    ++nextHint_;
}

// "Mimo osy grafu: 2 body" under the axis, left of its caption.
void ChartDrawing::OutsideNote()
{
    if (outside_ == 0) return;
    c_.SetFontSize(10);
    const int mh = c_.TextHeight(kM);
    c_.SetFontSize(9);
    c_.SetFontBold(true);
    c_.SetBrushColor(mode_ == ChartMode::Screen ? face_ : kWhite);
    c_.SetPenColor(kBlack);
    c_.TextOut(g_.AxesRect.Left, g_.AxesRect.Bottom + (3 * mh) / 2, OutsidePointsText(outside_));
    c_.SetFontBold(false);
    c_.SetBrushColor(kWhite);
}

void ChartDrawing::PlotEvent(double x, int factor, double value, const QString& text)
{
    const int mW = c_.TextWidth(kM);
    const QPoint pt = Map(x * factor, value);
    const bool inside = PointInRect(pt, g_.PlotRect);
    const int rise = (3 * mW) / 2;
    if (inside) c_.Polygon({pt, {pt.x() - mW, pt.y() - rise}, {pt.x() + mW, pt.y() - rise}});
    if (mode_ == ChartMode::Screen && hints_ && nextHint_ < hints_->Size()) {
        TDescriptor& d = (*hints_)[nextHint_];
        d.Rect = {pt.x() - mW, pt.y() - rise, pt.x() + mW, pt.y()};
        d.Texts = {text, QString()};
        d.Visible = inside;
    }
    ++nextHint_;
}

void ChartDrawing::ReferenceCaptions()
{
    c_.SetBrushColor(kWhite);
    c_.SetFontSize(12);
    c_.SetFontBold(false);
    const int mW = c_.TextWidth(kM);
    const int d = c_.TextHeight(kM) / 10;
    c_.TextOut(mx_, d, QStringLiteral("Příjmení:"));
    c_.TextOut(mx_, d + (3 * mW) / 2, QStringLiteral("Jméno:"));
    c_.TextOut(mx_, d + 3 * mW, QStringLiteral("Datum narození:"));
    c_.TextOut(mx_, area_.Bottom - 2 * mW, QStringLiteral("Poznámky:"));
}

}  // namespace

ChartGeometry DrawChart(Canvas& canvas, const ChartInput& input, const CanvasRect& area, int sex,
                        ChartMode mode, int kind, HintList* hints)
{
    if (kind < 0 || kind >= kChartKindCount) return {};
    return ChartDrawing(canvas, input, area, sex == 1 ? 1 : 0, mode, kind, hints).Draw();
}

QImage RenderChartImage(const ChartInput& input, int sex, ChartMode mode, int kind, QSize size,
                        HintList* hints)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    DrawChart(canvas, input, {0, 0, size.width(), size.height()}, sex, mode, kind, hints);
    painter.end();
    return image;
}

}  // namespace tavlin
