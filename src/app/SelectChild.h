// The two list dialogs that pick children and measurements: TSelectChild "Výběr dítěte" and
// TMeasList "Seznam měření". Both are created for one use; single or multiple selection.
#pragma once

#include <QDialog>
#include <QRect>
#include <QStringList>
#include <vector>

#include "records/ChildDatabase.h"

class QPushButton;
class QTableWidget;

namespace tavlin {

// A fixed dialog around one report-style list with "Potvrď" and "Storno"; a double click confirms
// only while a single row can be chosen.
class TListDialog : public QDialog {
    Q_OBJECT

public:
    void SetMultiSelect(bool multiple);
    // The chosen rows, top to bottom.
    std::vector<int> SelectedRows() const;
    void ListView1DblClick();

protected:
    // The controls, reached by tests through their object names.
    QTableWidget* ListView1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Home and End go to the first and the last row (a table's own go to the row's first and
    // last cell, which whole-row selection shows as no move at all).
    bool eventFilter(QObject* watched, QEvent* event) override;

    struct Layout {
        QString caption;
        QSize client;
        QStringList columns;
        std::vector<int> widths;
        QRect list;
        QString ok, cancel;
        QRect okButton, cancelButton;
    };
    TListDialog(QWidget* parent, const QString& objectName, const Layout& layout);
};

class TSelectChild : public TListDialog {
    Q_OBJECT

public:
    explicit TSelectChild(QWidget* parent);

    // One row per entry (name, birth date), sorted by name with the locale's case-sensitive
    // collation; the birth date takes no part in the order.
    void FillChildList(const std::vector<TPersIdent>& persons);
    // The person file position of the child shown in the row.
    int RowPosition(int row) const;
    // Selects and shows the row of the child at that file position (the current one, so that the
    // arrow keys start from it); no row when it is not listed.
    void SelectPosition(int position);
};

class TMeasList : public TListDialog {
    Q_OBJECT

public:
    explicit TMeasList(QWidget* parent);

    // Row i shows entry i: date, age at the birth date given, the six values in MeasureKind order.
    void FillMeasurementList(const std::vector<MeasurementEntry>& measurements, double birthDate);
};

}  // namespace tavlin
