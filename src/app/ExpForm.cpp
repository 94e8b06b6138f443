// TExp_form: every control at its designed place; every check box starts checked.
#include "app/ExpForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace tavlin {

namespace {

QCheckBox* Box(QWidget* parent, const char* name, const char* caption, int x, int y, int width = 97)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(x, y, width, 17);
    box->setChecked(true);
    return box;
}

QGroupBox* Frame(QWidget* parent, const char* name, const char* caption, const QRect& geometry)
{
    auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(geometry);
    return frame;
}

}  // namespace

TExp_form::TExp_form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Exp_form"));
    setWindowTitle(QStringLiteral("Export personálních a metrických dat"));
    // Only the system menu (close box) on the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(563, 344);

    RadioGroup1 = Frame(this, "RadioGroup1", "Výběr pohlaví", QRect(12, 16, 105, 81));
    auto* sexes = new QButtonGroup(this);
    const char* const items[3] = {"hoši", "dívky", "obojí"};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(QString::fromUtf8(items[i]), RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        item->setGeometry(8, 18 + 20 * i, 90, 17);
        sexes->addButton(item, i);
        RadioItems[static_cast<std::size_t>(i)] = item;
    }
    RadioItems[2]->setChecked(true);

    GroupBox1 = Frame(this, "GroupBox1", "Personální data", QRect(134, 16, 157, 273));
    PersonalBoxes[0] = Box(GroupBox1, "CheckBox1", "Pohlaví", 12, 24);
    PersonalBoxes[1] = Box(GroupBox1, "CheckBox2", "Datum narození", 12, 48);
    PersonalBoxes[2] = Box(GroupBox1, "CheckBox3", "Porodní délka", 12, 72);
    PersonalBoxes[3] = Box(GroupBox1, "CheckBox4", "Porodní hmotnost", 12, 96, 109);
    GroupBox2 = Frame(GroupBox1, "GroupBox2", "Údaje rodičů", QRect(12, 124, 133, 97));
    PersonalBoxes[4] = Box(GroupBox2, "CheckBox5", "Rok narození", 8, 20);
    PersonalBoxes[5] = Box(GroupBox2, "CheckBox6", "Výška", 8, 44);
    PersonalBoxes[6] = Box(GroupBox2, "CheckBox7", "Hmotnost", 8, 68);
    PersonalBoxes[7] = Box(GroupBox1, "CheckBox8", "Životní události", 12, 236);

    GroupBox3 = Frame(this, "GroupBox3", "Růstová data", QRect(304, 16, 153, 273));
    GroupBox4 = Frame(GroupBox3, "GroupBox4", "Exportované údaje", QRect(12, 20, 125, 81));
    KindBoxes[0] = Box(GroupBox4, "CheckBox15", "Hodnota", 8, 20);
    KindBoxes[1] = Box(GroupBox4, "CheckBox16", "Percentil", 8, 40);
    KindBoxes[2] = Box(GroupBox4, "CheckBox17", "Z skóre", 8, 60);
    const char* const quantities[8] = {"Výška (délka)", "Hmotnost",   "BMI",          "Hm/TV",
                                       "Obvod hlavy",   "Obvod paže", "Obvod břicha", "Obvod boků"};
    const int tops[8] = {110, 130, 150, 170, 191, 211, 231, 252};
    for (int q = 0; q < 8; ++q)
        CB[static_cast<std::size_t>(q)] = Box(
            GroupBox3, QStringLiteral("CB%1").arg(q + 1).toLatin1().constData(), quantities[q], 12, tops[q]);

    BitBtn1 = new QPushButton(QStringLiteral("Zruš"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(472, 220, 75, 25);
    BitBtn2 = new QPushButton(QStringLiteral("Export"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(472, 264, 75, 25);
    BitBtn2->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
}

ExportOptions TExp_form::Options() const
{
    ExportOptions options;
    for (int i = 0; i < 3; ++i)
        if (RadioItems[static_cast<std::size_t>(i)]->isChecked()) options.sexChoice = i;
    for (std::size_t i = 0; i < PersonalBoxes.size(); ++i)
        options.personal[i] = PersonalBoxes[i]->isChecked();
    options.value = KindBoxes[0]->isChecked();
    options.percentile = KindBoxes[1]->isChecked();
    options.zScore = KindBoxes[2]->isChecked();
    // The growth quantities are found by name, "CB" and the quantity number.
    for (int q = 0; q < 8; ++q)
        options.quantities[static_cast<std::size_t>(q)] =
            findChild<QCheckBox*>(QStringLiteral("CB%1").arg(q + 1))->isChecked();
    return options;
}

}  // namespace tavlin
