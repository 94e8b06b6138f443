// The chart area of the main window: the chart settings, the chart buttons' group, drawing the
// chart that is down, and the hover hints.
#include "app/ChartView.h"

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

#include "app/PaintBox.h"
#include "charts/Canvas.h"
#include "charts/ChartCatalogue.h"
#include "charts/IncrementChart.h"
#include "workspace/Workspace.h"

namespace tavlin {

namespace {

constexpr int kMaxHintWidth = 250;
const QColor kHeightAgeHintColor(0, 255, 127);

// A hint must not outlive the pointer's stay on the chart: without this it would stay up while
// the pointer rests on the buttons beside the chart.
class HintLeaveFilter : public QObject {
public:
    explicit HintLeaveFilter(ChartView* view) : view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) view_->HideHints();
        return QObject::eventFilter(watched, event);
    }

private:
    ChartView* view_;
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

ChartView::ChartView(const Workspace& work, const ChartControls& controls, QWidget* window)
    : workspace_(work), ui_(controls), window_(window)
{
    ui_.paintBox->onPaint = [this](QPainter& painter) { Paint(painter); };
    ui_.paintBox->onMouseMove = [this](const QPoint& pos) { MouseMove(pos); };
    SetSettings(settings_);
}

ChartView::~ChartView()
{
    ui_.paintBox->onPaint = nullptr;
    ui_.paintBox->onMouseMove = nullptr;
}

void ChartView::SetSettings(const ChartSettings& settings)
{
    settings_ = settings;
    ui_.lines->setChecked(settings_.joinPoints);
    ui_.infants->setChecked(settings_.breastfedCurves);
    ui_.correctedAge->setChecked(settings_.correctAge);
    ui_.info->setVisible(settings_.breastfedCurves);
}

void ChartView::LinesClick()
{
    settings_.joinPoints = ui_.lines->isChecked();
    window_->update();
    ui_.paintBox->update();
}

void ChartView::InfantsClick()
{
    settings_.breastfedCurves = ui_.infants->isChecked();
    ui_.info->setVisible(settings_.breastfedCurves);
    ui_.paintBox->repaint();
}

void ChartView::CorrectedAgeClick()
{
    settings_.correctAge = ui_.correctedAge->isChecked();
    ui_.paintBox->update();
}

int ChartView::DownChartButton() const
{
    for (int k = 0; k < kChartButtonCount; ++k)
        if (ui_.buttons[k] && ui_.buttons[k]->isChecked()) return k;
    return -1;
}

int ChartView::ShownIncrementMeasure() const
{
    if (!ui_.increments || !ui_.increments->isChecked()) return -1;
    return IncrementChartMeasure(DownChartButton());
}

void ChartView::IncrementsClick()
{
    HideHints();
    ui_.paintBox->repaint();
}

void ChartView::ShowIncrementsButton()
{
    if (!ui_.increments) return;
    const bool offered = IncrementChartMeasure(DownChartButton()) >= 0;
    if (!offered) ui_.increments->setChecked(false);
    ui_.increments->setVisible(offered);
}

void ChartView::ChartButtonClick(QToolButton* button)
{
    const bool down = button->isChecked();
    ShowIncrementsButton();
    ui_.print->setEnabled(PrintChartButtonEnabled(down, workspace_.PrinterAvailable()));
    if (down)
        ui_.paintBox->repaint();
    else
        Clear();
}

void ChartView::ReleaseAll()
{
    for (QToolButton* button : ui_.buttons) button->setChecked(false);
    ShowIncrementsButton();
    Clear();
    ui_.print->setEnabled(false);
}

void ChartView::Show(int kind)
{
    if (kind < 0 || kind >= kChartButtonCount || !ui_.buttons[kind]->isEnabled()) return;
    for (int k = 0; k < kChartButtonCount; ++k) ui_.buttons[k]->setChecked(k == kind);
    ChartButtonClick(ui_.buttons[kind]);
}

void ChartView::ShowCommandState(const ChartCommandState& state, int downButton)
{
    // A chart that lost its last point goes away with its hover targets.
    if (state.DownButtonReleased) ReleaseChartButton(downButton);
    for (int k = 0; k < kChartButtonCount; ++k) ui_.buttons[k]->setEnabled(state.ChartButtonEnabled[k]);
}

void ChartView::ReleaseChartButton(int kind)
{
    if (kind < 0 || kind >= kChartButtonCount) return;
    ui_.buttons[kind]->setChecked(false);
    ShowIncrementsButton();
    // Nothing is shown any more, so there is nothing to print.
    ui_.print->setEnabled(false);
    Clear();
}

void ChartView::Update()
{
    ui_.paintBox->update();
}

void ChartView::Paint(QPainter& painter)
{
    const QColor buttonFace = window_->palette().color(QPalette::Button);
    const int kind = DownChartButton();
    if (kind < 0 || !workspace_.ChildSelected()) {
        painter.fillRect(ui_.paintBox->rect(), buttonFace);
        const QString hint = EmptyChartHint();
        if (!hint.isEmpty()) {
            painter.setPen(window_->palette().color(QPalette::WindowText));
            painter.drawText(ui_.paintBox->rect().adjusted(24, 24, -24, -24),
                             Qt::AlignCenter | Qt::TextWordWrap, hint);
        }
        return;
    }

    const ChartInput input = MakeChartInput(workspace_.Norms(), workspace_.Breastfed(), workspace_.Database(),
                                            settings_, false, buttonFace);
    const int sex = workspace_.SelectedChild().SexIndex();

    QPainterCanvas canvas(painter);
    const CanvasRect area{0, 0, ui_.paintBox->width(), ui_.paintBox->height()};
    const int measure = ShownIncrementMeasure();
    if (measure >= 0)
        DrawIncrementChart(canvas, input, area, sex, ChartMode::Screen, static_cast<VelocityMeasure>(measure),
                           &hintList_);
    else
        DrawChart(canvas, input, area, sex, ChartMode::Screen, kind, &hintList_);
    // The hover targets were rebuilt: a hint shown for the old ones goes.
    if (shownHint_ >= 0 && hintList_.Generation() != shownHintGeneration_) HideHints();
}

QString ChartView::EmptyChartHint() const
{
    // A grey area and grey buttons: the one way on is named.
    if (!startupLoaded_) return {};
    if (workspace_.PersonCount() == 0)
        return QStringLiteral(
            "Zatím zde není žádné dítě.\nPrvní záznam založíte klávesou F2 nebo v nabídce "
            "Databáze → Nový záznam osobních dat.");
    if (workspace_.ChildSelected() && workspace_.Measurements().empty())
        return QStringLiteral(
            "Dítě zatím nemá žádné měření.\nPrvní měření zadáte klávesami Ctrl+N nebo v nabídce "
            "Měření → Nové měření.");
    return {};
}

void ChartView::Clear()
{
    hintList_.Clear();
    if (shownHint_ >= 0) HideHints();
    ui_.paintBox->update();
}

void ChartView::MouseMove(const QPoint& pos)
{
    if (!hintList_.Empty() && shownHint_ < 0) {
        const int i = hintList_.HitTest(pos);
        if (i >= 0) ShowHint(i);
    }
    if (shownHint_ >= 0 && !hintList_.StillShowing(shownHint_, shownHintGeneration_, pos)) HideHints();
}

void ChartView::ShowHint(int index)
{
    const TDescriptor& entry = hintList_[index];
    const bool two = !entry.Texts[1].isEmpty();
    const QPoint anchor = ui_.paintBox->mapToGlobal(QPoint(entry.Rect.Right, entry.Rect.Top));

    std::array<QSize, 2> sizes{};
    for (int w = two ? 1 : 0; w >= 0; --w) {
        const QColor background =
            w == 1 ? kHeightAgeHintColor : QToolTip::palette().color(QPalette::ToolTipBase);
        hintWindows_[w] = CreateHintWindow(window_, w, entry.Texts[w], background);
        sizes[w] = HintWindowSize(hintWindows_[w]);
    }

    // As the platform does, a hint that would leave the screen on the right moves left onto it
    // (the target height bar sits at the very edge of the chart).
    const QRect screen = ui_.paintBox->screen() ? ui_.paintBox->screen()->availableGeometry() : QRect();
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
    window_->setCursor(Qt::PointingHandCursor);
    ui_.paintBox->setCursor(Qt::PointingHandCursor);
}

void ChartView::HideHints()
{
    for (QLabel*& hint : hintWindows_) {
        if (!hint) continue;
        hint->hide();
        hint->deleteLater();
        hint = nullptr;
    }
    shownHint_ = -1;
    window_->unsetCursor();
    ui_.paintBox->unsetCursor();
}

void ChartView::InstallHintHiding()
{
    if (hintLeaveFilter_) return;
    hintLeaveFilter_ = std::make_unique<HintLeaveFilter>(this);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, hintLeaveFilter_.get(),
                     [this](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive) HideHints();
                     });
    ui_.paintBox->installEventFilter(hintLeaveFilter_.get());
}

}  // namespace tavlin
