// Whole exchange jobs on files, shared by the window commands and the command line:
// the table file chosen by its extension, the evaluation and the export written whole or not at all.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "exchange/DatabaseExport.h"
#include "exchange/ExternalData.h"

namespace tavlin {

class TableSink;

// ".csv" gives a CSV table, anything else a workbook. Throws FileError.
std::unique_ptr<TableSink> CreateTableFile(const QString& path);
bool IsCsvPath(const QString& path);

// Checks `input`, then evaluates it into `output`. Returns false, writing nothing, when the
// file has no data lines. Throws as CheckExternalFile and EvaluateExternalFile do.
bool EvaluateToFile(const QString& input, const QString& output, const NormTables& norms,
                    const ExternalProgress& progress = {}, bool flags = false);

// The evaluation of a checked file with data lines into `output`.
void EvaluateCheckedToFile(const QString& input, const ExternalFileCheck& check, const QString& output,
                           const NormTables& norms, const ExternalProgress& progress = {},
                           bool flags = false);

// Writes the planned export into `output` (a workbook).
void ExportToFile(const DatabaseExport& plan, const QString& output, const NormTables& norms);

// tavlin --evaluate IN --output OUT [--dir DIR] [--flags]
// tavlin --dir DIR --export OUT.xlsx [--sex boys|girls|both]
bool WantsExchangeCommand(const QStringList& arguments);
// Runs the command on the data folder (children) and the reference folder (norms) and returns
// the exit status; messages go to the standard error.
int RunExchangeCommand(const QStringList& arguments, const QString& dataFolder,
                       const QString& referenceFolder);

}  // namespace tavlin
