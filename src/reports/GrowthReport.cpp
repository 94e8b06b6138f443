// The growth report; see GrowthReport.h. Laid out in millimetres on the printable area of the
// page, so it looks the same on a printer, in a PDF and in the preview.
#include "reports/GrowthReport.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"
#include "charts/ChildIncrements.h"
#include "charts/Hints.h"
#include "norms/CorrectedAge.h"
#include "norms/DerivedMeasures.h"
#include "norms/TargetHeight.h"
#include "records/ChildAge.h"

namespace tavlin {

namespace {

// The gains of one row in the order of the value columns, each with its percentile where scored.
QString IncrementsLine(const ChildIncrement& row)
{
    static constexpr std::array<std::pair<VelocityMeasure, const char*>, 3> kOrder{
        {{VelocityLength, "délka"}, {VelocityWeight, "hmotnost"}, {VelocityHead, "obvod hlavy"}}};
    QStringList parts;
    for (const auto& [measure, name] : kOrder) {
        const Increment& inc = row.increments[static_cast<std::size_t>(measure)];
        if (!inc.present) continue;
        QString part = QString::fromUtf8(name) + QLatin1Char(' ') + IncrementAmountText(inc.amount, measure) +
                       QStringLiteral(" za ") + DaysText(inc.days);
        if (inc.score.scored) part += QStringLiteral(", P ") + PercentileText(inc.score.z);
        parts << part;
    }
    return parts.isEmpty() ? QString() : QStringLiteral("Přírůstky: ") + parts.join(QStringLiteral("; "));
}

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const QString kFace = QStringLiteral("Arial");

// A Z-score to two decimals; a value that rounds to zero has no sign.
QString ZText(double z)
{
    if (!std::isfinite(z)) return QStringLiteral("---");
    double rounded = std::round(z * 100) / 100;
    if (rounded == 0) rounded = 0;
    return FormatNumber("%.2f", rounded);
}

QString NameOf(const PersonRecord& child)
{
    return QLocale().toUpper(child.Surname) + QLatin1Char(' ') + child.FirstName;
}

QString CorrectionText(const PersonRecord& child, bool correctAge)
{
    const int years = CorrectionYears(CorrectionWeeks(child, correctAge));
    if (years == 1) return Text("věk korigován do 1 roku");
    if (years == 2) return Text("věk korigován do 2 let");
    return {};
}

// The page and its canvas in millimetres.
class Sheet {
public:
    explicit Sheet(PrintJobs& jobs) : jobs_(jobs)
    {
        const CanvasRect clip = jobs.ClipRect();
        dpmX_ = jobs.Resolution().width() / 25.4;
        dpmY_ = jobs.Resolution().height() / 25.4;
        left = clip.Left + X(6);
        right = clip.Right - X(6);
        top = clip.Top + Y(6);
        bottom = clip.Bottom - Y(6);
    }

    Canvas& C() { return jobs_.JobCanvas(); }
    int X(double mm) const { return static_cast<int>(std::lround(mm * dpmX_)); }
    int Y(double mm) const { return static_cast<int>(std::lround(mm * dpmY_)); }
    void Font(int size, bool bold = false) { C().SetFont(kFace, size, bold); }
    // The line pitch of the current font.
    int Line() { return C().TextHeight(QStringLiteral("Mg")) * 5 / 4; }
    void Put(int x, int y, const QString& text) { C().TextOut(x, y, text); }
    void PutRight(int x, int y, const QString& text) { C().TextOut(x - C().TextWidth(text), y, text); }
    void PutCentred(int x, int y, const QString& text) { C().TextOut(x - C().TextWidth(text) / 2, y, text); }
    void Rule(int x1, int x2, int y, int width = 1)
    {
        C().SetPen(Qt::black, width, PenStyle::Solid);
        C().MoveTo(x1, y);
        C().LineTo(x2, y);
    }
    void Footer(const QString& left, int page)
    {
        Font(8);
        const int y = bottom - Line();
        Rule(this->left, right, y - Y(1));
        Put(this->left, y, left);
        PutRight(right, y, QStringLiteral("Strana %1/2").arg(page));
    }

    int left = 0, right = 0, top = 0, bottom = 0;

private:
    PrintJobs& jobs_;
    double dpmX_ = 1, dpmY_ = 1;
};

struct Column {
    double widthMm;
    QString caption;
};

void FirstPage(Sheet& s, const ChartInput& in, const std::vector<GrowthReportRow>& rows, double today)
{
    const PersonRecord& child = *in.child;
    int y = s.top;
    s.Font(16, true);
    s.Put(s.left, y, Text(kGrowthReportTitle));
    const int titleLine = s.Line();
    s.Font(9);
    s.PutRight(s.right, y + titleLine - s.Line(), Text("Vystaveno: ") + DateToText(today));
    y += titleLine + s.Y(1);
    s.Rule(s.left, s.right, y, 3);
    y += s.Y(3);

    // Personal data in two columns of label and value.
    s.Font(10);
    const int line = s.Line();
    std::vector<std::pair<QString, QString>> personal{
        {Text("Jméno:"), NameOf(child)},
        {Text("Datum narození:"), DateToText(child.BirthDate)},
        {Text("Pohlaví:"), child.SexIndex() == 1 ? Text("dívka") : Text("chlapec")}};
    if (IsKnownGestation(child.GestationWeeks)) {
        QString weeks = QString::number(child.GestationWeeks);
        const QString corrected = CorrectionText(child, in.correctAge);
        if (!corrected.isEmpty()) weeks += QStringLiteral(", ") + corrected;
        personal.push_back({Text("Gestační týden:"), weeks});
    }
    std::vector<std::pair<QString, QString>> parents;
    if (child.Parents[0].Height > 0)
        parents.push_back(
            {Text("Výška otce:"), QString::number(child.Parents[0].Height) + QStringLiteral(" cm")});
    if (child.Parents[1].Height > 0)
        parents.push_back(
            {Text("Výška matky:"), QString::number(child.Parents[1].Height) + QStringLiteral(" cm")});
    if (const auto target = ComputeTargetHeight(*in.norms, child.SexIndex(), child.Parents[0].Height,
                                                child.Parents[1].Height))
        parents.push_back(
            {Text("Cílová výška:"), FormatNumber("%.1f", target->TargetCm) + QStringLiteral(" cm (") +
                                        FormatNumber("%.1f", target->LowerCm) + Text("–") +
                                        FormatNumber("%.1f", target->UpperCm) + QStringLiteral(")")});
    const auto block = [&](int x, const std::vector<std::pair<QString, QString>>& items, int valueAt) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int at = y + static_cast<int>(i) * line;
            s.Font(10);
            s.Put(x, at, items[i].first);
            s.Font(10, i == 0 && &items == &personal);
            s.Put(x + valueAt, at, items[i].second);
        }
    };
    block(s.left, personal, s.X(30));
    block(s.left + s.X(105), parents, s.X(27));
    y += static_cast<int>(std::max(personal.size(), parents.size())) * line + s.Y(4);

    // The life events in date order follow the table; their room is kept free for them.
    std::vector<LifeEvent> events;
    for (const LifeEvent& e : child.LifeEvents)
        if (e.Date > 0) events.push_back(e);
    std::stable_sort(events.begin(), events.end(),
                     [](const LifeEvent& a, const LifeEvent& b) { return a.Date < b.Date; });
    s.Font(9);
    const int eventLine = s.Line();
    s.Font(8);
    const int footer = 2 * s.Line();
    const int eventsHeight = events.empty() ? 0 : s.Y(4) + line + static_cast<int>(events.size()) * eventLine;

    // The measurements.
    s.Font(11, true);
    s.Put(s.left, y, Text("Měření"));
    y += s.Line();
    const bool corrected = std::any_of(rows.begin(), rows.end(),
                                       [](const GrowthReportRow& r) { return !r.correctedAge.isEmpty(); });
    std::vector<Column> columns{{19, Text("Datum")}, {15, Text("Věk")}};
    if (corrected) columns.push_back({16, Text("Korig. věk")});
    const int firstValue = static_cast<int>(columns.size());
    const char* const groups[4] = {"Výška/délka [cm]", "Hmotnost", "Obvod hlavy [cm]", "BMI [kg/m²]"};
    const double valueWidths[4] = {13, 16, 13, 12};
    for (int g = 0; g < 4; ++g)
        columns.insert(columns.end(),
                       {{valueWidths[g], {}}, {8, QStringLiteral("P")}, {11, QStringLiteral("Z")}});
    std::vector<int> edges{s.left};
    for (const Column& c : columns) edges.push_back(edges.back() + s.X(c.widthMm));

    s.Font(8, true);
    const int rowLine = s.Line();
    for (int g = 0; g < 4; ++g) {
        const int from = edges[static_cast<std::size_t>(firstValue + 3 * g)];
        const int to = edges[static_cast<std::size_t>(firstValue + 3 * g + 3)];
        s.PutCentred((from + to) / 2, y, Text(groups[g]));
        s.Rule(from + s.X(1), to - s.X(1), y + rowLine - s.Y(0.5));
    }
    y += rowLine;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c < static_cast<std::size_t>(firstValue))
            s.Put(edges[c], y, columns[c].caption);
        else
            s.PutRight(edges[c + 1] - s.X(1.5), y, columns[c].caption);
    }
    y += rowLine;
    s.Rule(s.left, edges.back(), y, 2);
    y += s.Y(1);

    s.Font(8);
    const int room = s.bottom - footer - eventsHeight - s.Y(6) - y;
    // A row with increments takes a second line; the latest rows that fit are listed.
    const auto rowHeight = [&](const GrowthReportRow& row) {
        return row.increments.isEmpty() ? rowLine : 2 * rowLine;
    };
    int total = 0;
    for (const GrowthReportRow& row : rows) total += rowHeight(row);
    std::size_t first = 0;
    if (total > std::max(rowLine, room)) {
        // A line stays for the note of how many are listed.
        first = rows.size();
        for (int used = rowLine; first > 0 && used + rowHeight(rows[first - 1]) <= room; --first)
            used += rowHeight(rows[first - 1]);
    }
    for (std::size_t r = first; r < rows.size(); ++r) {
        const GrowthReportRow& row = rows[r];
        s.Put(edges[0], y, row.date);
        s.Put(edges[1], y, row.age);
        if (corrected) s.Put(edges[2], y, row.correctedAge);
        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 3; ++k) {
                const std::size_t c = static_cast<std::size_t>(firstValue + 3 * g + k);
                s.PutRight(edges[c + 1] - s.X(1.5), y,
                           row.values[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)]);
            }
        y += rowLine;
        if (!row.increments.isEmpty()) {
            s.Font(7);
            s.Put(edges[1], y, row.increments);
            s.Font(8);
            y += rowLine;
        }
    }
    if (rows.empty()) {
        s.Put(s.left, y, Text("Dítě nemá žádné měření."));
        y += rowLine;
    }
    s.Rule(s.left, edges.back(), y, 1);
    y += s.Y(1);
    QString legend = Text("P – percentil, Z – Z-skóre");
    if (corrected) legend += Text("; korigovaný věk předčasně narozeného dítěte, hodnoceno při něm");
    if (std::any_of(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end(),
                    [](const GrowthReportRow& r) { return !r.increments.isEmpty(); }))
        legend += Text("; přírůstky od předchozího měření, P podle standardů WHO pro přírůstky");
    if (first > 0)
        legend += Text("; uvedeno posledních %1 z %2 měření").arg(rows.size() - first).arg(rows.size());
    s.Put(s.left, y, legend);

    if (!events.empty()) {
        y += line + s.Y(4);
        s.Font(11, true);
        s.Put(s.left, y, Text("Životní události"));
        y += line;
        s.Font(9);
        for (const LifeEvent& e : events) {
            s.Put(s.left, y, DateToText(e.Date));
            s.Put(s.left + s.X(22), y, YearsAndMonths(child.BirthDate, e.Date));
            s.Put(s.left + s.X(42), y, e.Text);
            y += eventLine;
        }
    }
    s.Footer(Text("Zpráva o růstu: ") + NameOf(child) + QStringLiteral(" *") + DateToText(child.BirthDate),
             1);
}

void SecondPage(Sheet& s, PrintJobs& jobs, const ChartInput& in)
{
    const PersonRecord& child = *in.child;
    int y = s.top;
    s.Font(10, true);
    s.Put(s.left, y, NameOf(child) + QStringLiteral(" *") + DateToText(child.BirthDate));
    s.Font(10);
    s.PutRight(s.right, y, Text("Růstové grafy"));
    y += s.Line() + s.Y(1);
    s.Rule(s.left, s.right, y, 2);
    y += s.Y(2);

    const QStringList references = GrowthReportReferences(in);
    s.Font(8);
    const int smallLine = s.Line();
    s.Font(8);
    const int footer = 2 * smallLine;
    const int referencesHeight = (static_cast<int>(references.size()) + 1) * smallLine + s.Y(3);
    const int signatureHeight = s.Y(24);
    const int chartsBottom = s.bottom - footer - signatureHeight - referencesHeight;

    const std::vector<int> charts = GrowthReportCharts(in);
    if (charts.empty()) {
        s.Font(10);
        s.Put(s.left, y, Text("Dítě nemá měření výšky ani hmotnosti pro graf."));
    } else {
        const int height = (chartsBottom - y) / static_cast<int>(charts.size());
        const int width = s.right - s.left;
        ChartInput printing = in;
        printing.isPrinter = true;
        for (const int kind : charts) {
            printing.axisRange = GrowthReportAxes(in, kind);
            QPainter* painter = jobs.Painter();
            if (painter) {
                painter->save();
                painter->translate(s.left, y);
            }
            s.C().SetBrushColor(Qt::white);
            DrawChart(s.C(), printing, {0, 0, width, height - s.Y(2)}, child.SexIndex(), ChartMode::Print,
                      kind, nullptr);
            // The chart leaves its own brush: texts are written on white.
            s.C().SetBrushColor(Qt::white);
            if (painter) painter->restore();
            y += height;
        }
    }

    y = chartsBottom + s.Y(2);
    s.Font(9, true);
    s.Put(s.left, y, Text("Použité reference"));
    y += smallLine + s.Y(1);
    s.Font(8);
    for (const QString& reference : references) {
        s.Put(s.left, y, reference);
        y += smallLine;
    }

    // Lines to fill in by hand.
    y = s.bottom - footer - signatureHeight + s.Y(6);
    s.Font(10);
    const int base = s.Line() - s.Y(1);
    s.Put(s.left, y, Text("Pracoviště:"));
    s.Rule(s.left + s.X(22), s.right, y + base);
    y += s.Y(10);
    s.Put(s.left, y, Text("Datum:"));
    s.Rule(s.left + s.X(22), s.left + s.X(70), y + base);
    s.Put(s.left + s.X(80), y, Text("Razítko a podpis:"));
    s.Rule(s.left + s.X(112), s.right, y + base);
    s.Footer(Text("Zpráva o růstu: ") + NameOf(child) + QStringLiteral(" *") + DateToText(child.BirthDate),
             2);
}

}  // namespace

std::vector<GrowthReportRow> GrowthReportRows(const ChartInput& in)
{
    std::vector<GrowthReportRow> rows;
    if (!in.child || !in.measurements || !in.norms) return rows;
    const PersonRecord& child = *in.child;
    const NormTables& norms = *in.norms;
    const int sex = child.SexIndex();
    const std::vector<ChildIncrement> increments =
        ChildIncrements(norms, child, *in.measurements, in.correctAge);
    for (std::size_t i = 0; i < in.measurements->size(); ++i) {
        const MeasurementRecord& m = (*in.measurements)[i].Record;
        GrowthReportRow row;
        row.increments = IncrementsLine(increments[i]);
        const double age = AgeInYears(child.BirthDate, m.Date);
        const double x = AssessmentAgeOf(child, m.Date, in.correctAge);
        row.date = DateToText(m.Date);
        row.age = YearsAndMonths(child.BirthDate, m.Date);
        if (IsAgeCorrectedOn(child, m.Date, in.correctAge))
            row.correctedAge = AssessmentYearsAndMonths(child, m.Date, in.correctAge);
        const double height = m.Value(MeasureHeight);
        const double weight = m.Value(MeasureWeight);
        const double head = m.Value(MeasureHead);
        const auto fill = [&](int group, const QString& value, int graph, double v) {
            const double z = ZScore(norms, sex, graph, v, x);
            row.values[static_cast<std::size_t>(group)] = {
                value, std::isfinite(z) ? PercentileText(z) : QStringLiteral("---"), ZText(z)};
        };
        if (height > 0) fill(0, FormatNumber("%.1f", height), HeightForAge, height);
        if (weight > 0)
            fill(1,
                 age < 2 ? QString::number(std::lround(weight * 1000)) + QStringLiteral(" g")
                         : FormatNumber("%.1f", weight) + QStringLiteral(" kg"),
                 WeightForAge, weight);
        if (head > 0) fill(2, FormatNumber("%.1f", head), HeadForAge, head);
        if (height > 0 && weight > 0) {
            const double bmi = BodyMassIndex(height, weight);
            fill(3, FormatNumber("%.1f", bmi), BmiForAge, bmi);
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<int> GrowthReportCharts(const ChartInput& in)
{
    std::vector<int> charts;
    if (!in.child || !in.measurements || in.measurements->empty()) return charts;
    const double latest = AssessmentAgeOf(*in.child, in.measurements->back().Record.Date, in.correctAge);
    const int kinds[2] = {latest < 2 ? LengthTo2 : HeightTo18, latest < 2 ? WeightTo2 : WeightTo18};
    for (const int kind : kinds)
        if (CountPlottable(*in.child, *in.measurements, kind, false) > 0) charts.push_back(kind);
    return charts;
}

const ChartRangeRow* GrowthReportAxes(const ChartInput& in, int kind)
{
    // Height 40-130 cm and weight 0-30 kg hold every percentile curve of both sexes to 5 years.
    static constexpr ChartRangeRow kHeightTo5{0, 5, 40, 130};
    static constexpr ChartRangeRow kWeightTo5{0, 5, 0, 30};
    constexpr double kPreschoolYears = 5;
    if (!in.child || !in.measurements || in.measurements->empty()) return nullptr;
    if (kind != HeightTo18 && kind != WeightTo18) return nullptr;
    const double latest = AssessmentAgeOf(*in.child, in.measurements->back().Record.Date, in.correctAge);
    if (!(latest < kPreschoolYears)) return nullptr;
    return kind == HeightTo18 ? &kHeightTo5 : &kWeightTo5;
}

QStringList GrowthReportReferences(const ChartInput& in)
{
    QStringList lines{
        Text("Percentily a Z-skóre vůči referencím souboru norem „normy.bin“ pro pohlaví dítěte; "
             "s programem jsou dodány tyto:"),
        Text("výška a délka, BMI: WHO 2006 (do 5 let) a WHO 2007 (5–18 let); hmotnost: WHO 2006 (do 4 let), "
             "UK90 (od 5 let), mezi nimi plynulý přechod;"),
        Text("obvod hlavy: 4. celostátní studie růstu v Nizozemsku 1997.")};
    if (in.child) {
        const int weeks = CorrectionWeeks(*in.child, in.correctAge);
        const int years = CorrectionYears(weeks);
        if (years > 0)
            lines << Text("Korigovaný věk: věk − (40 − %1) týdnů, do %2 (jako britské grafy UK-WHO).")
                         .arg(weeks)
                         .arg(years == 1 ? Text("1 roku") : Text("2 let"));
    }
    return lines;
}

void PrintGrowthReport(PrintJobs& jobs, const ChartInput& input, double today)
{
    if (!input.child || !input.measurements || !input.norms) return;
    const std::vector<GrowthReportRow> rows = GrowthReportRows(input);
    jobs.BeginJob(Text(kGrowthReportTitle));
    jobs.JobCanvas().SetBrushColor(Qt::white);
    Sheet sheet(jobs);
    FirstPage(sheet, input, rows, today);
    jobs.NewPage();
    SecondPage(sheet, jobs, input);
    jobs.EndJob();
}

}  // namespace tavlin
