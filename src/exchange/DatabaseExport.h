// The export of the child database to a workbook: "Personální data" (one row per child) and
// "Antropometrická data" (one row per measurement), with the columns the options choose. After
// those columns come the program's own: the gestational week (when an exported child has one),
// the measurement date, and the child's position in the person file, which joins the sheets.
#pragma once

#include <QString>
#include <array>
#include <vector>

#include "norms/Norms.h"
#include "records/ChildDatabase.h"

namespace tavlin {

class TableSink;

inline const char* const kPersonalSheetName = "Personální data";
inline const char* const kGrowthSheetName = "Antropometrická data";
inline const char* const kEmptyExportMessage = "Exportovaná množina dat je prázdná!";

// The choices of the export options dialog; every check box starts checked.
struct ExportOptions {
    enum SexChoice { Boys = 0, Girls = 1, Both = 2 };
    int sexChoice = Both;
    std::array<bool, 8> personal{true, true, true, true, true, true, true, true};  // CheckBox1 ... CheckBox8
    bool value = true;                                                             // CheckBox15
    bool percentile = true;                                                        // CheckBox16
    bool zScore = true;                                                            // CheckBox17
    std::array<bool, 8> quantities{true, true, true, true, true, true, true, true};  // CB1 ... CB8
    // A preterm child's ages and values at corrected age (the "Corrected age" setting).
    bool correctAge = true;

    bool Exports(std::uint8_t sex) const;
};

// An export planned over the stored data: every exported child's record and measurements are
// read here, each data file once, so the sizes are known before anything is written.
class DatabaseExport {
public:
    // `personList`: the person index in list order. Throws FileError.
    DatabaseExport(const QString& folder, const std::vector<TPersIdent>& personList,
                   const ExportOptions& options);

    int PersonalColumns() const { return personalColumns_; }
    int PersonalRows() const { return personalRows_; }
    int GrowthColumns() const { return growthColumns_; }
    int GrowthRows() const { return growthRows_; }
    // A sheet is due when its classic columns hold anything beyond the names (and ages).
    bool PersonalDue() const { return partPersonalColumns_ > 1 && personalRows_ > 2; }
    bool GrowthDue() const { return partGrowthColumns_ > 2 && growthRows_ > 2; }
    bool Empty() const { return !PersonalDue() && !GrowthDue(); }

    // Writes the due sheets; throws ArithmeticError when a needed reference is missing.
    void Write(TableSink& sink, const NormTables& norms) const;

private:
    struct Person {
        QString name;
        int position = 0;  // in the person file: the key that joins the two sheets
        PersonRecord record;
        std::vector<MeasurementEntry> measurements;
    };
    void WritePersonal(TableSink& sink) const;
    void WriteGrowth(TableSink& sink, const NormTables& norms) const;

    ExportOptions options_;
    std::vector<Person> persons_;
    int personalColumns_ = 0;  // the classic columns, then the program's own ones
    int partPersonalColumns_ = 0;
    int personalRows_ = 0;
    int growthColumns_ = 0;
    int partGrowthColumns_ = 0;
    int growthRows_ = 0;
    bool gestation_ = false;  // some exported child has a gestational age: its column is there
    bool preterm_ = false;    // some exported child is assessed at corrected age
};

}  // namespace tavlin
