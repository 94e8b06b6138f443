// The chart area of the main window: command state of the chart buttons and menus, drawing the
// chart that is down, and the hover hints.
#include <QAction>
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "app/MainWindow.h"

namespace tavlin {

void TTavlin_Main::UpdateChartCommands()
{
    const bool persons = database_.PersonCount > 0;
    const bool selected = database_.ChildSelected;
    const bool measured = selected && !database_.Measurements.empty();

    // 1. Record commands
    Action(QStringLiteral("ChildSelect"))->setEnabled(persons);
    Action(QStringLiteral("EditRecord"))->setEnabled(persons && selected);
    Action(QStringLiteral("DeletePersRecord"))->setEnabled(persons);
    Action(QStringLiteral("NewMeasurement"))->setEnabled(selected);
    Action(QStringLiteral("NewMeasSeries"))->setEnabled(selected);
    Action(QStringLiteral("EditMeasurement"))->setEnabled(measured);
    Action(QStringLiteral("DeleteMeasurement"))->setEnabled(measured);
    Action(QStringLiteral("Exportdat"))->setEnabled(persons);

    // 2. Chart buttons: without a selected child none is available.
    if (!selected) {
        for (QToolButton* button : SB) {
            button->setChecked(false);
            button->setEnabled(false);
        }
    }

    // 3. Data table
    SpeedButton5->setEnabled(selected);

    // 4. Reference charts by the graphs the norm file provides for each sex
    for (QAction* action : actions_) {
        const QString name = action->objectName();
        const int sex = name.contains(QLatin1String("RGB"))   ? 0
                        : name.contains(QLatin1String("RGG")) ? 1
                                                              : -1;
        if (sex < 0) continue;
        const int tag = action->property("tag").toInt();
        action->setEnabled(tag == 0 || NormTables_.IsAvailable(sex, tag - 1));
    }
}

void TTavlin_Main::SB0Click(QToolButton* sender)
{
    BitBtn1->setEnabled(sender->isChecked() && PrinterAvailable);
    if (sender->isChecked())
        PaintBox1->update();
    else
        ClearChart();
}

void TTavlin_Main::CheckBox1Click()
{
    update();
    PaintBox1->update();
}

void TTavlin_Main::CheckBox2Click()
{
    InfoButton->setVisible(CheckBox2->isChecked());
    PaintBox1->update();
}

void TTavlin_Main::PaintBox1Paint(QPainter& painter)
{
    painter.fillRect(PaintBox1->rect(), palette().color(QPalette::Button));
}

void TTavlin_Main::ClearChart()
{
    PaintBox1->update();
}

void TTavlin_Main::PaintBox1MouseMove(const QPoint&) {}

}  // namespace tavlin
