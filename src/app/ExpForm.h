// The export options dialog TExp_form "Export personálních a metrických dat": which sexes,
// which personal data and which growth quantities go to the workbook. Created once with the
// main window, so its choices persist for the run.
#pragma once

#include <QDialog>
#include <array>

#include "exchange/DatabaseExport.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace tavlin {

class TExp_form : public QDialog {
    Q_OBJECT

public:
    explicit TExp_form(QWidget* parent);

    // The dialog's current choices.
    ExportOptions Options() const;

private:
    // The controls, reached by tests through their object names.
    QGroupBox* RadioGroup1 = nullptr;
    std::array<QRadioButton*, 3> RadioItems{};  // "hoši", "dívky", "obojí"
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    std::array<QCheckBox*, 8> PersonalBoxes{};  // CheckBox1 ... CheckBox8
    std::array<QCheckBox*, 3> KindBoxes{};      // CheckBox15 ... CheckBox17
    std::array<QCheckBox*, 8> CB{};             // CB1 ... CB8, the growth quantities
    QPushButton* BitBtn1 = nullptr;             // "Zruš"
    QPushButton* BitBtn2 = nullptr;             // "Export"
};

}  // namespace tavlin
