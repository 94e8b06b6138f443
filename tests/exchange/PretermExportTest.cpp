// The export of a preterm child: the gestational age column after the classic columns, present
// only when an exported child has one and saying whether ages are corrected, and the growth rows
// at corrected age.
#include <QDate>
#include <QTemporaryDir>

#include "base/TextConvert.h"
#include "exchange/DatabaseExport.h"
#include "exchange/ExchangeTestSupport.h"
#include "norms/DerivedMeasures.h"

namespace tavlin {
namespace {

using test::RecordingSink;
using test::StoredSheet;

class PretermExport : public test::DatabaseFolder {
protected:
    void SetUp() override
    {
        DatabaseFolder::SetUp();
        if (IsSkipped()) return;
        for (const int weeks : {30, 0}) {
            PersonRecord child;
            child.Surname = weeks ? QStringLiteral("Předčasná") : QStringLiteral("Včasná");
            child.FirstName = QStringLiteral("Eva");
            child.Sex = 1;
            child.BirthDate = kBirth;
            child.GestationWeeks = std::uint8_t(weeks);
            child.Id = MakePersonId(child.Surname);
            db->WritePersonRecord(child, -1);
            MeasurementRecord m;
            m.Id = child.Id;
            m.Date = kBirth + 183;
            m.SetValue(MeasureWeight, 6.5f);
            db->WriteMeasurementRecord(m, -1);
        }
        db->LoadPersonList();
    }
    RecordingSink Export(const ExportOptions& options)
    {
        RecordingSink sink;
        DatabaseExport(dir.path(), db->PersonList(), options).Write(sink, *norms);
        return sink;
    }
    // The row of a child in a sheet (names are unique here).
    static int RowOf(const StoredSheet& sheet, const std::string& name)
    {
        for (int r = 1; r <= static_cast<int>(sheet.rows.size()); ++r)
            if (sheet.Text(r, 1) == name) return r;
        return -1;
    }

    const double kBirth = DayNumber(QDate(2020, 1, 1));
};

TEST_F(PretermExport, GestationColumnAndCorrectedAges)
{
    const RecordingSink sink = Export(ExportOptions{});
    const StoredSheet& personal = sink.sheets.at(0);
    EXPECT_EQ(personal.columns, 23);  // the 21 classic columns, the weeks, the child's position
    EXPECT_EQ(personal.Text(1, 3), "Datum narození");
    EXPECT_EQ(personal.Text(1, 4), "Porodní délka");
    EXPECT_EQ(personal.Text(1, 22), "Gestační týden");
    EXPECT_EQ(personal.Text(2, 22), "věk korigován");
    EXPECT_EQ(personal.Text(1, 23), "Pozice dítěte");
    const int preterm = RowOf(personal, "Předčasná Eva");
    EXPECT_EQ(personal.Text(preterm, 22), "30");
    EXPECT_EQ(personal.At(preterm, 22).kind, CellKind::Number);
    EXPECT_EQ(personal.Text(preterm, 23), "0");
    EXPECT_EQ(personal.Text(RowOf(personal, "Včasná Eva"), 22), "");
    ExportOptions uncorrected;
    uncorrected.correctAge = false;
    EXPECT_EQ(Export(uncorrected).sheets.at(0).Text(2, 22), "věk nekorigován");

    // 183 days old, ten weeks early: 113 days of corrected age.
    const double corrected = 113 / 365.25;
    const double real = 183 / 365.25;
    for (const bool correct : {true, false}) {
        SCOPED_TRACE(correct);
        ExportOptions options;
        options.correctAge = correct;
        const RecordingSink both = Export(options);
        const StoredSheet& growth = both.sheets.at(1);
        const int row = RowOf(growth, "Předčasná Eva");
        const double age = correct ? corrected : real;
        EXPECT_EQ(growth.Text(row, 2), FormatNumber("%6.3f", age).toStdString());
        // Weight: value, percentile, Z-score in columns 6 to 8.
        EXPECT_EQ(growth.Text(row, 8),
                  FormatNumber("%5.2f", ZScore(*norms, 1, WeightForAge, 6.5, age)).toStdString());
        const int other = RowOf(growth, "Včasná Eva");
        EXPECT_EQ(growth.Text(other, 2), FormatNumber("%6.3f", real).toStdString());
    }

    // A child born at term has nothing corrected: the weeks without the remark.
    PersonRecord first = db->ReadPersonRecord(0);
    first.GestationWeeks = 39;
    db->WritePersonRecord(first, 0);
    EXPECT_EQ(Export(ExportOptions{}).sheets.at(0).Text(2, 22), "");

    // The column belongs to the exported children: the girls without weeks alone have none.
    first.GestationWeeks = 0;
    db->WritePersonRecord(first, 0);
    EXPECT_EQ(Export(ExportOptions{}).sheets.at(0).columns, 22);

    // Nothing chosen on the personal sheet: no sheet, although the program's columns would fill one.
    ExportOptions nothing;
    nothing.personal.fill(false);
    first.GestationWeeks = 30;
    db->WritePersonRecord(first, 0);
    EXPECT_FALSE(DatabaseExport(dir.path(), db->PersonList(), nothing).PersonalDue());
}

}  // namespace
}  // namespace tavlin
