// Printing a chart with its data table and life events; see ChartPrint.h.
#include "reports/ChartPrint.h"

#include <QLocale>

#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"
#include "charts/Hints.h"
#include "norms/CorrectedAge.h"
#include "norms/DerivedMeasures.h"
#include "norms/Scoring.h"
#include "records/ChildAge.h"

namespace tavlin {

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

bool IsWeightForHeight(int chart)
{
    return GraphBase[chart].Graph == WeightForHeight;
}

constexpr std::array<const char*, kChartKindCount> kQuantityCaptions{
    "Těl. výška", "Těl. délka",  "Hmotnost",    "Hmotnost",   "BMI",          "Hmotnost",
    "Hmotnost",   "Obvod hlavy", "Obvod hlavy", "Obvod paže", "Obvod břicha", "Obvod boků"};
constexpr std::array<const char*, kNormGraphCount> kGraphUnits{"[cm]", "[kg]", "[kg/m2]", "[kg]",
                                                               "[cm]", "[cm]", "[cm]",    "[cm]"};

// The working values of one print of a child's chart.
class ChildChartPrint {
public:
    ChildChartPrint(PrintJobs& jobs, const ChartInput& input, int chart, int sex, double today)
        : jobs_(jobs), input_(input), chart_(chart), sex_(sex), today_(today), title_(ChartJobTitle(chart))
    {
    }

    void Run(const CanvasRect& plot);

private:
    Canvas& C() { return jobs_.JobCanvas(); }
    void SetTableFont(bool bold)
    {
        C().SetFontSize(10);
        C().SetFontBold(bold);
    }
    void Centred(int column, int y, const QString& text)
    {
        if (!text.isEmpty()) C().TextOut(centres_[column] - C().TextWidth(text) / 2, y, text);
    }
    void PrintChildHeader();
    void PrintPageText(int count);
    void StartNextPage();

    PrintJobs& jobs_;
    const ChartInput& input_;
    int chart_;
    int sex_;
    double today_;
    QString title_;
    QString face_;
    int em_ = 0;
    std::array<int, 7> centres_{};
    int tableTop_ = 0;
    int pagesBegun_ = 1;
};

void ChildChartPrint::PrintChildHeader()
{
    const CanvasRect clip = jobs_.ClipRect();
    const PersonRecord& child = *input_.child;
    SetTableFont(true);
    const QString name = QLocale().toUpper(child.Surname) + QLatin1Char(' ') + child.FirstName;
    const int x = clip.Left + C().TextWidth(QStringLiteral("M"));
    const int y = clip.Top + em_ / 2;
    C().TextOut(x, y, name);
    const int after = x + C().TextWidth(name);
    SetTableFont(false);
    C().TextOut(after, y, QStringLiteral(" *") + DateToText(child.BirthDate));
    // The table's ages of a preterm child are corrected ages: the page says so. Small, so that
    // it stays clear of the chart's title.
    const QString corrected = CorrectedAgeNote(child, input_.correctAge);
    if (!corrected.isEmpty() && !IsWeightForHeight(chart_)) {
        C().SetFontSize(8);
        C().TextOut(x, y + (3 * em_) / 2, corrected);
        SetTableFont(false);
    }
}

void ChildChartPrint::PrintPageText(int count)
{
    const CanvasRect clip = jobs_.ClipRect();
    SetTableFont(false);
    const QString text = QStringLiteral("Datum: ") + DateToText(today_) + QStringLiteral("  Strana: ") +
                         QString::number(pagesBegun_) + QLatin1Char('/') + QString::number(count);
    C().TextOut(clip.Right - C().TextWidth(text) - 5 * em_, clip.Top + em_ / 2, text);
}

void ChildChartPrint::StartNextPage()
{
    jobs_.EndJob();
    jobs_.BeginJob(title_);
    // A printer job brings a fresh canvas: the table's font and brush again.
    C().SetFontFace(face_);
    C().SetBrushColor(Qt::white);
    SetTableFont(false);
    tableTop_ = jobs_.ClipRect().Top + (3 * em_) / 2;
    // Below the corrected-age line, when there is one.
    if (!IsWeightForHeight(chart_) && !CorrectedAgeNote(*input_.child, input_.correctAge).isEmpty())
        tableTop_ += (3 * em_) / 2;
    ++pagesBegun_;
    PrintChildHeader();
}

void ChildChartPrint::Run(const CanvasRect& plot)
{
    const PersonRecord& child = *input_.child;
    const std::vector<MeasurementEntry>& measurements = *input_.measurements;
    const CanvasRect clip = jobs_.ClipRect();
    const bool wfh = IsWeightForHeight(chart_);
    const TGraphBase& base = GraphBase[chart_];
    const ChartRangeRow& range = ChartRange[sex_][chart_];

    int pagesAnnounced = 1;
    face_ = C().Font().Face;
    SetTableFont(false);
    em_ = C().TextWidth(QStringLiteral("M"));

    const TDataLine headings = HeadingRow(chart_);
    const TDataLine units = UnitsRow(chart_);
    centres_[0] = plot.Left + 2 * em_;
    centres_[6] = plot.Right - C().TextWidth(QStringLiteral("Z skóre na VV")) / 2;
    for (int i = 1; i <= 5; ++i) centres_[i] = centres_[0] + ((centres_[6] - centres_[0]) * i) / 6;
    const int eventAgeX = centres_[0] - C().TextWidth(headings[0]) / 2;
    const int eventTextX = centres_[1] - C().TextWidth(headings[1]) / 2;

    const int lineHeight = C().TextHeight(QStringLiteral("M"));
    tableTop_ = plot.Bottom + 3 * lineHeight;
    C().SetBrushColor(Qt::white);
    SetTableFont(true);
    C().TextOut(plot.Left, tableTop_, QStringLiteral("Tabulka dat:"));
    SetTableFont(false);

    std::vector<TDataLine> rows;
    for (int i = 0; i < static_cast<int>(measurements.size()); ++i) {
        const MeasurementRecord& m = measurements[i].Record;
        // A preterm child's rows at corrected age, as its chart shows them.
        const double age = AssessmentAgeOf(child, m.Date, input_.correctAge);
        const double heightAge = HeightAge(*input_.norms, sex_, m.Value(MeasureHeight));
        if (!IsPlottable(child, measurements, i, chart_, true)) continue;
        const double x = wfh ? m.Value(MeasureHeight) : age * base.XFactor;
        if (!(range.XMin <= x && x <= range.XMax)) continue;
        TDataLine row;
        row[0] = FormatNumber("%4.1f", age * base.XFactor);
        FillDataLine(input_, i, chart_, row, heightAge, age);
        rows.push_back(row);
    }

    const int columns = wfh ? 4 : 7;
    std::size_t next = 0;
    bool headerOnPage = false;  // a continuation page has its header from StartNextPage
    while (next < rows.size()) {
        if (!headerOnPage) PrintChildHeader();
        for (int c = 0; c < columns; ++c) {
            Centred(c, tableTop_ + (3 * em_) / 2, headings[c]);
            Centred(c, tableTop_ + 3 * em_, units[c]);
        }
        int y = tableTop_ + (9 * em_) / 2;
        bool printedOnPage = false;
        // At least one row per page, so a page too small for any row cannot loop forever.
        while (next < rows.size() && (clip.Bottom > y + lineHeight || !printedOnPage)) {
            for (int c = 0; c < 7; ++c) Centred(c, y, rows[next][c]);
            y += (3 * em_) / 2;
            tableTop_ = y + (3 * em_) / 2;
            ++next;
            printedOnPage = true;
        }
        if (next < rows.size()) {
            ++pagesAnnounced;
            PrintPageText(pagesAnnounced);
            StartNextPage();
            headerOnPage = true;
        }
    }

    const int events = CountLifeEvents(child);
    if (!wfh && events > 0) {
        if (rows.empty()) {
            // Without table rows the events go below "Tabulka dat:" with the child's header.
            PrintChildHeader();
            tableTop_ += (3 * em_) / 2;
        }
        if (lineHeight + (3 * events * em_) / 2 + tableTop_ > clip.Bottom) {
            ++pagesAnnounced;
            PrintPageText(pagesAnnounced);
            StartNextPage();
            tableTop_ += (3 * em_) / 2;
        }
        int y = tableTop_;
        C().TextOut(eventAgeX, y, Text("Věk [roky]"));
        C().TextOut(eventTextX, y, Text("Událost"));
        y += (3 * em_) / 2;
        for (const LifeEvent& event : child.LifeEvents) {
            if (!(event.Date > 0)) continue;
            C().TextOut(eventAgeX, y, FormatNumber("%4.1f", AgeInYears(child.BirthDate, event.Date)));
            C().TextOut(eventTextX, y, event.Text);
            y += (3 * em_) / 2;
        }
    }
    PrintPageText(pagesAnnounced);
    jobs_.EndJob();
}

}  // namespace

QString ChartJobTitle(int chart)
{
    return Text("Růstový graf ") + QString::number(chart);
}

TDataLine HeadingRow(int chart)
{
    const bool wfh = IsWeightForHeight(chart);
    return {wfh ? Text("Těl. výška") : Text("Věk"),
            Text(kQuantityCaptions[chart]),
            Text("Percentil"),
            Text("Z skóre"),
            Text("Výškový věk"),
            Text("Perc. na VV"),
            Text("Z skóre na VV")};
}

TDataLine UnitsRow(int chart)
{
    const bool wfh = IsWeightForHeight(chart);
    const QString years = GraphBase[chart].XFactor != 1 ? Text("[měsíce]") : Text("[roky]");
    return {wfh ? Text("[cm]") : years,
            Text(kGraphUnits[GraphBase[chart].Graph]),
            Text("[%]"),
            Text("[1]"),
            years,
            Text("[%]"),
            Text("[1]")};
}

void FillDataLine(const ChartInput& input, int index, int chart, TDataLine& row, double heightAge, double age)
{
    const PersonRecord& child = *input.child;
    const NormTables& norms = *input.norms;
    const MeasurementRecord& m = (*input.measurements)[index].Record;
    const int sex = child.SexIndex();
    const int q = GraphBase[chart].Graph;
    row[4] = row[5] = row[6] = QStringLiteral("---");
    if (q == WeightForHeight) {
        const double height = m.Value(MeasureHeight);
        const double weight = m.Value(MeasureWeight);
        row[0] = FormatNumber("%5.1f", height);
        row[1] = FormatNumber(age > 2 ? "%5.1f" : "%6.2f", weight);
        const Score score = ScoreOf(norms, sex, WeightForHeight, weight, height, age);
        row[2] = score.Covered ? PercentileText(score.Z, 3) : QStringLiteral("---");
        row[3] = score.Covered ? FormatNumber("%5.2f", score.Z) : QStringLiteral("---");
        row[4].clear();
        row[5].clear();
        row[6].clear();
        return;
    }
    // Patterns by quantity: weight to 2 years and BMI, head and arm with their own precision.
    const char* pattern = "%5.1f";
    if (chart == WeightTo2) pattern = "%6.2f";
    if (q == BmiForAge || q == HeadForAge || q == ArmForAge) pattern = "%4.1f";
    const double v = ChartValue(m, chart);
    row[1] = FormatNumber(pattern, v);
    // Outside the reference's range the dashes of a missing value.
    const Score atAge = ScoreOf(norms, sex, q, v, age);
    row[2] = atAge.Covered ? PercentileText(atAge.Z, 3) : QStringLiteral("---");
    row[3] = atAge.Covered ? FormatNumber("%5.2f", atAge.Z) : QStringLiteral("---");
    if (heightAge >= 0) {
        const Score atHeightAge = ScoreOf(norms, sex, q, v, heightAge);
        if (atHeightAge.Covered) {
            row[5] = PercentileText(atHeightAge.Z, 3);
            row[6] = FormatNumber("%5.2f", atHeightAge.Z);
        }
        row[4] = FormatNumber("%5.1f", heightAge * GraphBase[chart].XFactor);
    }
}

QString CorrectedAgeNote(const PersonRecord& child, bool correctAge)
{
    const int weeks = CorrectionWeeks(child, correctAge);
    const int years = CorrectionYears(weeks);
    if (years == 0) return {};
    return Text("Věk korigován: gestační týden ") + QString::number(weeks) +
           (years == 1 ? Text(", do 1 roku") : Text(", do 2 let"));
}

int CountLifeEvents(const PersonRecord& child)
{
    int count = 0;
    for (const LifeEvent& event : child.LifeEvents)
        if (event.Date > 0) ++count;
    return count;
}

void PrintChart(PrintJobs& jobs, const ChartInput& input, ChartMode mode, int chart, double widthFactor,
                double heightFactor, int sex, double today)
{
    if (chart < 0 || chart >= kChartKindCount) return;
    sex = sex == 1 ? 1 : 0;
    jobs.BeginJob(ChartJobTitle(chart));
    const CanvasRect clip = jobs.ClipRect();
    const CanvasRect area{clip.Left, clip.Top, RoundHalfEven(clip.Right * widthFactor),
                          RoundHalfEven(clip.Bottom * heightFactor)};
    ChartInput printing = input;
    printing.isPrinter = true;
    if (mode != ChartMode::Print) {
        printing.child = nullptr;
        printing.measurements = nullptr;
    }
    const ChartGeometry geometry = DrawChart(jobs.JobCanvas(), printing, area, sex, mode, chart, nullptr);
    if (mode != ChartMode::Print || !input.child || !input.measurements || !input.norms) {
        jobs.EndJob();
        return;
    }
    ChildChartPrint(jobs, printing, chart, sex, today).Run(geometry.PlotRect);
}

}  // namespace tavlin
