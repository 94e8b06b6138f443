// Batch evaluation of external measurement files: a ';'-separated text file with a header line
// and one measurement per line in, a table of ages, values, percentiles and Z-scores out.
// Two passes over the file: the first only counts and checks, the second evaluates line by
// line, so memory does not grow with the number of lines.
#pragma once

#include <QString>
#include <array>
#include <exception>
#include <functional>
#include <memory>

#include "base/Errors.h"
#include "exchange/SurveySummary.h"
#include "exchange/TextInput.h"
#include "norms/Norms.h"

namespace tavlin {

class TableSink;
class VelocityColumns;

inline const char* const kExternalSheetName = "Data a výsledky";
extern const std::array<const char*, 30> kExternalColumnNames;

// The two errors of the checking pass that have message boxes of their own.
class ExternalCheckError : public TavlinError {
public:
    ExternalCheckError(QString caption, QString text, bool warning, qint64 line)
        : TavlinError(std::move(text)), caption_(std::move(caption)), warning_(warning), line_(line)
    {
    }
    const QString& caption() const { return caption_; }
    bool warning() const { return warning_; }
    qint64 line() const { return line_; }  // line of the file, the header being line 1

private:
    QString caption_;
    bool warning_;
    qint64 line_;
};

// Thrown when the progress callback asks to stop.
class EvaluationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// (work done, total work), in bytes over both passes; returning false cancels.
using ExternalProgress = std::function<bool(qint64 done, qint64 total)>;

struct ExternalFileCheck {
    qint64 dataLines = 0;
    int maxFields = 0;
    int columns = 18;
    TextEncoding encoding = TextEncoding::Windows1250;
    SurveyColumns design;  // the survey design's columns the header names
    // The children surveyed for the increment columns, when asked for; each evaluation with
    // them counts its lines afresh.
    std::shared_ptr<VelocityColumns> children;
};

// Columns of the result table for the widest line's field count.
int ExternalColumnCount(int maxFields);

// The checking pass; with velocity it also surveys the children for the increment columns (with
// two threads, on the second). Throws ExternalCheckError (a date that does not convert, a
// measurement before birth, a missing or bad value in a column of the survey design), FileError
// (missing or unreadable file, a binary file, an overlong line).
ExternalFileCheck CheckExternalFile(const QString& path, const ExternalProgress& progress = {},
                                    bool velocity = false, int threads = 1);

// With flags, one column per Z-score column follows the others ("VyskaF" for "VyskaZ", ...):
// 1 where the Z-score lies outside the limits of implausible values, 0 inside,
// kFlagOutsideReference where the value lies outside the range the reference covers (the Z-score
// column then holds -99), empty where nothing was measured.
constexpr int kFlagOutsideReference = 2;
int FlaggedColumnCount(int columns);

// The evaluation pass: one sheet, a row of column names and one row per data line. Throws
// ConversionError or ArithmeticError naming the line and the field, FileError when the file has
// changed since the check, EvaluationCancelled. With a summary, every child is added to it.
// With two threads the lines are evaluated on both, the rows written in the file's order, and
// the progress reported on the calling thread. With velocity, the fifteen increment columns of
// VelocityColumns come last, the same on one thread as on two.
void EvaluateExternalFile(const QString& path, const ExternalFileCheck& check, const NormTables& norms,
                          TableSink& sink, const ExternalProgress& progress = {}, bool flags = false,
                          SurveySummary* summary = nullptr, int threads = 1, bool velocity = false);

}  // namespace tavlin
