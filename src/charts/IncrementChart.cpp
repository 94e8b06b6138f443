// The increment chart: panels, centile bars per table row, the child's increments and their hints.
#include "charts/IncrementChart.h"

#include <algorithm>
#include <cmath>

#include "base/TextConvert.h"
#include "charts/ChildIncrements.h"
#include "norms/Stat.h"

namespace tavlin {

int IncrementChartMeasure(int kind)
{
    if (kind == LengthTo2) return VelocityLength;
    if (kind == WeightTo2) return VelocityWeight;
    if (kind == HeadTo3) return VelocityHead;
    return -1;
}

namespace {

// The pens of the 3rd ... 97th percentile curves that the five centiles borrow.
constexpr std::array<int, 5> kCentilePens{0, 1, 3, 5, 6};
constexpr std::array<const char*, 5> kCentileLabels{"3", "15", "50", "85", "97"};
constexpr int kLastIncrementDay = 730;     // 24 months: the tables end there
constexpr int kOneMonthPanelMaxDays = 45;  // an unscored weight gain over more days goes with 2 months

struct IncrementPoint {
    int panel = 0;
    double x = 0;  // months
    double y = 0;  // g or cm, scaled to the row's length where scored
    bool scored = false;
    QString hint;
};

int MonthsOfTable(int table)
{
    return table == VelocityWeightOneMonth ? 1 : 2;
}

class IncrementDrawing {
public:
    IncrementDrawing(Canvas& canvas, const ChartInput& input, const CanvasRect& area, int sex, ChartMode mode,
                     VelocityMeasure measure, HintList* hints)
        : c_(canvas), in_(input), area_(area), sex_(sex), mode_(mode), measure_(measure), hints_(hints)
    {
        if (measure == VelocityWeight)
            g_.tables = {VelocityWeightOneMonth, VelocityWeightTwoMonths};
        else
            g_.tables = {measure == VelocityLength ? VelocityLengthTwoMonths : VelocityHeadTwoMonths};
    }

    IncrementChartGeometry Draw();

private:
    const std::vector<VelocityRow>& Rows(int panel) const
    {
        static const std::vector<VelocityRow> kNone;
        return in_.norms ? in_.norms->velocity.Table(sex_, g_.tables[size_t(panel)]).Rows : kNone;
    }
    // The row whose column holds a start on `fromDay`: the last one starting on or before it.
    static const VelocityRow* RowAt(const std::vector<VelocityRow>& rows, int fromDay);
    void CollectPoints();
    void Title();
    void Panel(int panel, const CanvasRect& rect);
    void Bars(int panel);
    void Points(int panel);

    Canvas& c_;
    const ChartInput& in_;
    CanvasRect area_;
    int sex_;
    ChartMode mode_;
    VelocityMeasure measure_;
    HintList* hints_;
    int printer_ = 0;
    std::vector<IncrementPoint> points_;
    IncrementChartGeometry g_;
};

const VelocityRow* IncrementDrawing::RowAt(const std::vector<VelocityRow>& rows, int fromDay)
{
    const auto next = std::upper_bound(rows.begin(), rows.end(), fromDay,
                                       [](int day, const VelocityRow& r) { return day < r.FromDay; });
    return next == rows.begin() ? nullptr : &*(next - 1);
}

void IncrementDrawing::CollectPoints()
{
    if (!in_.child || !in_.measurements || !in_.norms) return;
    const std::vector<MeasurementEntry>& measurements = *in_.measurements;
    const std::vector<ChildIncrement> all =
        ChildIncrements(*in_.norms, *in_.child, measurements, in_.correctAge);
    const std::size_t q = static_cast<std::size_t>(measure_);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Increment& inc = all[i].increments[q];
        const int fromDay = all[i].fromDay[q];
        // A pair starting before the term date of a preterm child lies left of the axis.
        if (!inc.present || fromDay < 0 || fromDay > kLastIncrementDay) continue;
        IncrementPoint p;
        const int months = inc.score.months != 0
                               ? inc.score.months
                               : (measure_ == VelocityWeight && inc.days <= kOneMonthPanelMaxDays ? 1 : 2);
        p.panel = 0;
        for (std::size_t k = 0; k < g_.tables.size(); ++k)
            if (MonthsOfTable(g_.tables[k]) == months) p.panel = static_cast<int>(k);
        p.x = fromDay / kDaysPerMonth + 0.5;
        p.y = inc.amount;
        const VelocityRow* row = RowAt(Rows(p.panel), fromDay);
        if (inc.score.months != 0 && row && inc.days > 0) p.y = inc.amount * row->Days() / inc.days;
        p.scored = inc.score.scored;
        const double to = measurements[i].Record.Date;
        p.hint = IncrementText(inc, measure_) + QStringLiteral("\n\r") + DateToText(to - inc.days) +
                 QStringLiteral(" – ") + DateToText(to);
        if (inc.score.months == 0)
            p.hint += QStringLiteral("\n\rBez percentilu: rozestup návštěv neodpovídá intervalu WHO");
        points_.push_back(p);
    }
}

IncrementChartGeometry IncrementDrawing::Draw()
{
    printer_ = in_.isPrinter ? 1 : 0;
    const int W = area_.Width();
    const int H = area_.Height();
    const QColor face = in_.buttonFace.isValid() ? in_.buttonFace : ButtonFaceColor();
    CollectPoints();
    g_.points.resize(points_.size());
    const bool screen = mode_ == ChartMode::Screen;
    if (screen) ClearChart(c_, W, H, face, hints_);
    if (screen && hints_) hints_->Resize(static_cast<int>(points_.size()));

    const CanvasRect plot = PlotRect(W, H);
    c_.SetFontSize(10);
    const int gap = 4 * c_.TextHeight(QStringLiteral("M"));  // the upper panel's tick labels and caption
    const int count = static_cast<int>(g_.tables.size());
    const int height = (plot.Height() - (count - 1) * gap) / count;
    Title();
    for (int k = 0; k < count; ++k) {
        const int top = plot.Top + k * (height + gap);
        CanvasRect rect{plot.Left, top, plot.Right, top + height};
        if (screen) {
            c_.SetBrushColor(Qt::white);
            c_.FillRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
        }
        Panel(k, rect);
    }
    c_.SetBrushColor(Qt::white);
    return g_;
}

void IncrementDrawing::Title()
{
    static constexpr std::array<const char*, kVelocityMeasureCount> kTitles{
        "Přírůstky hmotnosti", "Přírůstky délky", "Přírůstky obvodu hlavy"};
    const QString title = QString::fromUtf8(kTitles[size_t(measure_)]) + QStringLiteral(", ") +
                          QString::fromUtf8(SexWords[size_t(sex_)]) + QStringLiteral(" (WHO)");
    c_.SetFont(QStringLiteral("Arial"), 12, true);
    c_.SetBrushColor(mode_ == ChartMode::Screen && in_.buttonFace.isValid() ? in_.buttonFace
                                                                            : QColor(Qt::white));
    const int th = c_.TextHeight(title);
    c_.TextOut(area_.Width() / 2 - c_.TextWidth(title) / 2, area_.Height() / 12 - 2 * th, title);
}

void IncrementDrawing::Panel(int panel, const CanvasRect& rect)
{
    ChartGeometry& geometry = g_.panels.emplace_back();
    geometry.PlotRect = rect;
    geometry.AxesRect = rect;
    AxisScale x;
    x.Min = 0;
    x.Max = 24;
    x.Intervals = 12;
    AxisScale y;
    y.Orientation = 1;
    y.Intervals = 10;
    // The y axis holds every bar and every point of the panel, and 0.
    double low = 0;
    double high = 0;
    for (const VelocityRow& row : Rows(panel)) {
        low = std::min(low, VelocityValue(row, NormalQuantile(IncrementCentiles.front())));
        high = std::max(high, VelocityValue(row, NormalQuantile(IncrementCentiles.back())));
    }
    for (const IncrementPoint& p : points_)
        if (p.panel == panel) {
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
    y.Min = std::floor(low);
    y.Max = std::max(std::ceil(high), y.Min + 1);
    c_.SetFont(QStringLiteral("Arial"), 10, false);
    const int t = (10 * (2 * printer_ + 1) * 2) / 3;
    const bool weight = measure_ == VelocityWeight;
    const int months = MonthsOfTable(g_.tables[size_t(panel)]);
    const QString caption = QStringLiteral("Přírůstek za ") +
                            (months == 1 ? QStringLiteral("1 měsíc") : QStringLiteral("2 měsíce")) +
                            (weight ? QStringLiteral(" [g]") : QStringLiteral(" [cm]"));
    FitAxis(x);
    SetPen(c_, AxisPens[size_t(printer_)]);
    DrawAxis(c_, rect, t, x, QStringLiteral("Věk na začátku intervalu [měsíce]"));
    SetPen(c_, GridPens[size_t(printer_)]);
    DrawGrid(c_, rect, x);
    FitAxis(y);
    c_.SetFontBold(false);
    SetPen(c_, AxisPens[size_t(printer_)]);
    DrawAxis(c_, rect, t, y, caption);
    SetPen(c_, GridPens[size_t(printer_)]);
    DrawGrid(c_, rect, y);
    geometry.X = x;
    geometry.Y = y;
    Bars(panel);
    Points(panel);
}

// Each row's column spans from its first day to the next row's (a month for the last).
void IncrementDrawing::Bars(int panel)
{
    const std::vector<VelocityRow>& rows = Rows(panel);
    const ChartGeometry& g = g_.panels[size_t(panel)];
    c_.SetFont(QStringLiteral("Arial"), 7, false);
    c_.SetBrushColor(Qt::white);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double from = rows[r].FromDay / kDaysPerMonth;
        const double to = r + 1 < rows.size() ? rows[r + 1].FromDay / kDaysPerMonth : from + 1;
        const int left = ValueToX(g, from) + 1;
        const int right = ValueToX(g, to) - 1;
        for (std::size_t c = 0; c < IncrementCentiles.size(); ++c) {
            const int y = ValueToY(g, VelocityValue(rows[r], NormalQuantile(IncrementCentiles[c])));
            SetPen(c_, CurvePens[size_t(printer_)][size_t(sex_)][size_t(kCentilePens[c])]);
            DrawClippedSegment(c_, {left, y}, {right, y}, g.AxesRect);
            if (r + 1 == rows.size()) {
                const int mh = c_.TextHeight(QStringLiteral("M"));
                c_.TextOut(right + 3, y - mh / 2, QString::fromLatin1(kCentileLabels[c]));
            }
        }
    }
}

void IncrementDrawing::Points(int panel)
{
    const ChartGeometry& g = g_.panels[size_t(panel)];
    c_.SetFontSize(7);
    const int half = c_.TextWidth(QStringLiteral("M")) / 2;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const IncrementPoint& p = points_[i];
        if (p.panel != panel) continue;
        const QPoint pt{ValueToX(g, p.x), ValueToY(g, p.y)};
        // Scored increments are filled; the others hollow, as they stand against no row.
        c_.SetPen(Qt::black, 2, PenStyle::Solid);
        c_.SetBrushColor(p.scored ? QColor(Qt::black) : QColor(Qt::white));
        const CanvasRect square{pt.x() - half, pt.y() - half + 1, pt.x() + half, pt.y() + half + 1};
        c_.Rectangle(square.Left, square.Top, square.Right, square.Bottom);
        g_.points[i] = pt;
        if (mode_ == ChartMode::Screen && hints_ && static_cast<int>(i) < hints_->Size()) {
            TDescriptor& d = (*hints_)[static_cast<int>(i)];
            d.Rect = square;
            d.Texts = {p.hint, QString()};
            d.Visible = PointInRect(pt, g.PlotRect);
        }
    }
    c_.SetBrushColor(Qt::white);
}

}  // namespace

IncrementChartGeometry DrawIncrementChart(Canvas& canvas, const ChartInput& input, const CanvasRect& area,
                                          int sex, ChartMode mode, VelocityMeasure measure, HintList* hints)
{
    return IncrementDrawing(canvas, input, area, sex == 1 ? 1 : 0, mode, measure, hints).Draw();
}

}  // namespace tavlin
