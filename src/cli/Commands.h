// The commands that write a file and end, each a small function on the parsed request and the
// program folder opened read-only.
#pragma once

#include "cli/CommandLine.h"
#include "cli/FolderOpening.h"

namespace tavlin {

// --png: the chart the window would show, written whole as a PNG picture or not at all.
void WriteChartImage(const CommandLineRequest& request, FolderOpening& folder);
// --table and --print: the summary table (RTF) or a PDF of what the print menu would print.
void WriteReport(const CommandLineRequest& request, FolderOpening& folder);
// --evaluate: the batch evaluation of a file of measurements into a workbook or a CSV table.
void EvaluateFile(const CommandLineRequest& request, FolderOpening& folder);
// --export: the children of the database into a workbook.
void ExportDatabase(const CommandLineRequest& request, FolderOpening& folder);

// Runs the request's command (a mode other than the window, --help and --version) on these
// folders and returns the exit status; messages go to the standard error. The application
// object the mode needs (QGuiApplication for pictures and prints) must exist.
int RunCommandLine(const CommandLineRequest& request, const ProgramFolders& folders);

}  // namespace tavlin
