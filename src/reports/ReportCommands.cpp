// The print commands over plain inputs; see ReportCommands.h.
#include "reports/ReportCommands.h"

#include <QRegularExpression>
#include <QTextDocument>

#include "base/TextConvert.h"
#include "charts/IncrementChart.h"
#include "reports/ChartPrint.h"
#include "reports/DataTable.h"
#include "reports/RtfReader.h"

namespace tavlin {

void PrintChildChart(PrintJobs& jobs, const ChartInput& input, int kind, double today)
{
    const int sex = input.child ? input.child->SexIndex() : 0;
    PrintChart(jobs, input, ChartMode::Print, kind, kPrintWidthFactor, kChildHeightFactor, sex, today);
}

void PrintIncrementChart(PrintJobs& jobs, const ChartInput& input, int measure)
{
    if (!input.child || measure < 0 || measure >= kVelocityMeasureCount) return;
    jobs.BeginJob(QStringLiteral("Přírůstky"));
    const CanvasRect clip = jobs.ClipRect();
    const CanvasRect area{clip.Left, clip.Top, RoundHalfEven(clip.Right * kPrintWidthFactor),
                          RoundHalfEven(clip.Bottom * kChildHeightFactor)};
    ChartInput printing = input;
    printing.isPrinter = true;
    Canvas& canvas = jobs.JobCanvas();
    DrawIncrementChart(canvas, printing, area, input.child->SexIndex(), ChartMode::Print,
                       static_cast<VelocityMeasure>(measure), nullptr);
    canvas.SetFont(QStringLiteral("Arial"), 11, true);
    canvas.SetBrushColor(Qt::white);
    canvas.TextOut(area.Width() / 10, area.Bottom + canvas.TextHeight(QStringLiteral("M")),
                   input.child->DisplayName() + QStringLiteral(" *") + DateToText(input.child->BirthDate));
    jobs.EndJob();
}

void PrintChildCharts(PrintJobs& jobs, const ChartInput& input,
                      const std::array<bool, kChartKindCount>& enabled, double today)
{
    for (int kind = 0; kind < kChartKindCount; ++kind)
        if (enabled[kind]) PrintChildChart(jobs, input, kind, today);
}

void PrintReferenceChart(PrintJobs& jobs, const ChartInput& input, int sex, int kind)
{
    PrintChart(jobs, input, ChartMode::Reference, kind, kPrintWidthFactor, kReferenceHeightFactor, sex, 0);
}

void PrintReferenceCharts(PrintJobs& jobs, const ChartInput& input, int sex)
{
    for (int kind = 0; kind < kChartKindCount; ++kind) PrintReferenceChart(jobs, input, sex, kind);
}

void PrintSummaryDocument(PrintJobs& jobs, const QTextDocument& document)
{
    PrintRichText(jobs, document, QString::fromLatin1(kDataTableJobTitle), RepeatTableHeadings);
}

void PrintSummaryTable(PrintJobs& jobs, const QByteArray& rtf)
{
    QTextDocument document;
    ReadRtf(rtf, document);
    PrintSummaryDocument(jobs, document);
}

bool PageSizeFromName(const QString& name, QPageSize& size)
{
    static const QPageSize::PageSizeId kSizes[] = {QPageSize::A3,       QPageSize::A4,     QPageSize::A5,
                                                   QPageSize::B5,       QPageSize::Letter, QPageSize::Legal,
                                                   QPageSize::Executive};
    for (const QPageSize::PageSizeId id : kSizes) {
        if (QPageSize::key(id).compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            size = QPageSize(id);
            return true;
        }
    }
    return false;
}

QString SuggestedPdfName(const QString& subject, const QDate& today)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = QStringLiteral("Tavlin ") + subject.simplified() + QLatin1Char(' ') +
                   today.toString(Qt::ISODate) + QStringLiteral(".pdf");
    name.replace(forbidden, QStringLiteral("_"));
    return name;
}

QString ChildPdfSubject(const PersonRecord& child)
{
    return child.DisplayName();
}

QString ReferencePdfSubject(int sex)
{
    return QString::fromUtf8(sex == 1 ? "referenční grafy dívky" : "referenční grafy chlapci");
}

}  // namespace tavlin
