// What each print command prints, over plain inputs, so the main window and the command line
// share one code path: the child's charts, the reference charts of a sex, the summary table.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>

#include "charts/ChartCatalogue.h"
#include "charts/ChartRenderer.h"
#include "reports/PrintJobs.h"

class QTextDocument;

namespace tavlin {

// "Tisk grafu" and a single chart of the child ("Grafy pro vybrané dítě" > chart).
void PrintChildChart(PrintJobs& jobs, const ChartInput& input, int kind, double today);
// "Všechny grafy" of the child: every chart whose button is enabled, in kind order.
// The increment chart of a quantity (VelocityMeasure) as shown, the child named under it.
void PrintIncrementChart(PrintJobs& jobs, const ChartInput& input, int measure);
void PrintChildCharts(PrintJobs& jobs, const ChartInput& input,
                      const std::array<bool, kChartKindCount>& enabled, double today);
// A reference chart of the sex, and "Všechny grafy" of the reference charts (all twelve).
void PrintReferenceChart(PrintJobs& jobs, const ChartInput& input, int sex, int kind);
void PrintReferenceCharts(PrintJobs& jobs, const ChartInput& input, int sex);
// The summary table: its RTF read into a document and printed as "Souhrnna tabulka dat".
void PrintSummaryTable(PrintJobs& jobs, const QByteArray& rtf);
void PrintSummaryDocument(PrintJobs& jobs, const QTextDocument& document);

// A page size by name ("A4", "a5", "Letter", ...); false for an unknown name.
bool PageSizeFromName(const QString& name, QPageSize& size);

// "Tavlin Novák Jan 2026-12-14.pdf", or "Tavlin referenční grafy chlapci 2026-12-14.pdf";
// characters no file name may hold become "_".
QString SuggestedPdfName(const QString& subject, const QDate& today);
QString ChildPdfSubject(const PersonRecord& child);
QString ReferencePdfSubject(int sex);

}  // namespace tavlin
