// The program's start: application object, program folder, single instance, main window; and
// the chart picture drawn from the command line without any window.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace tavlin {

// "--dir DIR" from the arguments, otherwise the executable's folder.
QString ProgramFolderFromArguments(const QStringList& arguments, const QString& executableFolder);

// tavlin [--dir DIR] (--select POSITION | --reference SEX) --chart KIND --png OUT.png [--size WxH]
struct ChartImageRequest {
    QString folder;
    QString referenceFolder;  // norms and breastfed tables; empty: `folder`
    int position = -1;        // person-file position of the child (from 0); -1 for a reference chart
    int referenceSex = -1;    // 0 boys, 1 girls; -1 for a child's chart
    int kind = -1;            // ChartKind
    QString output;
    QSize size{566, 488};  // the chart area of the window as designed
};

// The values of --chart, --reference and --select; throw ConversionError with the text at fault.
int ParseChartKindArgument(const QString& text);
int ParseSexArgument(const QString& text);
int ParsePositionArgument(const QString& text);
// Walks arguments[1..] as "--option value" pairs and hands each to `take`. An option not in
// `allowed`, or one without its value, throws ConversionError naming it.
void ForEachOptionValue(const QStringList& arguments, const QStringList& allowed,
                        const std::function<void(const QString& option, const QString& value)>& take);

// Whether the arguments ask for a chart picture instead of the window.
bool WantsChartImage(const QStringList& arguments);
// Throws ConversionError with the argument at fault.
ChartImageRequest ParseChartImageArguments(const QStringList& arguments, const QString& executableFolder);
// Reads the norms, breastfed tables, settings and the child, draws the screen chart and writes the
// PNG whole, or nothing; throws FileError or ConversionError.
void WriteChartImage(const ChartImageRequest& request);

int RunProgram(int argc, char** argv);

}  // namespace tavlin
