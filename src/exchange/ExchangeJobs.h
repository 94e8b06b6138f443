// Whole exchange jobs on files, shared by the window commands and the command-line commands
// (src/cli), which hand over files and norms, never arguments: the table file chosen by its
// extension, the evaluation and the export written whole or not at all.
#pragma once

#include <QString>
#include <memory>

#include "exchange/DatabaseExport.h"
#include "exchange/ExternalData.h"

namespace tavlin {

class TableSink;

// ".csv" gives a CSV table, anything else a workbook. Throws FileError.
std::unique_ptr<TableSink> CreateTableFile(const QString& path);
bool IsCsvPath(const QString& path);
// The cores this process may run on.
int UsableCores();

// The survey's summary an evaluation writes besides its table.
struct SummaryOutput {
    QString path;        // a file of its own (.csv or .xlsx); empty for none
    bool sheet = false;  // a sheet after the table of a workbook output
    bool Wanted() const { return sheet || !path.isEmpty(); }
};

// The summary with a table output: a sheet of a workbook, or beside a CSV file the CSV file
// "NAME souhrn.csv".
SummaryOutput SummaryWith(const QString& output);

// Checks `input`, then evaluates it into `output` (empty: the summary alone). Returns false,
// writing nothing, when the file has no data lines. Throws as CheckExternalFile and
// EvaluateExternalFile do.
bool EvaluateToFile(const QString& input, const QString& output, const NormTables& norms,
                    const ExternalProgress& progress = {}, bool flags = false,
                    const SummaryOutput& summary = {}, bool velocity = false);

// The evaluation of a checked file with data lines into `output`.
void EvaluateCheckedToFile(const QString& input, const ExternalFileCheck& check, const QString& output,
                           const NormTables& norms, const ExternalProgress& progress = {}, bool flags = false,
                           const SummaryOutput& summary = {}, bool velocity = false);

// Writes the planned export into `output` (a workbook).
void ExportToFile(const DatabaseExport& plan, const QString& output, const NormTables& norms);

}  // namespace tavlin
