// Reports from the command line, without any window or display:
//   tavlin [--dir DIR] --select POSITION --table OUT.rtf
//   tavlin [--dir DIR] (--select POSITION | --reference SEX) --print WHAT --pdf OUT.pdf [--page-size A4]
// WHAT is a chart kind 0-11 (or its name), "charts", "table" or "all", as the print menu has them.
#pragma once

#include <QPageSize>
#include <QString>
#include <QStringList>

namespace tavlin {

struct ReportRequest {
    enum class What { Chart, Charts, Table, All, Report };
    QString folder;
    int position = -1;      // the child's person-file position; -1 for reference charts
    int referenceSex = -1;  // 0 boys, 1 girls
    QString tableOutput;    // --table
    bool print = false;
    What what = What::Chart;
    int kind = -1;  // What::Chart
    QString pdfOutput;
    QPageSize pageSize{QPageSize::A4};
};

bool WantsReport(const QStringList& arguments);
// Throws ConversionError naming the argument at fault.
ReportRequest ParseReportArguments(const QStringList& arguments, const QString& executableFolder);
// Writes the table or the PDF whole, or nothing; throws FileError or ConversionError.
void WriteReport(const ReportRequest& request);

}  // namespace tavlin
