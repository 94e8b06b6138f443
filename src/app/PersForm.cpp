// The person dialog: controls, conversion to and from a PersonRecord, field checks on exit and
// the checks before it closes.
#include "app/PersForm.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <cmath>

#include "app/DesktopSetup.h"
#include "app/ErrorReport.h"
#include "app/MessageBox.h"
#include "base/Errors.h"
#include "base/TextConvert.h"
#include "norms/CorrectedAge.h"
#include "norms/DerivedMeasures.h"

namespace tavlin {

namespace {

QLabel* Caption(QWidget* parent, const QString& text, const QRect& rect, bool red = false)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect);
    if (red) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(palette);
    }
    return label;
}

QLineEdit* Field(QWidget* parent, const char* name, const QRect& rect, int maxLength = 0)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(rect);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

// A name or text field: the record keeps only so many characters, and the field says so instead
// of dropping the rest without a word (see TPersForm::eventFilter).
QLineEdit* TextField(QLineEdit* edit)
{
    edit->setProperty("textLimit", true);
    edit->setToolTip(QStringLiteral("Nejvýše %1 znaků").arg(edit->maxLength()));
    return edit;
}

// One decimal, as the index is shown everywhere else (and as fits the field). A value typed below
// zero, refused when the dialog is confirmed, shows the index of its magnitude, negative for a weight.
QString Bmi(double weightKg, double heightCm)
{
    const double index = BodyMassIndex(std::fabs(heightCm), std::fabs(weightKg));
    return FormatNumber("%.1f", std::signbit(weightKg) ? -index : index);
}

}  // namespace

TPersForm::TPersForm(QWidget* parent, const ChildDatabase& database) : QDialog(parent), database_(database)
{
    setObjectName(QStringLiteral("PersForm"));
    setWindowTitle(QStringLiteral("Osobní data"));
    // Fixed border, no title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(592, 370);
    CreateControls();
    // Key preview and the field checks: the dialog watches every control.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TPersForm::CreateControls()
{
    auto* child = new QGroupBox(QStringLiteral("Osobní údaje dítěte"), this);
    child->setObjectName(QStringLiteral("GroupBox1"));
    child->setGeometry(8, 4, 280, 192);
    Caption(child, QStringLiteral("Jméno"), QRect(10, 18, 125, 15));
    LabeledEdit1 = TextField(Field(child, "LabeledEdit1", QRect(10, 34, 125, 21), kFirstNameLength));
    Caption(child, QStringLiteral("Příjmení"), QRect(145, 18, 125, 15), true)
        ->setObjectName("LabeledEdit2Label");
    LabeledEdit2 = TextField(Field(child, "LabeledEdit2", QRect(145, 34, 125, 21), kSurnameLength));

    RadioGroup1 = new QGroupBox(QStringLiteral("Pohlaví"), child);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(10, 60, 125, 62);
    QPalette plain = RadioGroup1->palette();
    plain.setColor(QPalette::WindowText, plain.color(QPalette::WindowText));  // kept, not inherited
    QPalette red = plain;
    red.setColor(QPalette::WindowText, Qt::red);
    RadioGroup1->setPalette(red);
    const QString sexes[2] = {QStringLiteral("chlapec"), QStringLiteral("dívka")};
    for (int i = 0; i < 2; ++i) {
        SexButtons[size_t(i)] = new QRadioButton(sexes[i], RadioGroup1);
        SexButtons[size_t(i)]->setGeometry(8, 18 + 20 * i, 110, 18);
        SexButtons[size_t(i)]->setPalette(plain);
    }
    SexButtons[0]->setChecked(true);

    Caption(child, QStringLiteral("Datum narození"), QRect(145, 66, 125, 15), true)
        ->setObjectName("Edit1Label");
    Edit1 = Field(child, "Edit1", QRect(145, 82, 90, 21), 10);
    Caption(child, QStringLiteral("Porodní délka"), QRect(10, 124, 100, 15));
    Edit2 = Field(child, "Edit2", QRect(10, 138, 70, 21));
    Caption(child, QStringLiteral("[cm]"), QRect(84, 141, 40, 15));
    Caption(child, QStringLiteral("Porodní hmotnost"), QRect(145, 124, 110, 15));
    Edit3 = Field(child, "Edit3", QRect(145, 138, 70, 21));
    Caption(child, QStringLiteral("[kg]"), QRect(219, 141, 40, 15));
    Caption(child, QStringLiteral("Gestační týden při porodu"), QRect(10, 168, 160, 15));
    EditGestation = Field(child, "EditGestation", QRect(170, 165, 40, 21), 2);
    EditGestation->setToolTip(QStringLiteral("Dokončené týdny těhotenství (22–44); prázdné = neznámo"));

    auto parentGroup = [this](const QString& caption, const char* name, int x, const char* year,
                              const char* height, const char* weight, const char* bmi,
                              std::array<QLineEdit**, 4> edits) {
        auto* group = new QGroupBox(caption, this);
        group->setObjectName(QString::fromLatin1(name));
        group->setGeometry(x, 4, 140, 192);
        const QString labels[4] = {QStringLiteral("Rok narození"), QStringLiteral("Výška"),
                                   QStringLiteral("Hmotnost"), QStringLiteral("BMI")};
        const QString units[4] = {QString(), QStringLiteral("[cm]"), QStringLiteral("[kg]"),
                                  QStringLiteral("[kg/m2]")};
        const char* names[4] = {year, height, weight, bmi};
        for (int row = 0; row < 4; ++row) {
            const int y = 26 + 34 * row;
            Caption(group, labels[row], QRect(6, y + 3, 72, 15));
            *edits[size_t(row)] = Field(group, names[row], QRect(80, y, 52, 21), row == 0 ? 10 : 0);
            if (!units[row].isEmpty()) Caption(group, units[row], QRect(80, y + 21, 56, 12));
        }
        (*edits[3])->setEnabled(false);
        ShowTextFromStart(*edits[3]);
    };
    parentGroup(QStringLiteral("Matka"), "GroupBox2", 296, "Edit4", "Edit5", "Edit6", "Edit10",
                {&Edit4, &Edit5, &Edit6, &Edit10});
    parentGroup(QStringLiteral("Otec"), "GroupBox3", 444, "Edit7", "Edit8", "Edit9", "Edit11",
                {&Edit7, &Edit8, &Edit9, &Edit11});

    auto* events = new QGroupBox(QStringLiteral("Životní události"), this);
    events->setObjectName(QStringLiteral("GroupBox4"));
    events->setGeometry(8, 198, 576, 134);
    Caption(events, QStringLiteral("Datum"), QRect(28, 16, 70, 15));
    Caption(events, QStringLiteral("Událost"), QRect(108, 16, 100, 15));
    for (int i = 0; i < kLifeEventCount; ++i) {
        const int y = 32 + 20 * i;
        Caption(events, QStringLiteral("%1)").arg(i + 1), QRect(8, y + 2, 18, 15));
        DE[size_t(i)] =
            Field(events, QStringLiteral("DE%1").arg(i + 1).toLatin1().constData(), QRect(28, y, 76, 19), 10);
        UE[size_t(i)] = TextField(Field(events, QStringLiteral("UE%1").arg(i + 1).toLatin1().constData(),
                                        QRect(108, y, 460, 19), kEventTextLength));
    }

    BitBtn1 = new QPushButton(QStringLiteral("Potvrď"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(200, 338, 85, 25);
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("Storno"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(307, 338, 85, 25);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Tab order: the child, the mother, the father, the events row by row, the buttons.
    QList<QWidget*> order = {LabeledEdit1,  LabeledEdit2, SexButtons[0], SexButtons[1], Edit1, Edit2, Edit3,
                             EditGestation, Edit4,        Edit5,         Edit6,         Edit7, Edit8, Edit9};
    for (int i = 0; i < kLifeEventCount; ++i) order << DE[size_t(i)] << UE[size_t(i)];
    order << BitBtn1 << BitBtn2;
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TPersForm::CreateArrays()
{
    EventDateEdits.fill(nullptr);
    EventTextEdits.fill(nullptr);
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        const QString prefix = edit->objectName().left(2);
        if (prefix != QLatin1String("DE") && prefix != QLatin1String("UE")) continue;
        const int index = ComponentNumber(edit->objectName());
        if (index < 1 || index > kLifeEventCount) continue;
        (prefix == QLatin1String("DE") ? EventDateEdits : EventTextEdits)[size_t(index)] = edit;
    }
}

int TPersForm::SexIndex() const
{
    return SexButtons[1]->isChecked() ? 1 : 0;
}

PersonTexts TPersForm::Texts() const
{
    PersonTexts t;
    t.FirstName = LabeledEdit1->text();
    t.Surname = LabeledEdit2->text();
    t.Sex = SexIndex();
    t.BirthDate = Edit1->text();
    t.BirthLength = Edit2->text();
    t.BirthWeight = Edit3->text();
    t.Gestation = EditGestation->text();
    t.Mother = {Edit4->text(), Edit5->text(), Edit6->text()};
    t.Father = {Edit7->text(), Edit8->text(), Edit9->text()};
    for (int i = 1; i <= kLifeEventCount; ++i) {
        // Found by CreateArrays.
        if (const QLineEdit* date = EventDateEdits[size_t(i)]) t.EventDates[size_t(i - 1)] = date->text();
        if (const QLineEdit* text = EventTextEdits[size_t(i)]) t.EventTexts[size_t(i - 1)] = text->text();
    }
    return t;
}

QLineEdit* TPersForm::FieldEdit(PersonField field) const
{
    switch (field) {
        case PersonField::None:
            return nullptr;
        case PersonField::Surname:
            return LabeledEdit2;
        case PersonField::BirthDate:
            return Edit1;
        case PersonField::BirthLength:
            return Edit2;
        case PersonField::BirthWeight:
            return Edit3;
        case PersonField::Gestation:
            return EditGestation;
        case PersonField::MotherYear:
            return Edit4;
        case PersonField::MotherHeight:
            return Edit5;
        case PersonField::MotherWeight:
            return Edit6;
        case PersonField::FatherYear:
            return Edit7;
        case PersonField::FatherHeight:
            return Edit8;
        case PersonField::FatherWeight:
            return Edit9;
        default:
            break;
    }
    const int event = int(field) - int(PersonField::EventDate1);
    return event >= 0 && event < kLifeEventCount ? EventDateEdits[size_t(event + 1)] : nullptr;
}

void TPersForm::PersonRecordFromForm(PersonRecord& record, bool newId) const
{
    const PersonVerdict verdict = PersonFromTexts(Texts(), record);
    if (!verdict.Accepted()) {
        converting_ = FieldEdit(verdict.Field);
        throw ConversionError(verdict.Message);
    }
    converting_ = nullptr;
    if (newId) record.Id = NewChildId(database_, record);
}

void TPersForm::PersonRecordToForm(const PersonRecord& r)
{
    LabeledEdit1->setText(r.FirstName);
    LabeledEdit2->setText(r.Surname);
    SexButtons[r.SexIndex()]->setChecked(true);
    Edit1->setText(DateToText(r.BirthDate));
    Edit2->setText(r.BirthLength != 0 ? FormatGeneral(r.BirthLength / 10.0, 5) : QString());
    Edit3->setText(r.BirthWeight > 0 ? FormatGeneral(r.BirthWeight, 5) : QString());
    // A byte outside the weeks' range (never written by the program) shows as unknown.
    EditGestation->setText(IsKnownGestation(r.GestationWeeks) ? QString::number(r.GestationWeeks)
                                                              : QString());
    const std::array<std::array<QLineEdit*, 4>, 2> edits = {
        {{Edit7, Edit8, Edit9, Edit11}, {Edit4, Edit5, Edit6, Edit10}}};
    for (int p = 0; p < 2; ++p) {
        const ParentData& parent = r.Parents[size_t(p)];
        const auto& e = edits[size_t(p)];
        e[0]->setText(parent.BirthYear != 0 ? QString::number(parent.BirthYear) : QString());
        e[1]->setText(parent.Height != 0 ? QString::number(parent.Height) : QString());
        e[2]->setText(parent.Weight > 0 ? FormatGeneral(parent.Weight, 5) : QString());
        e[3]->setText(parent.Weight > 0 && parent.Height != 0 ? Bmi(parent.Weight, parent.Height)
                                                              : QString());
    }
    for (int i = 1; i <= kLifeEventCount; ++i) {
        const LifeEvent& event = r.LifeEvents[size_t(i - 1)];
        const bool given = event.Date > 0;
        EventDateEdits[size_t(i)]->setText(given ? DateToText(event.Date) : QString());
        EventTextEdits[size_t(i)]->setText(given ? event.Text : QString());
    }
}

void TPersForm::Warn(const QString& text, QLineEdit* field)
{
    if (beep) beep();
    MessageBox::warning(this, text);
    field->setFocus(Qt::OtherFocusReason);
}

DateVerdict TPersForm::JudgeDate(const QLineEdit* field, double& date) const
{
    return field == Edit1 ? JudgeBirthDate(field->text(), date) : JudgeEventDate(field->text(), date);
}

void TPersForm::Edit1Exit(QLineEdit* field, QWidget* next)
{
    if (next == BitBtn2) return;
    // An empty date may be left; confirming asks for the birth date.
    if (TrimControls(field->text()).isEmpty()) return;
    double date = 0;
    const DateVerdict verdict = JudgeDate(field, date);
    if (verdict != DateVerdict::Accepted) {
        if (beep) beep();
        MessageBox::error(this, DateRefusal(verdict, QStringLiteral("Datum narození")));
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    field->setText(DateToText(date));
}

void TPersForm::EditGestationExit(QWidget* next)
{
    if (next == BitBtn2 || !GestationRefused()) return;
    if (beep) beep();
    MessageBox::error(this, GestationRefusal());
    EditGestation->setFocus(Qt::OtherFocusReason);
}

bool TPersForm::GestationRefused() const
{
    return !GestationAccepted(EditGestation->text());
}

void TPersForm::Edit4Exit(QLineEdit* field, QWidget* next)
{
    if (!field->text().isEmpty()) Edit1Exit(field, next);
}

void TPersForm::ParentBmi(QLineEdit* height, QLineEdit* weight, QLineEdit* bmi)
{
    if (height->text().isEmpty() || weight->text().isEmpty()) return;
    const double heightCm = TextToNumber(height->text());
    const double weightKg = TextToNumber(weight->text());
    // Without a height the index has no value.
    bmi->setText(heightCm != 0 ? Bmi(weightKg, heightCm) : QString());
}

void TPersForm::Edit5Exit()
{
    ParentBmi(Edit5, Edit6, Edit10);
}

void TPersForm::Edit8Exit()
{
    ParentBmi(Edit8, Edit9, Edit11);
}

bool TPersForm::DateFieldRefused(QLineEdit* field) const
{
    if (TrimControls(field->text()).isEmpty()) return false;
    double date = 0;
    return JudgeDate(field, date) != DateVerdict::Accepted;
}

bool TPersForm::FormClose(int result)
{
    if (focusWidget() == BitBtn2) return true;
    if (result == QDialog::Accepted) {
        // A refused date still in its field: its check runs again (it already ran when the focus
        // is back in that field).
        QList<QLineEdit*> dates = {Edit1};
        for (int i = 1; i <= kLifeEventCount; ++i) dates << EventDateEdits[size_t(i)];
        for (QLineEdit* field : dates) {
            if (!field || !DateFieldRefused(field)) continue;
            if (focusWidget() != field) Edit1Exit(field, BitBtn1);
            return false;
        }
        if (GestationRefused()) {
            if (focusWidget() != EditGestation) EditGestationExit(BitBtn1);
            return false;
        }
    }
    const PersonVerdict required = JudgeRequiredFields(Texts());
    if (!required.Accepted()) {
        Warn(required.Message, FieldEdit(required.Field));
        return false;
    }
    if (result == QDialog::Accepted) {
        // A field that does not convert keeps the dialog open, with the focus on it.
        try {
            PersonRecord scratch;
            PersonRecordFromForm(scratch, false);
        } catch (const TavlinError& error) {
            auto* faulty = const_cast<QLineEdit*>(converting_);
            if (beep) beep();
            MessageBox::error(this, error.message());
            if (faulty) faulty->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void TPersForm::FormKeyPress()
{
    focusNextChild();
}

void TPersForm::done(int result)
{
    if (closing_ || checking_) return;
    checking_ = true;
    const bool close = FormClose(result);
    checking_ = false;
    if (!close) return;
    closing_ = true;
    QDialog::done(result);
    closing_ = false;
}

bool TPersForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (IsConfirmKey(static_cast<QKeyEvent*>(event))) {
            // Ctrl+Enter: as Tab to "Potvrď" and Space, so the field being left is checked first.
            BitBtn1->setFocus(Qt::TabFocusReason);
            if (focusWidget() == BitBtn1 && isVisible()) BitBtn1->click();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FormKeyPress();
            return true;
        }
        auto* field = qobject_cast<QLineEdit*>(watched);
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (field && field->property("textLimit").toBool() && !typed.isEmpty() && typed.front().isPrint() &&
            !field->hasSelectedText() && field->text().size() >= field->maxLength()) {
            if (beep) beep();
            QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), field->toolTip(), field);
        }
    } else if (event->type() == QEvent::FocusOut && !checking_ && !closing_ && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QDialog::eventFilter(watched, event);
        auto* field = qobject_cast<QLineEdit*>(watched);
        QWidget* next = QApplication::focusWidget();
        checking_ = true;
        RunCommand([&] {
            if (field == Edit1)
                Edit1Exit(field, next);
            else if (std::find(DE.begin(), DE.end(), field) != DE.end())
                Edit4Exit(field, next);
            else if (field == EditGestation)
                EditGestationExit(next);
            else if (field == Edit5 || field == Edit6)
                Edit5Exit();
            else if (field == Edit8 || field == Edit9)
                Edit8Exit();
        });
        checking_ = false;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tavlin
