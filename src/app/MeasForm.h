// The dialog that records or corrects one measurement of the selected child: the date (typed as a
// date or as the child's age), the six measured values, and the checks made when a field is left.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "norms/Norms.h"
#include "records/ChildDatabase.h"
#include "records/Records.h"
#include "workspace/MeasurementRules.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavlin {

class TMeasForm : public QDialog {
    Q_OBJECT

public:
    // The child, its measurements and the norm tables are read by the field checks; `beep`
    // sounds before every message box.
    TMeasForm(QWidget* parent, const PersonRecord& child, const std::vector<MeasurementEntry>& measurements,
              const NormTables& norms, std::function<void()> beep);

    // The child's name in the disabled field at the top.
    void SetChildName(const QString& name);

    bool IsNew = false;
    // A preterm child's values are judged at the corrected age (the "Corrected age" setting).
    bool CorrectAge = true;
    // The value of that MeasureKind was edited since its last plausibility test.
    std::array<bool, kMeasureKindCount> Changed{};

    // The record of the confirmed dialog for the child, built apart from any stored one; throws
    // ConversionError for a text that is not a date or a number.
    MeasurementRecord MeasurementFromForm() const;
    void MeasurementToForm(const MeasurementRecord& record);

    void ShowAge(double date);
    void WarnDateOrAge(const Verdict& verdict);
    // True when the date is refused (a measurement within a day, for a new one; before birth).
    bool CheckMeasurementDate(double date);

    // The field checks; each returns true when its field is accepted. Conversion errors throw.
    bool LabeledEdit1Exit();
    bool LabeledEdit8Exit();
    // False when the typed character is discarded; an upper-case letter is changed to lower case.
    bool LabeledEdit8KeyPress(QChar& key);
    bool LabeledEdit2Exit(QLineEdit* field);
    void LabeledEdit2Change(QLineEdit* field);
    void FormShow();
    // Re-runs the checks still pending (an unchecked or refused date, a value not yet accepted),
    // then closes with OK when they all pass.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ConfirmFromKeyboard();

private:
    // The controls, reached by tests through their object names.
    QLineEdit* Edit1 = nullptr;         // the child's name, disabled
    QLineEdit* LabeledEdit1 = nullptr;  // date of the measurement
    QLineEdit* LabeledEdit8 = nullptr;  // age at the measurement in years
    QLineEdit* LabeledEdit2 = nullptr;  // height
    QLineEdit* LabeledEdit3 = nullptr;  // weight
    QLineEdit* LabeledEdit4 = nullptr;  // head
    QLineEdit* LabeledEdit7 = nullptr;  // arm
    QLineEdit* LabeledEdit5 = nullptr;  // abdomen
    QLineEdit* LabeledEdit6 = nullptr;  // hip
    QPushButton* BitBtn2 = nullptr;     // "Storno"
    QPushButton* BitBtn1 = nullptr;     // "Potvrď"
    // The six value edits by MeasureKind (their Tag).
    std::array<QLineEdit*, kMeasureKindCount> ValueEdits{};

    QLineEdit* AddField(const QString& name, const QString& label, const QString& unit, bool red, int tag);
    bool FormKeyPress(QKeyEvent* event);
    bool FieldExit(QObject* field);
    void Beep();
    // Clears an age computed for a date that is no longer in the date field.
    void DropStaleAge();

    const PersonRecord& child_;
    const std::vector<MeasurementEntry>& measurements_;
    const NormTables& norms_;
    std::function<void()> beep_;
    QString acceptedDate_;  // the date text last accepted by a check
    QString ageDate_;       // the date the age field was computed for
    bool inExit_ = false;
    bool refusedOnTheWayToConfirm_ = false;
    bool confirmBlocked_ = false;
    int row_ = 0;
};

}  // namespace tavlin
