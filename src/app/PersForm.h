// The person dialog TPersForm "Osobní data": a child's personal data, the parents and five life
// events. Dates are checked when their field is left; the parents' BMI is shown, never stored.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "records/ChildDatabase.h"
#include "workspace/PersonRules.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavlin {

class TPersForm : public QDialog {
    Q_OBJECT

public:
    // The database supplies the text of a new child's PersonId.
    TPersForm(QWidget* parent, const ChildDatabase& database);

    // Beeps before the dialog's boxes (the main window passes its dialog service's beep).
    std::function<void()> beep;

    void CreateArrays();
    // Fills `record` only when every field converts; throws ConversionError otherwise.
    void PersonRecordFromForm(PersonRecord& record, bool newId) const;
    void PersonRecordToForm(const PersonRecord& record);

    // Field checks; `next` is the widget receiving the focus.
    void Edit1Exit(QLineEdit* field, QWidget* next);
    void Edit4Exit(QLineEdit* field, QWidget* next);
    void Edit5Exit();
    // The gestational age: empty, or whole weeks within 22 ... 44.
    void EditGestationExit(QWidget* next);
    void Edit8Exit();
    // True when the dialog may close with `result`.
    bool FormClose(int result);
    void FormKeyPress();

    int SexIndex() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls, reached by tests through their object names.
    QLineEdit* LabeledEdit1 = nullptr;  // first name
    QLineEdit* LabeledEdit2 = nullptr;  // surname
    QGroupBox* RadioGroup1 = nullptr;
    std::array<QRadioButton*, 2> SexButtons{};
    QLineEdit* Edit1 = nullptr;          // birth date
    QLineEdit* Edit2 = nullptr;          // birth length
    QLineEdit* Edit3 = nullptr;          // birth weight
    QLineEdit* EditGestation = nullptr;  // completed weeks at birth, empty = unknown
    QLineEdit* Edit4 = nullptr;          // mother: year, height, weight, BMI
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QLineEdit* Edit7 = nullptr;  // father: year, height, weight, BMI
    QLineEdit* Edit8 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit11 = nullptr;
    std::array<QLineEdit*, kLifeEventCount> DE{};
    std::array<QLineEdit*, kLifeEventCount> UE{};
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    // Indices 1 to 5, by the number in the edit's name; index 0 stays empty.
    std::array<QLineEdit*, kLifeEventCount + 1> EventDateEdits{};
    std::array<QLineEdit*, kLifeEventCount + 1> EventTextEdits{};

    void CreateControls();
    void ParentBmi(QLineEdit* height, QLineEdit* weight, QLineEdit* bmi);
    void Warn(const QString& text, QLineEdit* field);
    bool DateFieldRefused(QLineEdit* field) const;
    bool GestationRefused() const;
    DateVerdict JudgeDate(const QLineEdit* field, double& date) const;
    // The texts of the fields, and the field a rule names.
    PersonTexts Texts() const;
    QLineEdit* FieldEdit(PersonField field) const;

    const ChildDatabase& database_;
    bool checking_ = false;  // a field check is running; focus changes it makes are not checks
    bool closing_ = false;
    mutable const QLineEdit* converting_ = nullptr;  // the field being converted
};

}  // namespace tavlin
