// The chart area of the main window: the chart-button group and the command state that follows
// the selected child's measurements, the hover hints over the chart, and the chart picture drawn
// from the command line.
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QRandomGenerator>
#include <QTest>
#include <cmath>

#include "AppTestSupport.h"
#include "base/TextConvert.h"
#include "charts/ChartCatalogue.h"
#include "charts/ChartRenderer.h"
#include "support/RecordingCanvas.h"

using namespace tavlin;
using namespace tavlin::apptest;

namespace {

constexpr double kBirth = 42073;  // 10.3.2015

struct Sample {
    double ageYears;
    float height, weight, head, hip;
};

double DayAt(double ageYears)
{
    return kBirth + std::round(ageYears * 365.25);
}

MeasurementRecord MakeMeasurement(const PersonId& id, const Sample& s)
{
    MeasurementRecord m;
    m.Id = id;
    m.Date = DayAt(s.ageYears);
    m.SetValue(MeasureHeight, s.height);
    m.SetValue(MeasureWeight, s.weight);
    m.SetValue(MeasureHead, s.head);
    m.SetValue(MeasureHip, s.hip);
    return m;
}

// Writes one child (a boy unless told) with its measurements; returns its person-file position.
int WriteChild(const QString& folder, const QList<Sample>& samples, std::uint8_t sex = 0,
               const QList<QPair<double, QString>>& events = {})
{
    ChildDatabase db(folder);
    const int position = db.LoadPersonList();
    PersonRecord child;
    child.Surname = QStringLiteral("Dvořák");
    child.FirstName = QStringLiteral("Šimon");
    child.Sex = sex;
    child.BirthDate = kBirth;
    child.Id = MakePersonId(QStringLiteral("Dvořák Šimon %1").arg(position));
    for (int i = 0; i < events.size(); ++i) child.LifeEvents[i] = {DayAt(events[i].first), events[i].second};
    child.MeasurementCount = std::uint16_t(samples.size());
    db.WritePersonRecord(child, -1);
    for (const Sample& s : samples) db.WriteMeasurementRecord(MakeMeasurement(child.Id, s), -1);
    return position;
}

// What the child list does when a child is chosen.
void SelectChild(TTavlin_Main& window, int position)
{
    window.Work().Reload();
    window.Work().SelectChild(position);
    window.UpdateChartCommands();
}

// Rewrites the child's measurements as if some were deleted, then refreshes as the commands do.
void KeepOnlyMeasurements(TTavlin_Main& window, const QList<int>& keep)
{
    std::vector<int> drop;
    for (int i = 0; i < static_cast<int>(window.Work().Measurements().size()); ++i)
        if (!keep.contains(i)) drop.push_back(i);
    window.Work().DeleteMeasurements(drop);
    window.UpdateChartCommands();
}

QString EnabledButtons(const TTavlin_Main& window)
{
    QStringList names;
    for (QToolButton* button : window.SB())
        if (button->isEnabled()) names << button->objectName();
    return names.join(QLatin1Char(' '));
}

QPoint Centre(const TDescriptor& entry)
{
    return {(entry.Rect.Left + entry.Rect.Right) / 2, (entry.Rect.Top + entry.Rect.Bottom) / 2};
}

QString Tavlin()
{
    return StageFile(QStringLiteral("tavlin"));
}

}  // namespace

Q_DECLARE_METATYPE(Sample)

class TestChartWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ApplyTestLocale(); }
    void init();
    void cleanup()
    {
        w.reset();
        CheckExpectedBoxesCame();
    }

    void chartButtonsFormOneGroup_data();
    void chartButtonsFormOneGroup();
    void commandStateFollowsTheMeasurements_data();
    void commandStateFollowsTheMeasurements();
    void losingTheLastFittingMeasurementReleasesTheChart();
    void infoButtonFollowsBreastfedCheckBox();
    void incrementChartFromTheInfantCharts();
    void breastfedOverlayHasALegend();

    void hintOfAPointShowsBothWindows();
    void noHintOutsideThePlot();
    void lifeEventShowsOneWindow();
    void hintHides_data();
    void hintHides();

    void pngMatchesTheWindowsChart();
    void pngOptions_data();
    void pngOptions();
    void pngErrorsLeaveNoFile_data();
    void pngErrorsLeaveNoFile();

private:
    WindowUnderTest& StartWindow();
    void Press(int kind);

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<WindowUnderTest> w;
};

void TestChartWindow::init()
{
    FailOnUnexpectedBoxes();
    folder = dir.filePath(QStringLiteral("f%1").arg(QRandomGenerator::global()->generate()));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(CopyStagedNorms(folder));
    // A normal-size window keeps the designed chart area.
    WriteSettings(folder, "[Window sizes]\r\nNormal size=1\r\nWidth=690\r\nHeight=580\r\n");
}

WindowUnderTest& TestChartWindow::StartWindow()
{
    w = std::make_unique<WindowUnderTest>(folder);
    if (!w->Start()) qFatal("start-up did not finish");
    if (!QTest::qWaitForWindowExposed(w->window.get(), kPatienceMs)) qFatal("window not exposed");
    // The pointer starts in a corner of the chart area, away from every point.
    QTest::mouseMove(w->window->PaintBox1(), QPoint(1, 1));
    return *w;
}

void TestChartWindow::Press(int kind)
{
    QTest::mouseClick(w->window->SB()[kind], Qt::LeftButton);
}

void TestChartWindow::chartButtonsFormOneGroup_data()
{
    QTest::addColumn<bool>("printer");
    QTest::newRow("printer") << true;
    QTest::newRow("no printer") << false;
}

void TestChartWindow::chartButtonsFormOneGroup()
{
    QFETCH(bool, printer);
    const int child = WriteChild(folder, {{0.5, 67.0f, 7.8f, 43.0f, 0}, {3.0, 96.0f, 14.5f, 49.5f, 0}});
    TTavlin_Main& window = *StartWindow().window;
    window.Work().SetPrinterAvailable(printer);
    SelectChild(window, child);

    Press(HeightTo18);
    QVERIFY(window.SB()[HeightTo18]->isChecked());
    QCOMPARE(window.BitBtn1()->isEnabled(), printer);
    QCOMPARE(window.Chart().Hints().Size(), 2);

    Press(WeightTo18);
    QCOMPARE(window.Chart().DownChartButton(), int(WeightTo18));
    QVERIFY(!window.SB()[HeightTo18]->isChecked());
    QCOMPARE(window.BitBtn1()->isEnabled(), printer);

    // Pressing the button that is down releases it and clears the chart.
    Press(WeightTo18);
    QCOMPARE(window.Chart().DownChartButton(), -1);
    QVERIFY(window.Chart().Hints().Empty());
    QVERIFY(!window.BitBtn1()->isEnabled());
    const QColor face = window.palette().color(QPalette::Button);
    QVERIFY(WaitUntil([&] {
        const QImage cleared = window.PaintBox1()->grab().toImage();
        return cleared.pixelColor(cleared.width() / 2, cleared.height() / 2) == face;
    }));
    const QImage shown = window.PaintBox1()->grab().toImage();
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), face);
    QCOMPARE(shown.pixelColor(5, 5), face);
}

void TestChartWindow::commandStateFollowsTheMeasurements_data()
{
    QTest::addColumn<QList<Sample>>("samples");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<bool>("anyChart");

    QTest::newRow("only hip circumferences")
        << QList<Sample>{{6.0, 0, 0, 0, 55.0f}, {7.0, 0, 0, 0, 57.0f}} << "SB11" << true;
    QTest::newRow("height and weight of an infant")
        << QList<Sample>{{1.5, 82.0f, 11.0f, 0, 0}} << "SB1 SB3 SB4 SB5" << true;
    QTest::newRow("height just under 2 years") << QList<Sample>{{1.99, 86.0f, 0, 0, 0}} << "SB1" << true;
    QTest::newRow("weight without height")
        << QList<Sample>{{1.5, 0, 11.0f, 0, 0}, {4.0, 0, 16.0f, 0, 0}} << "SB2 SB3" << true;
    QTest::newRow("height and weight of a schoolboy")
        << QList<Sample>{{8.0, 128.0f, 26.0f, 52.0f, 0}} << "SB0 SB2 SB4 SB6 SB8" << true;
    QTest::newRow("no measurement") << QList<Sample>{} << "" << false;
}

void TestChartWindow::commandStateFollowsTheMeasurements()
{
    QFETCH(QList<Sample>, samples);
    QFETCH(QString, buttons);
    QFETCH(bool, anyChart);
    const int child = WriteChild(folder, samples);
    TTavlin_Main& window = *StartWindow().window;
    window.Work().SetPrinterAvailable(true);
    SelectChild(window, child);

    QCOMPARE(EnabledButtons(window), buttons);
    for (int n = 1; n <= kChartKindCount; ++n)
        QCOMPARE(w->Action(qPrintable(QStringLiteral("ChG%1").arg(n)))->isEnabled(),
                 window.SB()[n - 1]->isEnabled());
    QCOMPARE(w->Action("ChG0")->isEnabled(), anyChart);
    QCOMPARE(w->Action("TotalDocumentation")->isEnabled(), anyChart);
    QCOMPARE(w->Action("DataTable")->isEnabled(), anyChart);
    QVERIFY(window.SpeedButton5()->isEnabled());
    QCOMPARE(w->Action("EditMeasurement")->isEnabled(), !samples.isEmpty());

    // Without a printer nothing of the child can be printed.
    window.Work().SetPrinterAvailable(false);
    window.UpdateChartCommands();
    QVERIFY(!w->Action("TotalDocumentation")->isEnabled());
    QVERIFY(!w->Action("DataTable")->isEnabled());
}

void TestChartWindow::losingTheLastFittingMeasurementReleasesTheChart()
{
    const int child =
        WriteChild(folder, {{5.0, 110.0f, 0, 0, 0}, {6.0, 0, 0, 0, 58.0f}, {7.0, 0, 0, 0, 60.0f}});
    TTavlin_Main& window = *StartWindow().window;
    window.Work().SetPrinterAvailable(true);
    SelectChild(window, child);
    Press(Hip);
    QCOMPARE(window.Chart().Hints().Size(), 2);

    // One hip circumference left: the chart stays and shows one point.
    KeepOnlyMeasurements(window, {0, 1});
    QCOMPARE(window.Chart().DownChartButton(), int(Hip));
    QVERIFY(QTest::qWaitFor([&] { return window.Chart().Hints().Size() == 1; }, kPatienceMs));

    // None left: the button is released and disabled, and the chart with its hover targets goes.
    KeepOnlyMeasurements(window, {0});
    QCOMPARE(window.Chart().DownChartButton(), -1);
    QVERIFY(!window.SB()[Hip]->isEnabled());
    QVERIFY(!window.BitBtn1()->isEnabled());
    QVERIFY(window.Chart().Hints().Empty());
    QCOMPARE(EnabledButtons(window), QStringLiteral("SB0"));

    KeepOnlyMeasurements(window, {});
    QCOMPARE(EnabledButtons(window), QString());
    QVERIFY(!w->Action("ChG0")->isEnabled());
}

void TestChartWindow::infoButtonFollowsBreastfedCheckBox()
{
    const int child = WriteChild(folder, {{0.5, 67.0f, 7.8f, 43.0f, 0}});
    TTavlin_Main& window = *StartWindow().window;
    SelectChild(window, child);
    Press(WeightTo2);
    for (const bool ticked : {true, false}) {
        QTest::mouseClick(window.CheckBox2(), Qt::LeftButton);
        QCOMPARE(window.CheckBox2()->isChecked(), ticked);
        QCOMPARE(window.InfoButton()->isVisible(), ticked);
        QCOMPARE(window.Chart().DownChartButton(), int(WeightTo2));
    }
}

// "Přírůstky", in the corner above the chart buttons, is offered on the length, weight and head charts of
// infants only; it shows the increment chart in place of the chart that is down, and goes off with another
// chart.
void TestChartWindow::incrementChartFromTheInfantCharts()
{
    QVERIFY(QFile::copy(StageFile(QStringLiteral("normy-prirustky.bin")),
                        QDir(folder).filePath(QStringLiteral("normy-prirustky.bin"))));
    // Two months: 1-month weight gains of about the median, then 45 days (no interval).
    const int child = WriteChild(folder, {{61 / 365.25, 58.0f, 5.0f, 39.0f, 0},
                                          {91 / 365.25, 61.0f, 5.8f, 40.5f, 0},
                                          {136 / 365.25, 63.5f, 6.6f, 41.5f, 0}});
    TTavlin_Main& window = *StartWindow().window;
    SelectChild(window, child);
    QToolButton* increments = window.IncrementsButton();
    for (int kind = 0; kind < kChartKindCount; ++kind) {
        if (!window.SB()[kind]->isEnabled()) continue;
        Press(kind);
        QCOMPARE(increments->isVisible(), kind == LengthTo2 || kind == WeightTo2 || kind == HeadTo3);
    }
    // The buttons' column is where it was.
    QCOMPARE(window.SB()[0]->geometry().topLeft(), QPoint(575, 72));

    Press(WeightTo2);
    QCOMPARE(window.Chart().Hints().Size(), 3);
    const QString scored = window.Chart().Hints()[1].Texts[0];
    QVERIFY2(scored.contains(QStringLiteral("\n\rPřírůstek: +800 g za 30 dní, percentil ")) &&
                 scored.endsWith(QStringLiteral(" (WHO, 1 měsíc)")),
             qPrintable(scored));
    QTest::mouseClick(increments, Qt::LeftButton);
    QCOMPARE(window.Chart().Hints().Size(), 2);  // the two gains, no longer the three points
    const TDescriptor& gain = window.Chart().Hints()[1];
    QVERIFY(gain.Visible);
    QTest::mouseMove(window.PaintBox1(), Centre(gain));
    QVERIFY(window.Chart().HintWindows()[0]);
    QVERIFY2(
        window.Chart().HintWindows()[0]->text().startsWith(QStringLiteral("Přírůstek: +800 g za 45 dní\n")),
        qPrintable(window.Chart().HintWindows()[0]->text()));
    QVERIFY(window.Chart().HintWindows()[0]->text().endsWith(QStringLiteral("neodpovídá intervalu WHO")));
    QTest::mouseMove(window.PaintBox1(), QPoint(1, 1));

    Press(Bmi);
    QVERIFY(!increments->isVisible() && !increments->isChecked());
    Press(WeightTo2);
    QCOMPARE(window.Chart().Hints().Size(), 3);
}

// The green curves need a legend; on these references they lie on the main curves, and the
// legend says so (otherwise the overlay seems to show nothing).
void TestChartWindow::breastfedOverlayHasALegend()
{
    for (const char* table : {"weight for age 1.tvk", "weight for height 1.tvk", "weight for age 2.tvk",
                              "weight for height 2.tvk"})
        QVERIFY(QFile::copy(StageFile(QString::fromUtf8(table)),
                            QDir(folder).filePath(QString::fromUtf8(table))));
    const int child = WriteChild(folder, {{0.5, 67.0f, 7.8f, 43.0f, 0}});
    TTavlin_Main& window = *StartWindow().window;
    SelectChild(window, child);
    QVERIFY(!window.Work().Breastfed()[0][0].empty());
    const QString legend = QStringLiteral("Kojené děti: 3., 50. a 97. percentil");
    const QString same = QStringLiteral("(shodné s hlavními křivkami)");
    for (int kind : {int(WeightTo2), int(WeightForHeightTo100), int(HeightTo18)})
        for (bool overlay : {true, false}) {
            ChartInput input;
            input.norms = &window.Work().Norms();
            input.breastfed = &window.Work().Breastfed();
            input.child = &window.Work().SelectedChild();
            input.measurements = &window.Work().Measurements();
            input.breastfedCurves = overlay;
            RecordingCanvas canvas;
            DrawChart(canvas, input, {0, 0, 566, 488}, 0, ChartMode::Screen, kind, nullptr);
            const bool expected = overlay && kind != HeightTo18;
            QCOMPARE(canvas.FindText(legend) != nullptr, expected);
            // Weight for age: both are the same WHO 2006 curves. Weight for length parts from the
            // main weight for height above 87 cm, where the reference measures standing height.
            QCOMPARE(canvas.FindText(same) != nullptr, expected && kind == WeightTo2);
        }
}

void TestChartWindow::hintOfAPointShowsBothWindows()
{
    const int child = WriteChild(folder, {{1.25, 78.0f, 10.2f, 46.5f, 0}, {1.75, 84.0f, 11.4f, 47.5f, 0}});
    TTavlin_Main& window = *StartWindow().window;
    SelectChild(window, child);
    Press(LengthTo2);
    QCOMPARE(window.Chart().Hints().Size(), 2);
    const TDescriptor& entry = window.Chart().Hints()[0];
    QVERIFY(entry.Visible);

    QTest::mouseMove(window.PaintBox1(), Centre(entry));
    QCOMPARE(window.Chart().ShownHint(), 0);
    QLabel* main = window.Chart().HintWindows()[0];
    QLabel* heightAge = window.Chart().HintWindows()[1];
    QVERIFY(main && heightAge);
    QVERIFY(main->isVisible() && heightAge->isVisible());

    // Months with one decimal and "M" on the month charts, lines broken where "\n\r" stood.
    const QString sep = QLocale().decimalPoint();
    QVERIFY2(main->text().startsWith(QStringLiteral("Věk: 15") + sep + QStringLiteral("0 M\nDélka: 78") +
                                     sep + QStringLiteral("0")),
             qPrintable(main->text()));
    QVERIFY(main->text().contains(QStringLiteral("\nPerc: ")));
    QVERIFY(!main->text().contains(QLatin1Char('\r')));
    QVERIFY2(heightAge->text().startsWith(QStringLiteral("Výšk.věk: ")), qPrintable(heightAge->text()));
    QCOMPARE(heightAge->palette().color(QPalette::Window), QColor(0, 255, 127));

    // The green window sits on the point's top-right corner, the main one right above it, both as wide.
    const QPoint anchor = window.PaintBox1()->mapToGlobal(QPoint(entry.Rect.Right, entry.Rect.Top));
    QCOMPARE(heightAge->geometry().left(), anchor.x());
    QCOMPARE(heightAge->geometry().bottom() + 1, anchor.y());
    QCOMPARE(main->geometry().bottom() + 1, heightAge->geometry().top());
    QCOMPARE(main->width(), heightAge->width());
    QVERIFY(main->width() <= 250);
    QVERIFY(QApplication::activeWindow() != main && QApplication::activeWindow() != heightAge);
    QCOMPARE(window.PaintBox1()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(window.cursor().shape(), Qt::PointingHandCursor);

    // Moving within the point keeps the hint; leaving it hides both windows.
    QTest::mouseMove(window.PaintBox1(), QPoint(entry.Rect.Left, entry.Rect.Top));
    QCOMPARE(window.Chart().ShownHint(), 0);
    QTest::mouseMove(window.PaintBox1(), QPoint(entry.Rect.Left - 1, entry.Rect.Top));
    QCOMPARE(window.Chart().ShownHint(), -1);
    QVERIFY(!window.Chart().HintWindows()[0] && !window.Chart().HintWindows()[1]);
    QCOMPARE(window.PaintBox1()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void TestChartWindow::noHintOutsideThePlot()
{
    // 25 months lies beyond the axis of "Délka do 2 let" but still on the paint box.
    const int child = WriteChild(folder, {{1.25, 78.0f, 10.2f, 0, 0}, {25.0 / 12.0, 88.0f, 12.6f, 0, 0}});
    TTavlin_Main& window = *StartWindow().window;
    SelectChild(window, child);
    Press(LengthTo2);
    QCOMPARE(window.Chart().Hints().Size(), 2);
    const TDescriptor& outside = window.Chart().Hints()[1];
    QVERIFY(!outside.Visible);
    QVERIFY(window.PaintBox1()->rect().contains(Centre(outside)));

    QTest::mouseMove(window.PaintBox1(), Centre(outside));
    QCOMPARE(window.Chart().ShownHint(), -1);
    QVERIFY(!window.Chart().HintWindows()[0]);
}

void TestChartWindow::lifeEventShowsOneWindow()
{
    // 50 characters: wider than a hint may be, so the text wraps.
    const QString text = QStringLiteral("Nástup do jeslí <po nemoci>, stěhování k babičce");
    const int child =
        WriteChild(folder, {{0.5, 67.0f, 7.8f, 43.0f, 0}, {1.5, 82.0f, 11.0f, 47.0f, 0}}, 1, {{1.0, text}});
    TTavlin_Main& window = *StartWindow().window;
    SelectChild(window, child);
    Press(LengthTo2);
    QCOMPARE(window.Chart().Hints().Size(), 3);
    const TDescriptor& event = window.Chart().Hints()[2];
    QVERIFY(event.Visible);

    QTest::mouseMove(window.PaintBox1(), Centre(event));
    QCOMPARE(window.Chart().ShownHint(), 2);
    QVERIFY(window.Chart().HintWindows()[0]);
    QCOMPARE(window.Chart().HintWindows()[0]->text(), text);
    QVERIFY(window.Chart().HintWindows()[0]->width() <= 250);
    const QLabel* hint = window.Chart().HintWindows()[0];
    QVERIFY(hint->height() > 2 * hint->fontMetrics().lineSpacing());
    QVERIFY(!window.Chart().HintWindows()[1]);
    const QPoint anchor = window.PaintBox1()->mapToGlobal(QPoint(event.Rect.Right, event.Rect.Top));
    QCOMPARE(window.Chart().HintWindows()[0]->geometry().bottom() + 1, anchor.y());
}

void TestChartWindow::hintHides_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("application deactivated") << "deactivate";
    QTest::newRow("pointer leaves the chart") << "leave";
    QTest::newRow("chart redrawn by Spojnice bodů") << "lines";
    QTest::newRow("chart released") << "release";
    QTest::newRow("point deleted under the pointer") << "delete";
}

void TestChartWindow::hintHides()
{
    QFETCH(QString, how);
    const int child = WriteChild(folder, {{0.5, 67.0f, 7.8f, 43.0f, 0}, {1.5, 82.0f, 11.0f, 47.0f, 0}});
    TTavlin_Main& window = *StartWindow().window;
    SelectChild(window, child);
    Press(LengthTo2);
    const QPoint at = Centre(window.Chart().Hints()[1]);
    QTest::mouseMove(window.PaintBox1(), at);
    QCOMPARE(window.Chart().ShownHint(), 1);

    if (how == QLatin1String("deactivate")) {
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    } else if (how == QLatin1String("leave")) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(window.PaintBox1(), &leave);
    } else if (how == QLatin1String("lines")) {
        window.CheckBox1()->click();
        (void)QTest::qWaitFor([&] { return window.Chart().ShownHint() < 0; }, kPatienceMs);
    } else if (how == QLatin1String("release")) {
        window.SB()[LengthTo2]->click();
    } else {
        KeepOnlyMeasurements(window, {0});
        (void)QTest::qWaitFor([&] { return window.Chart().ShownHint() < 0; }, kPatienceMs);
    }
    QCOMPARE(window.Chart().ShownHint(), -1);
    QVERIFY(!window.Chart().HintWindows()[0] && !window.Chart().HintWindows()[1]);
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);

    // A hint comes back for whatever is under the pointer now.
    if (how == QLatin1String("deactivate") || how == QLatin1String("leave")) {
        QTest::mouseMove(window.PaintBox1(), at + QPoint(1, 0));
        QCOMPARE(window.Chart().ShownHint(), 1);
    }
}

void TestChartWindow::pngMatchesTheWindowsChart()
{
    WriteSettings(folder,
                  "[Basic]\r\nLines=1\r\n[Window sizes]\r\nNormal size=1\r\nWidth=690\r\nHeight=580\r\n");
    WriteChild(folder, {{0.5, 68.0f, 7.9f, 43.0f, 0}});
    {
        // A brother of another name: two children of one name and birth date would be named at start.
        ChildDatabase db(folder);
        db.LoadPersonList();
        PersonRecord brother = db.ReadPersonRecord(0);
        brother.FirstName = QStringLiteral("Jan");
        db.WritePersonRecord(brother, 0);
    }
    const int child = WriteChild(
        folder, {{0.5, 67.0f, 7.8f, 43.0f, 0}, {1.0, 75.0f, 9.6f, 46.0f, 0}, {1.5, 82.0f, 11.0f, 47.0f, 0}},
        1, {{1.2, QStringLiteral("Nemoc")}});
    TTavlin_Main& window = *StartWindow().window;
    SelectChild(window, child);
    Press(WeightTo2);
    QVERIFY(window.CheckBox1()->isChecked());
    const QImage shown = window.PaintBox1()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QString out = QDir(folder).filePath(QStringLiteral("graf.png"));
    QProcess tavlin;
    tavlin.start(Tavlin(), {"--dir", folder, "--select", QString::number(child), "--chart", "3", "--png", out,
                            "--size", QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())});
    QVERIFY(tavlin.waitForFinished(120000));
    QVERIFY2(tavlin.exitCode() == 0, tavlin.readAllStandardError().constData());
    const QImage written = QImage(out).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(written.size(), shown.size());
    QVERIFY(written == shown);
}

void TestChartWindow::pngOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QSize>("size");
    QTest::newRow("child, default size") << QStringList{"--select", "0", "--chart", "1"} << QSize(566, 488);
    QTest::newRow("child, chart by name, size")
        << QStringList{"--select", "0", "--chart", "weightto18", "--size", "800x600"} << QSize(800, 600);
    QTest::newRow("reference chart for girls")
        << QStringList{"--reference", "1", "--chart", "HeightTo18"} << QSize(566, 488);
}

void TestChartWindow::pngOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QSize, size);
    WriteChild(folder, {{0.5, 67.0f, 7.8f, 43.0f, 0}, {3.0, 96.0f, 14.5f, 49.5f, 0}});
    const QString out = QDir(folder).filePath(QStringLiteral("graf.png"));
    QProcess tavlin;
    tavlin.start(Tavlin(), QStringList{"--dir", folder, "--png", out} + arguments);
    QVERIFY(tavlin.waitForFinished(120000));
    QVERIFY2(tavlin.exitCode() == 0, tavlin.readAllStandardError().constData());
    const QImage image(out);
    QCOMPARE(image.size(), size);
    // Not a blank picture: the curves are there.
    QVERIFY(image.pixelColor(size.width() / 2, size.height() / 2) != image.pixelColor(1, 1) ||
            image.convertToFormat(QImage::Format_Indexed8).colorCount() > 3);
}

void TestChartWindow::pngErrorsLeaveNoFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("position beyond the file") << QStringList{"--select", "1", "--chart", "0"} << "";
    QTest::newRow("negative position") << QStringList{"--select", "-1", "--chart", "0"} << "pozice";
    QTest::newRow("chart kind 12") << QStringList{"--select", "0", "--chart", "12"} << "druh grafu";
    QTest::newRow("unknown chart name") << QStringList{"--select", "0", "--chart", "Vyska"} << "druh grafu";
    QTest::newRow("child and reference")
        << QStringList{"--select", "0", "--reference", "0", "--chart", "0"} << "--reference";
    QTest::newRow("bad size") << QStringList{"--select", "0", "--chart", "0", "--size", "566"} << "velikost";
    QTest::newRow("no norm file") << QStringList{"--select", "0", "--chart", "0", "nonorms"} << "normy.bin";
    QTest::newRow("unwritable output") << QStringList{"--select", "0", "--chart", "0", "unwritable"} << "";
}

void TestChartWindow::pngErrorsLeaveNoFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    WriteChild(folder, {{0.5, 67.0f, 7.8f, 43.0f, 0}});
    QString out = QDir(folder).filePath(QStringLiteral("graf.png"));
    if (arguments.removeAll(QStringLiteral("nonorms")))
        QVERIFY(QFile::remove(QDir(folder).filePath("normy.bin")));
    if (arguments.removeAll(QStringLiteral("unwritable")))
        out = QDir(folder).filePath(QStringLiteral("chybí/graf.png"));

    QProcess tavlin;
    tavlin.start(Tavlin(), QStringList{"--dir", folder, "--png", out} + arguments);
    QVERIFY(tavlin.waitForFinished(120000));
    const QString error = QString::fromUtf8(tavlin.readAllStandardError());
    QCOMPARE(tavlin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tavlin.exitCode(), 1);
    QVERIFY2(error.contains(message) && !error.trimmed().isEmpty(), qPrintable(error));
    QVERIFY(!QFile::exists(out));
    QCOMPARE(QDir(folder).entryList({"*.png"}, QDir::Files), QStringList());
}

QTEST_MAIN(TestChartWindow)
#include "TestChartWindow.moc"
