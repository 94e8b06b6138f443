// One parse of the command line into one request: the mode, the folder, the selection, the
// outputs and the options. A command line the program cannot carry out gives a CommandLineError.
#pragma once

#include <QPageSize>
#include <QSize>
#include <QString>
#include <QStringList>

#include "base/Errors.h"

namespace tavlin {

enum class CommandMode {
    Window,      // no mode option: the main window
    Help,        // --help, -h
    Version,     // --version, -v
    ChartImage,  // --png
    Report,      // --table, --print (with --pdf)
    Evaluate,    // --evaluate
    Export,      // --export
};

struct CommandLineRequest {
    CommandMode mode = CommandMode::Window;
    // --dir, absolute and clean; empty when not given (the program's own folders are used).
    QString folder;

    // The selection: a child of the person file (from 0), or the reference charts of a sex.
    int position = -1;      // --select; -1 for reference charts
    int referenceSex = -1;  // --reference: 0 boys, 1 girls

    // The outputs, absolute paths.
    QString output;       // --png, --output (with --evaluate) or --export
    QString tableOutput;  // --table
    QString pdfOutput;    // --pdf
    QString input;        // --evaluate
    QString summary;      // --summary (with --evaluate)

    // The options of the modes.
    int kind = -1;         // --chart, or the chart --print names
    QSize size{566, 488};  // --size; the chart area of the window as designed
    enum class What { Chart, Charts, Table, All, Report };
    bool print = false;  // --print
    What what = What::Chart;
    QPageSize pageSize{QPageSize::A4};
    bool flags = false;     // --flags
    bool velocity = false;  // --velocity
    int sexChoice = 2;      // --sex: ExportOptions::SexChoice, both by default
};

// A command line that cannot be carried out. Status 2: the line itself is wrong (an unknown
// option, a missing value), and the message points to --help; status 1: the line is well formed
// but its mode cannot work with it.
class CommandLineError : public TavlinError {
public:
    CommandLineError(QString message, int status) : TavlinError(std::move(message)), status_(status) {}
    int status() const { return status_; }
    // What the program writes to the standard error.
    QString text() const;

private:
    int status_;
};

// Parses the arguments (the program name first). Throws CommandLineError.
CommandLineRequest ParseCommandLine(const QStringList& arguments);

// The values of --chart, --reference and --select; throw ConversionError with the text at fault.
int ParseChartKindArgument(const QString& text);
int ParseSexArgument(const QString& text);
int ParsePositionArgument(const QString& text);

}  // namespace tavlin
