// The chart area of the main window: command state of the chart buttons and menus, drawing the
// chart that is down, and the hover hints.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QToolTip>

#include "app/MainWindow.h"
#include "charts/Canvas.h"
#include "charts/ChartCatalogue.h"
#include "charts/ChartRenderer.h"
#include "norms/TextConvert.h"

namespace tavlin {

namespace {

constexpr int kMaxHintWidth = 250;
const QColor kHeightAgeHintColor(0, 255, 127);

// A hint must not outlive the pointer's stay on the chart: without this it would stay up while
// the pointer rests on the buttons beside the chart.
class HintLeaveFilter : public QObject {
public:
    explicit HintLeaveFilter(TTavlin_Main* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) window_->HideHints();
        return QObject::eventFilter(watched, event);
    }

private:
    TTavlin_Main* window_;
};

// The hint texts end their lines with "\n\r".
QString HintDisplayText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    shown.remove(QLatin1Char('\r'));
    return shown;
}

QLabel* CreateHintWindow(QWidget* owner, int index, const QString& text, const QColor& background)
{
    auto* label = new QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    label->setObjectName(QStringLiteral("HintWindow%1").arg(index));
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFocusPolicy(Qt::NoFocus);
    label->setTextFormat(Qt::PlainText);  // event texts are typed by the user
    label->setFont(QToolTip::font());
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setIndent(0);
    label->setMargin(2);
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, QToolTip::palette().color(QPalette::ToolTipText));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    label->setText(HintDisplayText(text));
    return label;
}

// Natural size of the text, wrapped at the hint's maximum width.
QSize HintWindowSize(QLabel* label)
{
    label->setWordWrap(false);
    QSize size = label->sizeHint();
    if (size.width() > kMaxHintWidth) {
        label->setWordWrap(true);
        size = QSize(kMaxHintWidth, label->heightForWidth(kMaxHintWidth));
    }
    return size;
}

int HintHeightAt(QLabel* label, int width)
{
    return label->wordWrap() ? label->heightForWidth(width) : label->sizeHint().height();
}

}  // namespace

void TTavlin_Main::UpdateChartCommands()
{
    const int downButton = DownChartButton();
    const ChartCommandState& state = workspace_.UpdateChartCommands(downButton);

    // 1. Record commands
    Action(QStringLiteral("ChildSelect"))->setEnabled(state.ChildSelect);
    Action(QStringLiteral("EditRecord"))->setEnabled(state.EditRecord);
    Action(QStringLiteral("DeletePersRecord"))->setEnabled(state.DeletePersRecord);
    Action(QStringLiteral("NewMeasurement"))->setEnabled(state.NewMeasurement);
    Action(QStringLiteral("NewMeasSeries"))->setEnabled(state.NewMeasSeries);
    Action(QStringLiteral("EditMeasurement"))->setEnabled(state.EditMeasurement);
    Action(QStringLiteral("DeleteMeasurement"))->setEnabled(state.DeleteMeasurement);
    Action(QStringLiteral("Exportdat"))->setEnabled(state.Exportdat);

    // 2. Chart buttons; a chart that lost its last point goes away with its hover targets.
    if (state.DownButtonReleased) ReleaseChartButton(downButton);
    for (int k = 0; k < kChartButtonCount; ++k) ui_.SB[k]->setEnabled(state.ChartButtonEnabled[k]);

    // 3. Data table
    ui_.SpeedButton5->setEnabled(state.SpeedButton5);

    // 4.-5. Reference charts by the graphs of the norm file; a child's print menus by its buttons.
    for (QAction* action : actions_) {
        const QString name = action->objectName();
        if (name.contains(QLatin1String("RGB")) || name.contains(QLatin1String("RGG"))) {
            action->setEnabled(state.ReferenceItem(name));
        } else if (name.contains(QLatin1String("ChG"))) {
            const int n = ComponentNumber(name);
            action->setEnabled(n >= 0 && n < static_cast<int>(state.PrintItemEnabled.size()) &&
                               state.PrintItemEnabled[n]);
        }
    }

    // 6. Print commands of the whole documentation
    Action(QStringLiteral("TotalDocumentation"))->setEnabled(state.TotalDocumentation);
    Action(QStringLiteral("DataTable"))->setEnabled(state.DataTable);
    if (QAction* report = Action(QStringLiteral("GrowthReport"))) report->setEnabled(state.DataTable);

    // The chart still down shows the changed measurements at the next paint.
    if (DownChartButton() >= 0) ui_.PaintBox1->update();
}

void TTavlin_Main::ReleaseChartButton(int kind)
{
    if (kind < 0 || kind >= kChartButtonCount) return;
    ui_.SB[kind]->setChecked(false);
    // Nothing is shown any more, so there is nothing to print.
    ui_.BitBtn1->setEnabled(false);
    ClearChart();
}

void TTavlin_Main::SB0Click(QToolButton* sender)
{
    const bool down = sender->isChecked();
    ui_.BitBtn1->setEnabled(PrintChartButtonEnabled(down, workspace_.PrinterAvailable()));
    if (down)
        ui_.PaintBox1->repaint();
    else
        ClearChart();
}

void TTavlin_Main::CheckBox1Click()
{
    update();
    ui_.PaintBox1->update();
}

bool TTavlin_Main::CorrectAge() const
{
    const QAction* entry = Action(QStringLiteral("CorrectedAge"));
    return !entry || entry->isChecked();
}

ChartSettings TTavlin_Main::CurrentChartSettings() const
{
    ChartSettings settings;
    settings.joinPoints = ui_.CheckBox1->isChecked();
    settings.breastfedCurves = ui_.CheckBox2->isChecked();
    settings.correctAge = CorrectAge();
    return settings;
}

void TTavlin_Main::CorrectedAgeClick()
{
    ui_.PaintBox1->update();
}

void TTavlin_Main::CheckBox2Click()
{
    ui_.InfoButton->setVisible(ui_.CheckBox2->isChecked());
    ui_.PaintBox1->repaint();
}

void TTavlin_Main::PaintBox1Paint(QPainter& painter)
{
    if (ui_.InfoButton->isHidden() == ui_.CheckBox2->isChecked())
        ui_.InfoButton->setVisible(ui_.CheckBox2->isChecked());

    const QColor buttonFace = palette().color(QPalette::Button);
    const int kind = DownChartButton();
    if (kind < 0 || !workspace_.ChildSelected()) {
        painter.fillRect(ui_.PaintBox1->rect(), buttonFace);
        const QString hint = EmptyChartHint();
        if (!hint.isEmpty()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(ui_.PaintBox1->rect().adjusted(24, 24, -24, -24),
                             Qt::AlignCenter | Qt::TextWordWrap, hint);
        }
        return;
    }

    const ChartInput input = MakeChartInput(workspace_.Norms(), workspace_.Breastfed(), workspace_.Database(),
                                            CurrentChartSettings(), false, buttonFace);
    const int sex = workspace_.SelectedChild().SexIndex();

    QPainterCanvas canvas(painter);
    DrawChart(canvas, input, {0, 0, ui_.PaintBox1->width(), ui_.PaintBox1->height()}, sex, ChartMode::Screen,
              kind, &hintList_);
    // The hover targets were rebuilt: a hint shown for the old ones goes.
    if (shownHint_ >= 0 && hintList_.Generation() != shownHintGeneration_) HideHints();
}

QString TTavlin_Main::EmptyChartHint() const
{
    // A first start shows a grey area and grey buttons: the one way on is named.
    if (!startupLoaded_ || workspace_.PersonCount() > 0) return {};
    return QStringLiteral(
        "Zatím zde není žádné dítě.\nPrvní záznam založíte klávesou F2 nebo v nabídce "
        "Databáze → Nový záznam osobních dat.");
}

void TTavlin_Main::ClearChart()
{
    hintList_.Clear();
    if (shownHint_ >= 0) HideHints();
    ui_.PaintBox1->update();
}

void TTavlin_Main::PaintBox1MouseMove(const QPoint& pos)
{
    if (!hintList_.Empty() && shownHint_ < 0) {
        const int i = hintList_.HitTest(pos);
        if (i >= 0) ShowHint(i);
    }
    if (shownHint_ >= 0 && !hintList_.StillShowing(shownHint_, shownHintGeneration_, pos)) HideHints();
}

void TTavlin_Main::ShowHint(int index)
{
    const TDescriptor& entry = hintList_[index];
    const bool two = !entry.Texts[1].isEmpty();
    const QPoint anchor = ui_.PaintBox1->mapToGlobal(QPoint(entry.Rect.Right, entry.Rect.Top));

    std::array<QSize, 2> sizes{};
    for (int w = two ? 1 : 0; w >= 0; --w) {
        const QColor background =
            w == 1 ? kHeightAgeHintColor : QToolTip::palette().color(QPalette::ToolTipBase);
        hintWindows_[w] = CreateHintWindow(this, w, entry.Texts[w], background);
        sizes[w] = HintWindowSize(hintWindows_[w]);
    }

    // As the platform does, a hint that would leave the screen on the right moves left onto it
    // (the target height bar sits at the very edge of the chart).
    const QRect screen = ui_.PaintBox1->screen() ? ui_.PaintBox1->screen()->availableGeometry() : QRect();
    const auto left = [&](int width) {
        return screen.isValid() ? std::max(screen.left(), std::min(anchor.x(), screen.right() + 1 - width))
                                : anchor.x();
    };
    int offset = 0;
    if (two) {
        const int width = std::max(sizes[0].width(), sizes[1].width());
        for (int w = 0; w < 2; ++w) sizes[w] = QSize(width, HintHeightAt(hintWindows_[w], width));
        hintWindows_[1]->setGeometry(left(width), anchor.y() - sizes[1].height(), width, sizes[1].height());
        hintWindows_[1]->show();
        offset = sizes[1].height();
    }
    hintWindows_[0]->setGeometry(left(sizes[0].width()), anchor.y() - sizes[0].height() - offset,
                                 sizes[0].width(), sizes[0].height());
    hintWindows_[0]->show();

    shownHint_ = index;
    shownHintGeneration_ = hintList_.Generation();
    setCursor(Qt::PointingHandCursor);
    ui_.PaintBox1->setCursor(Qt::PointingHandCursor);
}

void TTavlin_Main::HideHints()
{
    for (QLabel*& hint : hintWindows_) {
        if (!hint) continue;
        hint->hide();
        hint->deleteLater();
        hint = nullptr;
    }
    shownHint_ = -1;
    unsetCursor();
    ui_.PaintBox1->unsetCursor();
}

void TTavlin_Main::InstallHintHiding()
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) HideHints();
    });
    hintLeaveFilter_ = new HintLeaveFilter(this);
    ui_.PaintBox1->installEventFilter(hintLeaveFilter_);
}

}  // namespace tavlin
