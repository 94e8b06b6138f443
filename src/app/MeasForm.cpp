// The measurement dialog: its controls, the conversion to and from a record, and the field checks.
#include "app/MeasForm.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <algorithm>
#include <utility>

#include "app/DesktopSetup.h"
#include "app/ErrorReport.h"
#include "app/MessageBox.h"
#include "base/TextConvert.h"
#include "norms/DerivedMeasures.h"
#include "workspace/InputChecks.h"
#include "workspace/MeasurementRules.h"

namespace tavlin {

namespace {

const QColor kBackground(188, 211, 200);

}  // namespace

TMeasForm::TMeasForm(QWidget* parent, const PersonRecord& child,
                     const std::vector<MeasurementEntry>& measurements, const NormTables& norms,
                     std::function<void()> beep)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      child_(child),
      measurements_(measurements),
      norms_(norms),
      beep_(std::move(beep))
{
    setObjectName(QStringLiteral("MeasForm"));
    setWindowTitle(QStringLiteral("Záznam výsledků měření"));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(8);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEnabled(false);
    // Wide enough for the caption beside a window manager's buttons, and for a long name.
    Edit1->setMinimumWidth(320);
    ShowTextFromStart(Edit1);
    grid->addWidget(Edit1, row_++, 0, 1, 3);

    // Created in tab order.
    LabeledEdit1 = AddField(QStringLiteral("LabeledEdit1"), QStringLiteral("Datum měření"), {}, true, -1);
    LabeledEdit8 =
        AddField(QStringLiteral("LabeledEdit8"), QStringLiteral("Věk"), QStringLiteral("[roky]"), true, -1);
    LabeledEdit2 = AddField(QStringLiteral("LabeledEdit2"), QStringLiteral("Tělesná výška"),
                            QStringLiteral("[cm]"), false, MeasureHeight);
    LabeledEdit3 = AddField(QStringLiteral("LabeledEdit3"), QStringLiteral("Hmotnost"),
                            QStringLiteral("[kg]"), false, MeasureWeight);
    LabeledEdit4 = AddField(QStringLiteral("LabeledEdit4"), QStringLiteral("Obvod hlavy"),
                            QStringLiteral("[cm]"), false, MeasureHead);
    LabeledEdit7 = AddField(QStringLiteral("LabeledEdit7"), QStringLiteral("Obvod paže"),
                            QStringLiteral("[cm]"), false, MeasureArm);
    LabeledEdit5 = AddField(QStringLiteral("LabeledEdit5"), QStringLiteral("Obvod břicha"),
                            QStringLiteral("[cm]"), false, MeasureAbdomen);
    LabeledEdit6 = AddField(QStringLiteral("LabeledEdit6"), QStringLiteral("Obvod boků"),
                            QStringLiteral("[cm]"), false, MeasureHip);
    // An age shown for another date than the one in the field is stale.
    connect(LabeledEdit1, &QLineEdit::textEdited, this, [this] { DropStaleAge(); });

    auto* buttons = new QHBoxLayout;
    BitBtn2 = new QPushButton(QStringLiteral("Storno"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1 = new QPushButton(QStringLiteral("Potvrď"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    for (QPushButton* button : {BitBtn2, BitBtn1}) {
        // Enter moves between the fields; it never presses a button.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, row_++, 0, 1, 3);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

QLineEdit* TMeasForm::AddField(const QString& name, const QString& label, const QString& unit, bool red,
                               int tag)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    auto* caption = new QLabel(label, this);
    caption->setObjectName(name + QStringLiteral("Label"));
    caption->setBuddy(edit);
    if (red) caption->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    grid->addWidget(caption, row_, 0);
    grid->addWidget(edit, row_, 1);
    if (!unit.isEmpty()) {
        auto* unitLabel = new QLabel(unit, this);
        unitLabel->setObjectName(name + QStringLiteral("Unit"));
        grid->addWidget(unitLabel, row_, 2);
    }
    ++row_;
    edit->installEventFilter(this);
    if (tag >= 0) {
        edit->setProperty("tag", tag);
        ValueEdits[tag] = edit;
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { LabeledEdit2Change(edit); });
    }
    return edit;
}

void TMeasForm::SetChildName(const QString& name)
{
    Edit1->setText(name);
}

void TMeasForm::Beep()
{
    if (beep_) beep_();
}

MeasurementRecord TMeasForm::MeasurementFromForm() const
{
    std::array<QString, kMeasureKindCount> values;
    for (int kind = 0; kind < kMeasureKindCount; ++kind)
        values[size_t(kind)] = ValueEdits[size_t(kind)]->text();
    return MeasurementFromTexts(LabeledEdit1->text(), values, child_.Id);
}

void TMeasForm::MeasurementToForm(const MeasurementRecord& record)
{
    LabeledEdit1->setText(DateToText(record.Date));
    for (int kind = 0; kind < kMeasureKindCount; ++kind) {
        const float value = record.Value(kind);
        ValueEdits[kind]->setText(value > 0 ? FormatGeneral(value, 5) : QString());
    }
}

void TMeasForm::ShowAge(double date)
{
    LabeledEdit8->setText(FormatNumber("%.2f", AgeInYears(child_.BirthDate, date)));
    LabeledEdit8->setEnabled(false);
    ageDate_ = DateToText(date);
}

void TMeasForm::DropStaleAge()
{
    if (ageDate_.isEmpty() || LabeledEdit1->text() == ageDate_) return;
    LabeledEdit8->clear();
    ageDate_.clear();
}

void TMeasForm::WarnDateOrAge(const Verdict& verdict)
{
    Beep();
    MessageBox::warning(this, verdict.message);
    LabeledEdit1->setFocus(Qt::OtherFocusReason);
}

bool TMeasForm::CheckMeasurementDate(double date)
{
    const std::vector<Verdict> refusals =
        JudgeMeasurementDate(date, child_, measurements_, IsNew, TodayDayNumber());
    for (const Verdict& refusal : refusals) {
        Beep();
        if (refusal.kind == VerdictKind::Warning)
            MessageBox::warning(this, refusal.message);
        else
            MessageBox::error(this, refusal.message);
    }
    return !refusals.empty();
}

bool TMeasForm::LabeledEdit1Exit()
{
    acceptedDate_.clear();
    if (LabeledEdit1->text().isEmpty()) {
        DropStaleAge();
        LabeledEdit8->setEnabled(true);
        LabeledEdit8->setFocus(Qt::OtherFocusReason);
        return false;
    }
    double date = 0;
    // The future is refused with the other date checks below, also for a date given as an age.
    const DateVerdict verdict = JudgeDialogDate(LabeledEdit1->text(), 0, date);
    if (verdict != DateVerdict::Accepted) {
        Beep();
        MessageBox::error(this, DateRefusal(verdict, QStringLiteral("Datum měření")));
        LabeledEdit1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    LabeledEdit1->setText(DateToText(date));
    ShowAge(date);
    if (CheckMeasurementDate(date)) {
        LabeledEdit1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    acceptedDate_ = LabeledEdit1->text();
    LabeledEdit2->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TMeasForm::LabeledEdit8Exit()
{
    const QString text = LabeledEdit8->text();
    // An empty age may be left like an empty date; confirming asks for one of them.
    if (text.isEmpty()) return true;
    const double date = DateAtAge(child_.BirthDate, AgeTextToYears(text));
    acceptedDate_.clear();
    LabeledEdit1->setText(DateToText(date));
    ShowAge(date);
    if (CheckMeasurementDate(date)) {
        LabeledEdit8->setEnabled(true);
        LabeledEdit8->setFocus(Qt::OtherFocusReason);
        return false;
    }
    acceptedDate_ = LabeledEdit1->text();
    LabeledEdit2->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TMeasForm::LabeledEdit8KeyPress(QChar& key)
{
    if (AgeKeyAccepted(key, LabeledEdit8->text(), DecimalSeparator())) return true;
    Beep();
    return false;
}

bool TMeasForm::LabeledEdit2Exit(QLineEdit* field)
{
    const int kind = field->property("tag").toInt();
    const QString text = field->text();
    if (text.trimmed().isEmpty() || !Changed[kind]) return true;
    const Verdict verdict = JudgeMeasuredValue(text, kind, child_, LabeledEdit1->text(), norms_, CorrectAge);
    if (verdict.kind == VerdictKind::Error) {
        Beep();
        MessageBox::error(this, verdict.message);
        field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (verdict.kind == VerdictKind::Question) {
        Beep();
        const MessageBox::Button answer =
            MessageBox::question(this, verdict.message, MessageBox::Yes | MessageBox::No, MessageBox::No);
        if (answer != MessageBox::Yes) {
            field->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    Changed[kind] = false;
    return true;
}

void TMeasForm::LabeledEdit2Change(QLineEdit* field)
{
    Changed[field->property("tag").toInt()] = true;
}

void TMeasForm::FormShow()
{
    Changed.fill(false);
    // A date put in before showing (a correction) was stored already; it is checked again only
    // when the field is left.
    acceptedDate_ = LabeledEdit1->text();
    refusedOnTheWayToConfirm_ = false;
    confirmBlocked_ = false;
    LabeledEdit1->setFocus(Qt::OtherFocusReason);
}

void TMeasForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TMeasForm::BitBtn1Click()
{
    // The press that moved the focus here has already run a check that refused its field and
    // showed why.
    if (std::exchange(confirmBlocked_, false)) return;
    // The checks below move the focus themselves; those moves leave no field.
    const QScopedValueRollback<bool> checking(inExit_, true);
    bool ok = false;
    const Verdict dateOrAge = JudgeDateOrAge(LabeledEdit1->text(), LabeledEdit8->text());
    if (!dateOrAge.Accepted()) {
        WarnDateOrAge(dateOrAge);
        return;
    }
    const bool dateFromAge = LabeledEdit1->text().isEmpty() && !LabeledEdit8->text().isEmpty();
    if (acceptedDate_.isEmpty() || LabeledEdit1->text() != acceptedDate_) {
        RunCommand([&] { ok = dateFromAge ? LabeledEdit8Exit() : LabeledEdit1Exit(); });
        if (!ok) return;
    }
    for (QLineEdit* field : ValueEdits) {
        ok = false;
        RunCommand([&] { ok = LabeledEdit2Exit(field); });
        if (!ok) return;
    }
    accept();
}

bool TMeasForm::FieldExit(QObject* field)
{
    bool accepted = false;
    RunCommand([&] {
        if (field == LabeledEdit1)
            accepted = LabeledEdit1Exit();
        else if (field == LabeledEdit8)
            accepted = LabeledEdit8Exit();
        else
            accepted = LabeledEdit2Exit(static_cast<QLineEdit*>(field));
    });
    return accepted;
}

// Ctrl+Enter: as Tab to "Potvrď" and Space. Leaving the field runs its check; a refusal keeps the
// focus in the field and the dialog open.
void TMeasForm::ConfirmFromKeyboard()
{
    BitBtn1->setFocus(Qt::TabFocusReason);
    if (focusWidget() == BitBtn1 && isVisible()) BitBtn1->click();
}

bool TMeasForm::FormKeyPress(QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

bool TMeasForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsConfirmKey(key)) {
            ConfirmFromKeyboard();
            return true;
        }
        if (FormKeyPress(key)) return true;
        if (watched == LabeledEdit8 && !key->text().isEmpty()) {
            const QChar typed = key->text().front();
            if (typed == QLatin1Char('\t') || typed == QChar(0x7f)) return false;  // Tab, Delete
            QChar c = typed;
            if (!LabeledEdit8KeyPress(c)) return true;
            if (c != typed) {
                LabeledEdit8->insert(QString(c));
                return true;
            }
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched == BitBtn1) {
        confirmBlocked_ = std::exchange(refusedOnTheWayToConfirm_, false);
        return false;
    }
    if (event->type() == QEvent::FocusOut && watched != BitBtn1 && watched != BitBtn2) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* now = QApplication::focusWidget();
        // Only a move to another control of this dialog leaves a field; never a move to "Storno",
        // so the dialog can always be cancelled.
        const bool leaves = !inExit_ && reason != Qt::ActiveWindowFocusReason &&
                            reason != Qt::PopupFocusReason && now && now != BitBtn2 &&
                            now->window() == this && isVisible();
        refusedOnTheWayToConfirm_ = false;
        if (!leaves) return false;
        inExit_ = true;
        const bool accepted = FieldExit(watched);
        inExit_ = false;
        refusedOnTheWayToConfirm_ = !accepted && now == BitBtn1;
        // The check gave the focus back to its field, which must not see this focus loss any more.
        if (QApplication::focusWidget() == watched) return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tavlin
