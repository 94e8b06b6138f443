// The child list and the measurement list: report-style tables with fixed columns.
#include "app/SelectChild.h"

#include <QCollator>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <set>

#include "base/TextConvert.h"
#include "norms/DerivedMeasures.h"

namespace tavlin {

namespace {

void MakeFixedDialog(QDialog* dialog, const QString& caption, int width, int height)
{
    dialog->setWindowTitle(caption);
    // Fixed border, only the close box.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(width, height);
}

QTableWidget* MakeReportList(QWidget* parent, const QStringList& columns, const std::vector<int>& widths)
{
    auto* list = new QTableWidget(0, int(columns.size()), parent);
    list->setObjectName(QStringLiteral("ListView1"));
    list->setHorizontalHeaderLabels(columns);
    list->setShowGrid(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setWordWrap(false);
    list->setTabKeyNavigation(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    QHeaderView* header = list->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < int(widths.size()); ++c) list->setColumnWidth(c, widths[size_t(c)]);
    list->viewport()->setCursor(Qt::PointingHandCursor);
    return list;
}

QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

std::pair<QPushButton*, QPushButton*> MakeButtons(QDialog* dialog, const QString& ok, const QString& cancel,
                                                  const QRect& okRect, const QRect& cancelRect)
{
    auto* confirm = new QPushButton(ok, dialog);
    confirm->setObjectName(QStringLiteral("BitBtn1"));
    confirm->setGeometry(okRect);
    auto* storno = new QPushButton(cancel, dialog);
    storno->setObjectName(QStringLiteral("BitBtn2"));
    storno->setGeometry(cancelRect);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(storno, &QPushButton::clicked, dialog, &QDialog::reject);
    return {confirm, storno};
}

}  // namespace

// --- TListDialog ---

TListDialog::TListDialog(QWidget* parent, const QString& objectName, const Layout& layout) : QDialog(parent)
{
    setObjectName(objectName);
    MakeFixedDialog(this, layout.caption, layout.client.width(), layout.client.height());
    ListView1 = MakeReportList(this, layout.columns, layout.widths);
    ListView1->setGeometry(layout.list);
    std::tie(BitBtn1, BitBtn2) =
        MakeButtons(this, layout.ok, layout.cancel, layout.okButton, layout.cancelButton);
    connect(ListView1, &QAbstractItemView::doubleClicked, this, [this] { ListView1DblClick(); });
}

void TListDialog::SetMultiSelect(bool multiple)
{
    ListView1->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                                         : QAbstractItemView::SingleSelection);
}

std::vector<int> TListDialog::SelectedRows() const
{
    std::set<int> rows;
    for (const QModelIndex& index : ListView1->selectionModel()->selectedRows()) rows.insert(index.row());
    return {rows.begin(), rows.end()};
}

void TListDialog::ListView1DblClick()
{
    if (ListView1->selectionMode() == QAbstractItemView::SingleSelection) BitBtn1->click();
}

// --- TSelectChild ---

TSelectChild::TSelectChild(QWidget* parent)
    : TListDialog(parent, QStringLiteral("SelectChild"),
                  {QStringLiteral("Výběr dítěte"),
                   {354, 282},
                   {QStringLiteral("Příjmení a jméno"), QStringLiteral("Datum narození")},
                   {215, 92},
                   {8, 8, 338, 226},
                   QStringLiteral("Potvrď"),
                   QStringLiteral("Storno"),
                   {96, 246, 75, 25},
                   {184, 246, 75, 25}})
{
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
}

void TSelectChild::FillChildList(const std::vector<TPersIdent>& persons)
{
    std::vector<const TPersIdent*> rows;
    rows.reserve(persons.size());
    for (const TPersIdent& person : persons) rows.push_back(&person);
    // The user's collation. The C locale has none (it compares code points, "Zeman" before
    // "adam"), so it sorts by the language-neutral rules instead.
    const QLocale locale;
    QCollator collator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::stable_sort(rows.begin(), rows.end(), [&collator](const TPersIdent* a, const TPersIdent* b) {
        return collator.compare(a->Name, b->Name) < 0;
    });
    ListView1->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        QTableWidgetItem* name = Cell(rows[size_t(r)]->Name);
        name->setData(Qt::UserRole, int(rows[size_t(r)]->Position));
        ListView1->setItem(r, 0, name);
        ListView1->setItem(r, 1, Cell(DateToText(rows[size_t(r)]->BirthDate)));
    }
    ListView1->clearSelection();
    ListView1->setCurrentCell(-1, -1);
}

int TSelectChild::RowPosition(int row) const
{
    return ListView1->item(row, 0)->data(Qt::UserRole).toInt();
}

void TSelectChild::SelectPosition(int position)
{
    for (int row = 0; row < ListView1->rowCount(); ++row) {
        if (RowPosition(row) != position) continue;
        ListView1->setCurrentCell(row, 0);
        ListView1->selectRow(row);
        ListView1->scrollToItem(ListView1->item(row, 0));
        return;
    }
}

// --- TMeasList ---

TMeasList::TMeasList(QWidget* parent)
    : TListDialog(parent, QStringLiteral("MeasList"),
                  {QStringLiteral("Seznam měření"),
                   {552, 253},
                   {QStringLiteral("Datum"), QStringLiteral("Věk"), QStringLiteral("Výška"),
                    QStringLiteral("Hmotnost"), QStringLiteral("Obv. hlavy"), QStringLiteral("Obv. paže"),
                    QStringLiteral("Obv. břicha"), QStringLiteral("Obv. boků")},
                   {70, 45, 50, 60, 75, 70, 70, 85},
                   {8, 8, 536, 197},
                   QStringLiteral("&Potvrď"),
                   QStringLiteral("&Storno"),
                   {184, 216, 75, 25},
                   {292, 216, 75, 25}})
{
    ListView1->setFrameShadow(QFrame::Raised);
}

void TMeasList::FillMeasurementList(const std::vector<MeasurementEntry>& measurements, double birthDate)
{
    ListView1->setRowCount(int(measurements.size()));
    for (int r = 0; r < int(measurements.size()); ++r) {
        const MeasurementRecord& record = measurements[size_t(r)].Record;
        ListView1->setItem(r, 0, Cell(DateToText(record.Date)));
        ListView1->setItem(r, 1, Cell(FormatNumber("%5.2f", AgeInYears(birthDate, record.Date))));
        for (int kind = 0; kind < kMeasureKindCount; ++kind) {
            const float value = record.Value(kind);
            ListView1->setItem(r, 2 + kind, Cell(value > 0 ? FormatNumber("%5.1f", value) : QString()));
        }
    }
    ListView1->clearSelection();
    ListView1->setCurrentCell(-1, -1);
}

}  // namespace tavlin
