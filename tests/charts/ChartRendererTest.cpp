// Chart geometry on the recording canvas: layout, clipping, curve labels, parents' values,
// the child's points and hint entries, and what each mode leaves alone.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ChartTestData.h"
#include "charts/ChartRenderer.h"
#include "norms/Stat.h"
#include "records/ChildDatabase.h"
#include "support/RecordingCanvas.h"
#include "support/StagedNorms.h"
#include "support/TestSupport.h"

namespace tavlin {
namespace {

using Op = RecordingCanvas::Op;
using test::Measure;

const CanvasRect kArea{0, 0, 600, 480};  // mx 60, my 40
const QColor kFace(200, 200, 200);

struct Scene {
    NormTables norms = test::LinearNorms();
    PersonRecord child = test::Child(0);
    std::vector<MeasurementEntry> measurements;
    HintList hints;
    RecordingCanvas canvas;

    ChartGeometry Draw(ChartMode mode, int kind, bool join = false)
    {
        ChartInput in;
        in.norms = &norms;
        in.child = &child;
        in.measurements = &measurements;
        in.joinPoints = join;
        in.buttonFace = kFace;
        canvas = RecordingCanvas();
        return DrawChart(canvas, in, kArea, child.Sex, mode, kind, &hints);
    }
    std::vector<const RecordingCanvas::Call*> Filled(Op kind, const QColor& brush) const
    {
        std::vector<const RecordingCanvas::Call*> out;
        for (const auto* c : canvas.CallsOf(kind))
            if (c->Brush == brush) out.push_back(c);
        return out;
    }
};

TEST(ChartLayout, PlotRectAndTheParentsStrip)
{
    EXPECT_EQ(PlotRect(600, 480), (CanvasRect{60, 40, 570, 440}));
    EXPECT_EQ(PlotRect(566, 488), (CanvasRect{56, 40, 538, 448}));

    Scene s;
    s.measurements = {Measure(5, 110, 19)};
    ChartGeometry g = s.Draw(ChartMode::Screen, HeightTo18);
    EXPECT_EQ(g.AxesRect, g.PlotRect);  // no parents' data: no strip, no box
    EXPECT_TRUE(s.canvas.CallsOf(Op::Polygon).empty());
    EXPECT_EQ(s.canvas.FindText("Otec: "), nullptr);

    s.child.Parents[1].Height = 166;
    g = s.Draw(ChartMode::Screen, HeightTo18);
    EXPECT_EQ(g.PlotRect, (CanvasRect{60, 40, 570, 440}));
    EXPECT_EQ(g.AxesRect, (CanvasRect{60, 40, 564, 440}));  // "M" at 9 pt is 6 wide
}

TEST(ChartLayout, ScreenModeClearsAndWhitensThePlotArea)
{
    Scene s;
    s.Draw(ChartMode::Screen, HeightTo18);
    const auto fills = s.canvas.CallsOf(Op::FillRect);
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills[0]->Points, (std::vector<QPoint>{{0, 0}, {600, 480}}));
    EXPECT_EQ(fills[0]->Brush, kFace);
    EXPECT_EQ(fills[1]->Points, (std::vector<QPoint>{{60, 40}, {570, 440}}));
    EXPECT_EQ(fills[1]->Brush, QColor(Qt::white));
    const auto* title = s.canvas.FindText(QStringLiteral("Tělesná výška, chlapci"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Font, (CanvasFont{"Arial", 12, true}));
    // 22 bold characters at 12 pt are 22 * 84 / 10 + 22 = 206 wide and 19 high.
    EXPECT_EQ(title->Points[0], QPoint(300 - 206 / 2, 40 - 2 * 19));

    RecordingCanvas print;
    ChartInput in;
    DrawChart(print, in, kArea, 0, ChartMode::Print, HeightTo18, nullptr);
    EXPECT_TRUE(print.CallsOf(Op::FillRect).empty());
}

TEST(DrawClippedSegment, Cases)
{
    const CanvasRect r{0, 0, 100, 100};
    struct Case {
        const char* name;
        QPoint a, b;
        std::vector<QPoint> drawn;  // empty: nothing
    };
    const Case cases[] = {
        {"inside", {10, 10}, {90, 50}, {{10, 10}, {90, 50}}},
        {"both left", {-5, 10}, {-1, 90}, {}},
        {"both below", {10, 101}, {90, 200}, {}},
        {"end right", {50, 50}, {150, 100}, {{50, 50}, {100, 75}}},
        {"start above", {20, -20}, {60, 20}, {{40, 0}, {60, 20}}},
        {"through", {-50, 50}, {150, 50}, {{0, 50}, {100, 50}}},
        {"corner to corner", {-10, -10}, {110, 110}, {{0, 0}, {100, 100}}},
        {"vertical crossing the top", {30, -10}, {30, 50}, {}},
        {"vertical inside", {30, 10}, {30, 50}, {{30, 10}, {30, 50}}},
        {"past the corner", {-20, 10}, {10, -20}, {}},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        DrawClippedSegment(canvas, c.a, c.b, r);
        const auto lines = canvas.CallsOf(Op::Line);
        if (c.drawn.empty()) {
            EXPECT_TRUE(lines.empty()) << c.name;
        } else {
            ASSERT_EQ(lines.size(), 1u) << c.name;
            EXPECT_EQ(lines[0]->Points, c.drawn) << c.name;
        }
    }
}

TEST(ClipEndpoint, TheLastApplicableEdgeWins)
{
    const CanvasRect r{0, 0, 100, 100};
    // Left of and above the rectangle: the top edge, tested after the left one, decides.
    EXPECT_EQ(ClipEndpoint({-10, -30}, {90, 70}, r), QPoint(20, 0));
    EXPECT_EQ(ClipEndpoint({-10, 30}, {90, 70}, r), QPoint(0, 34));
    // Equal ordinates: the interpolation gives the mean of the abscissas.
    EXPECT_EQ(ClipEndpoint({40, 120}, {60, 120}, r), QPoint(50, 100));
}

TEST(DrawParentMarker, PointsAndTheTopMargin)
{
    RecordingCanvas canvas;
    DrawParentMarker(canvas, 100, 40, 6, false, true, 40);  // on the top margin: nothing
    EXPECT_TRUE(canvas.Calls().empty());
    DrawParentMarker(canvas, 100, 50, 6, false, true, 40);
    DrawParentMarker(canvas, 100, 50, 6, true, false, 40);
    const auto polygons = canvas.CallsOf(Op::Polygon);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0]->Points, (std::vector<QPoint>{{100, 50}, {106, 50}, {103, 46}}));
    EXPECT_EQ(polygons[1]->Points, (std::vector<QPoint>{{100, 50}, {94, 50}, {97, 54}}));
}

TEST(CurveLabels, ThirdAndNinetySeventhMoveApartAndPercStandsAbove)
{
    Scene s;
    const ChartGeometry g = s.Draw(ChartMode::Reference, HeightTo18);
    const NormRecord& end = s.norms.Graph(0, HeightForAge)[180];
    auto lastY = [&](int curve) {
        return ValueToY(g, LmsValue(end, NormalQuantile(PercentileQuantiles[curve])));
    };
    const int mh = 11;                   // 7 pt
    const int x = g.PlotRect.Right + 4;  // width of "1" at 7 pt
    struct Case {
        const char* label;
        int y;
    };
    const Case cases[] = {{"3", lastY(0) - mh / 2 + mh / 3},  {"10", lastY(1) - mh / 2},
                          {"50", lastY(3) - mh / 2},          {"90", lastY(5) - mh / 2},
                          {"97", lastY(6) - mh / 2 - mh / 3}, {"Perc.", lastY(6) - 2 * mh - mh / 3}};
    for (const Case& c : cases) {
        const RecordingCanvas::Call* call = nullptr;  // the labels are the 7-pt texts
        for (const auto* text : s.canvas.CallsOf(Op::Text))
            if (text->Font.SizePt == 7 && text->Text == QLatin1String(c.label)) call = text;
        ASSERT_NE(call, nullptr) << c.label;
        EXPECT_EQ(call->Points[0], QPoint(x + (QLatin1String(c.label) == "Perc." ? 1 : 0), c.y)) << c.label;
        EXPECT_EQ(call->Brush, QColor(Qt::white)) << c.label;  // white outside Screen mode
    }
    EXPECT_TRUE(s.canvas.FindText(QStringLiteral("Perc."))->Font.Bold);
}

TEST(ParentsBox, OneLinePerParentWithMarkersInTheirColours)
{
    test::ScopedLocale comma(test::CommaLocale());
    struct Case {
        int kind;
        ParentData father, mother;
        QString line0, line1;
    };
    const Case cases[] = {
        {HeightTo18, {}, {1970, 166, 0}, QStringLiteral("Matka: 166 cm"), {}},
        {WeightTo18,
         {1970, 0, 84.5f},
         {1972, 0, 61.0f},
         QStringLiteral("Otec: 84,5 kg"),
         QStringLiteral("Matka: 61 kg")},
        {Bmi, {1970, 180, 78.7f}, {1972, 166, 0}, QStringLiteral("Otec: 24,3 kg/m²"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Scene s;
        s.child.Parents = {c.father, c.mother};
        const ChartGeometry g = s.Draw(ChartMode::Print, c.kind);
        const int lines = c.line1.isEmpty() ? 1 : 2;
        // mx 60, my 40; "M" at 9 pt is 6 wide and 14 high.
        const auto* first = s.canvas.FindText(c.line0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->Points[0], QPoint(60 + 33, 40 + 35));
        if (lines == 2) {
            ASSERT_NE(s.canvas.FindText(c.line1), nullptr);
            EXPECT_EQ(s.canvas.FindText(c.line1)->Points[0], QPoint(93, 40 + 14 + 35));
        }
        const auto boxes = s.Filled(Op::Rectangle, QColor(Qt::white));
        ASSERT_EQ(boxes.size(), 1u);
        const int w = std::max(s.canvas.FindText(c.line0) ? int(c.line0.size()) * 63 / 10 : 0,
                               int(c.line1.size()) * 63 / 10);
        EXPECT_EQ(boxes[0]->Points, (std::vector<QPoint>{{78, 68}, {60 + 36 + w, 40 + (lines + 3) * 14}}));
        EXPECT_EQ(boxes[0]->Pen.Color, InactiveBorderColor());
        EXPECT_EQ(s.canvas.CallsOf(Op::Polygon).size(), 2u * lines);
    }

    // Only the mother's height: a red triangle pointing down in the legend and at the edge.
    Scene s;
    s.child.Parents[1].Height = 166;
    const ChartGeometry g = s.Draw(ChartMode::Screen, HeightTo18);
    const auto red = s.Filled(Op::Polygon, QColor(255, 0, 0));
    ASSERT_EQ(red.size(), 2u);
    EXPECT_EQ(red[0]->Points, (std::vector<QPoint>{{84, 82}, {90, 82}, {87, 86}}));
    const int y = ValueToY(g, 166);
    EXPECT_EQ(red[1]->Points, (std::vector<QPoint>{{570, y}, {564, y}, {567, y + 4}}));
    EXPECT_EQ(red[1]->Pen.Color, QColor(255, 0, 0));
}

TEST(ChildPoints, TallAdultsWidenAndRaiseTheAxes)
{
    struct Case {
        double height;
        double yMax;
    };
    for (const Case& c : {Case{205, 210}, Case{215, 220}}) {
        Scene s;
        s.measurements = {Measure(10, 140, 30), Measure(19.5, c.height, 80)};
        const ChartGeometry g = s.Draw(ChartMode::Screen, HeightTo18);
        EXPECT_DOUBLE_EQ(g.X.Max, 20);
        EXPECT_DOUBLE_EQ(g.Y.Max, c.yMax);
        EXPECT_EQ(s.Filled(Op::Rectangle, QColor(Qt::black)).size(), 2u);  // both points drawn
        ASSERT_EQ(s.hints.Size(), 2);
        EXPECT_TRUE(s.hints[1].Visible);
    }
    // Reference charts keep the nominal extent whatever the child.
    Scene s;
    s.measurements = {Measure(19.5, 215, 80)};
    const ChartGeometry g = s.Draw(ChartMode::Reference, HeightTo18);
    EXPECT_DOUBLE_EQ(g.X.Max, 18);
    EXPECT_DOUBLE_EQ(g.Y.Max, 210);
    EXPECT_NE(s.canvas.FindText(QStringLiteral("Poznámky:")), nullptr);
    EXPECT_TRUE(s.canvas.CallsOf(Op::Rectangle).empty());
}

TEST(ChildPoints, PointOutsideTheAxisGetsAnInvisibleEntryAndAClippedLine)
{
    Scene s;
    s.child.LifeEvents[0] = {test::DayAtAge(0.5), QStringLiteral("Nástup do jeslí")};
    s.measurements = {Measure(20.0 / 12, 84, 11), Measure(25.0 / 12, 88, 12)};
    const ChartGeometry g = s.Draw(ChartMode::Screen, LengthTo2, true);
    ASSERT_EQ(s.hints.Size(), 3);  // two points, one event
    EXPECT_TRUE(s.hints[0].Visible);
    EXPECT_FALSE(s.hints[1].Visible);
    EXPECT_EQ(s.Filled(Op::Rectangle, QColor(Qt::black)).size(), 1u);

    // The square of the visible point is its hint rectangle ("M" at 7 pt bold is 5 wide).
    const QPoint p = g.PlacedPoints[0];
    EXPECT_EQ(s.hints[0].Rect, (CanvasRect{p.x() - 2, p.y() - 1, p.x() + 2, p.y() + 3}));
    EXPECT_EQ(s.Filled(Op::Rectangle, QColor(Qt::black))[0]->Points,
              (std::vector<QPoint>{{p.x() - 2, p.y() - 1}, {p.x() + 2, p.y() + 3}}));

    std::vector<const RecordingCanvas::Call*> joins;
    for (const auto* line : s.canvas.CallsOf(Op::Line))
        if (line->Pen.Width == 4) joins.push_back(line);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0]->Points[0], p);
    EXPECT_EQ(joins[0]->Points[1].x(), g.AxesRect.Right);

    // The event: a downward triangle on the x axis, its bounding box as the hint rectangle.
    const TDescriptor& event = s.hints[2];
    EXPECT_TRUE(event.Visible);
    EXPECT_EQ(event.Texts[0], QStringLiteral("Nástup do jeslí"));
    EXPECT_TRUE(event.Texts[1].isEmpty());
    const auto triangles = s.Filled(Op::Polygon, QColor(Qt::black));
    ASSERT_EQ(triangles.size(), 1u);
    const QPoint tip = triangles[0]->Points[0];
    EXPECT_EQ(tip.y(), g.AxesRect.Bottom);
    // The font is still bold from "Perc.": "M" is 5 wide.
    EXPECT_EQ(event.Rect, (CanvasRect{tip.x() - 5, tip.y() - 7, tip.x() + 5, tip.y()}));
    EXPECT_EQ(triangles[0]->Points,
              (std::vector<QPoint>{tip, {tip.x() - 5, tip.y() - 7}, {tip.x() + 5, tip.y() - 7}}));
    EXPECT_EQ(s.hints.HitTest({tip.x(), tip.y() - 3}), 2);
}

TEST(ChildPoints, WeightForHeightHasNoLifeEvents)
{
    Scene s;
    s.child.LifeEvents[0] = {test::DayAtAge(6), QStringLiteral("Škola")};
    s.child.LifeEvents[3] = {test::DayAtAge(8), QStringLiteral("Stěhování")};
    s.measurements = {Measure(6, 118, 21), Measure(8, 128, 25), Measure(9, 0, 27)};
    s.Draw(ChartMode::Screen, WeightForHeightOver100);
    EXPECT_EQ(s.hints.Size(), 2);
    EXPECT_TRUE(s.canvas.CallsOf(Op::Polygon).empty());
    EXPECT_NE(s.canvas.FindText(QStringLiteral("do období dospívání")), nullptr);
    EXPECT_TRUE(s.hints[0].Texts[1].isEmpty());

    s.Draw(ChartMode::Screen, WeightTo18);
    EXPECT_EQ(s.hints.Size(), 3 + 2);
    EXPECT_EQ(s.hints[4].Texts[0], QStringLiteral("Stěhování"));
}

TEST(ReferenceRange, WeightForHeightOver100SaysWhereItsCurvesEnd)
{
    Scene s;
    for (ChartMode mode : {ChartMode::Screen, ChartMode::Reference}) {
        const ChartGeometry g = s.Draw(mode, WeightForHeightOver100);
        const auto* note = s.canvas.FindText(QStringLiteral("Křivky končí na 120 cm,"));
        ASSERT_NE(note, nullptr);
        EXPECT_NE(s.canvas.FindText(QStringLiteral("vyšší děti hodnoťte podle BMI.")), nullptr);
        EXPECT_GT(note->Points[0].x(), ValueToX(g, 120));  // beside the curves' end, in the plot
        EXPECT_LT(note->Points[0].x(), g.PlotRect.Right);
    }
    s.Draw(ChartMode::Screen, WeightForHeightTo100);
    EXPECT_EQ(s.canvas.FindText(QStringLiteral("Křivky končí na 120 cm,")), nullptr);
}

TEST(ReferenceRange, LengthAndWeightToTwoYearsDrawWhosDailyCurves)
{
    const auto staged = test::StagedNorms();
    if (!staged || !staged->who.Loaded) GTEST_SKIP() << "no staged norms";
    for (int kind : {LengthTo2, WeightTo2}) {
        Scene daily;
        daily.norms = *staged;
        daily.Draw(ChartMode::Reference, kind);
        Scene plain;
        plain.norms = *staged;
        plain.norms.who = WhoDailyNorms{};
        plain.Draw(ChartMode::Reference, kind);
        // Seven curves of a segment every 3 days against the 0.1-year grid.
        EXPECT_GT(daily.canvas.CallsOf(Op::Line).size(), plain.canvas.CallsOf(Op::Line).size() + 7 * 200)
            << kind;
    }
}

TEST(ChildPoints, PrintAndReferenceLeaveTheHintListAlone)
{
    Scene s;
    s.measurements = {Measure(5, 110, 19)};
    s.Draw(ChartMode::Screen, HeightTo18);
    ASSERT_EQ(s.hints.Size(), 1);
    const std::uint64_t generation = s.hints.Generation();
    for (ChartMode mode : {ChartMode::Print, ChartMode::Reference}) {
        s.Draw(mode, WeightTo18);
        EXPECT_EQ(s.hints.Size(), 1);
        EXPECT_EQ(s.hints.Generation(), generation);
    }
    RecordingCanvas canvas;
    ClearChart(canvas, 600, 480, kFace, &s.hints);
    EXPECT_TRUE(s.hints.Empty());
    EXPECT_NE(s.hints.Generation(), generation);
}

TEST(ChartWithoutGraph, DrawsAxesAndTitleButNoCurves)
{
    Scene s;
    s.norms.availability = {0xFF, 0x00};
    s.child = test::Child(1);
    s.measurements = {Measure(5, 110, 19)};
    const ChartGeometry g = s.Draw(ChartMode::Screen, HeightTo18);
    EXPECT_NE(s.canvas.FindText(QStringLiteral("Tělesná výška, dívky")), nullptr);
    EXPECT_NE(s.canvas.FindText(QStringLiteral("Výška [cm]")), nullptr);
    EXPECT_EQ(s.canvas.FindText(QStringLiteral("Perc.")), nullptr);
    for (const auto* line : s.canvas.CallsOf(Op::Line)) EXPECT_NE(line->Pen.Color, QColor(255, 0, 0));
    ASSERT_EQ(s.hints.Size(), 1);
    EXPECT_TRUE(s.hints[0].Visible);
    EXPECT_EQ(s.hints[0].Texts[1], QStringLiteral("Přepočet na VV\n\rnelze stanovit"));
    EXPECT_FALSE(s.hints[0].Texts[0].contains(QStringLiteral("Perc")));
    EXPECT_GT(g.X.Intervals, 0);
}

TEST(MakeChartInput, TheSelectedChildOrNoneWithTheSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ChildDatabase database(dir.path());
    PersonRecord child = test::Child(1);
    child.Id = MakePersonId(QStringLiteral("Nováková Eva"));
    database.WritePersonRecord(child, -1);
    MeasurementEntry measured = Measure(1, 75, 9);
    measured.Record.Id = child.Id;
    database.WriteMeasurementRecord(measured.Record, -1);
    const NormTables norms = test::LinearNorms();
    const BreastfedTables breastfed{};

    // No child selected: the reference charts' input.
    const ChartInput reference = MakeChartInput(norms, breastfed, database, {true, true, false}, true);
    EXPECT_EQ(reference.norms, &norms);
    EXPECT_EQ(reference.breastfed, &breastfed);
    EXPECT_EQ(reference.child, nullptr);
    EXPECT_EQ(reference.measurements, nullptr);
    EXPECT_TRUE(reference.joinPoints && reference.breastfedCurves && reference.isPrinter);
    EXPECT_FALSE(reference.correctAge);
    EXPECT_FALSE(reference.buttonFace.isValid());

    database.SelectChildAt(0);
    const ChartInput screen = MakeChartInput(norms, breastfed, database, ChartSettings{}, false, kFace);
    EXPECT_EQ(screen.child, &database.SelectedChild());
    ASSERT_EQ(screen.measurements, &database.Measurements());
    EXPECT_EQ(screen.measurements->size(), 1u);
    EXPECT_FALSE(screen.joinPoints || screen.breastfedCurves || screen.isPrinter);
    EXPECT_TRUE(screen.correctAge);
    EXPECT_EQ(screen.buttonFace, kFace);
}

}  // namespace
}  // namespace tavlin
