// Error types of the program. The core never shows a dialog: it throws one of these. In the
// window a failed command ends in the error report (app/ErrorReport.h), which shows the message
// in a "Chyba" box; callers that expect an error (a dialog checking its input, the start-up
// checks, the batch evaluation's check) catch it and say it in their own way; a command-line
// command prints it on the standard error.
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace tavlin {

class TavlinError : public std::exception {
public:
    explicit TavlinError(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// A text that is not a number or a date where one is required.
class ConversionError : public TavlinError {
public:
    using TavlinError::TavlinError;
};

// A failed open, read, write, flush, rename or copy of a file, or a file of the wrong size.
class FileError : public TavlinError {
public:
    using TavlinError::TavlinError;
};

// A calculation without a defined result (a percentile of a Z-score that is not a number,
// a rounding outside the integer range).
class ArithmeticError : public TavlinError {
public:
    using TavlinError::TavlinError;
};

}  // namespace tavlin
