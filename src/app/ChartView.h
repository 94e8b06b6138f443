// The chart area of the main window: the chart settings ("Spojnice bodů", "Růst kojených", the
// corrected age), which the check boxes and the menu entry show; the group of chart buttons;
// drawing the chart that is down; and the hover hints over its points.
#pragma once

#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "charts/ChartRenderer.h"
#include "charts/Hints.h"

class QAction;
class QCheckBox;
class QLabel;
class QObject;
class QPainter;
class QPushButton;
class QToolButton;
class QWidget;

namespace tavlin {

class TPaintBox;
class Workspace;
struct ChartCommandState;

inline constexpr int kChartButtonCount = 12;

// The widgets the chart view draws on and shows its state in.
struct ChartControls {
    TPaintBox* paintBox = nullptr;
    std::array<QToolButton*, kChartButtonCount> buttons{};  // by chart kind
    QPushButton* print = nullptr;                           // "Tisk grafu"
    QPushButton* info = nullptr;                            // "Info - kojené", shown with the curves
    QCheckBox* lines = nullptr;                             // "Spojnice bodů"
    QCheckBox* infants = nullptr;                           // "Růst kojených"
    QAction* correctedAge = nullptr;                        // "Korigovaný věk předčasně narozených"
    QToolButton* increments = nullptr;  // "Přírůstky": the increment chart in place of the chart down
};

class ChartView {
public:
    // `window` gives the colours and the cursor and holds the hint windows.
    ChartView(const Workspace& work, const ChartControls& controls, QWidget* window);
    ~ChartView();
    ChartView(const ChartView&) = delete;
    ChartView& operator=(const ChartView&) = delete;

    // The settings every chart, table, export and form follows.
    const ChartSettings& Settings() const { return settings_; }
    bool CorrectAge() const { return settings_.correctAge; }
    // Takes the settings and shows them in the check boxes and the menu entry.
    void SetSettings(const ChartSettings& settings);
    // The user turned a check box or the menu entry over.
    void LinesClick();
    void InfantsClick();
    void CorrectedAgeClick();

    // The chart button that is down, or -1.
    int DownChartButton() const;
    // The quantity whose increment chart is shown in place of the chart that is down, or -1.
    int ShownIncrementMeasure() const;
    void IncrementsClick();
    // A chart button went down or up (the group keeps at most one down).
    void ChartButtonClick(QToolButton* button);
    // Every button up, the chart gone, nothing to print.
    void ReleaseAll();
    // Puts the button of chart `kind` down and draws that chart (its button must be enabled).
    void Show(int kind);
    // Enables the buttons by the workspace's command state; the button that was down goes up when
    // its chart lost its last point.
    void ShowCommandState(const ChartCommandState& state, int downButton);
    void Clear();
    // The chart is drawn again at the next paint.
    void Update();
    // After the start-up load an empty database is named in the empty area.
    void SetStartupLoaded(bool loaded) { startupLoaded_ = loaded; }
    // The line the empty chart area shows while there is no child at all, or while the selected
    // child has no measurement: the next step ("" otherwise).
    QString EmptyChartHint() const;

    void Paint(QPainter& painter);
    void MouseMove(const QPoint& pos);
    // The hover targets of the chart on screen, the hint shown (-1: none) and its two windows
    // ([0] main, [1] height age; null while hidden).
    const HintList& Hints() const { return hintList_; }
    int ShownHint() const { return shownHint_; }
    const std::array<QLabel*, 2>& HintWindows() const { return hintWindows_; }
    void HideHints();
    // Hides the hints when the application is deactivated or the pointer leaves the chart.
    void InstallHintHiding();

private:
    void ReleaseChartButton(int kind);
    // "Přírůstky" is offered while a chart with an increment chart is down.
    void ShowIncrementsButton();
    void ShowHint(int index);

    const Workspace& workspace_;
    ChartControls ui_;
    QWidget* window_;
    ChartSettings settings_;
    bool startupLoaded_ = false;

    HintList hintList_;
    std::array<QLabel*, 2> hintWindows_{};
    int shownHint_ = -1;
    std::uint64_t shownHintGeneration_ = 0;
    // Watches the paint box; goes with the view, before the window's widgets.
    std::unique_ptr<QObject> hintLeaveFilter_;
};

}  // namespace tavlin
