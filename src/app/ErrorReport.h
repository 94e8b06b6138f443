// The window's error report: where a failed window command is shown. Every command runs through
// RunCommand; TavlinApplication catches anything that still escapes an event handler.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <utility>

namespace tavlin {

// Shows the message in a "Chyba" box over the active window.
void ReportError(const QString& message);
// Reports the exception in flight; call it from a catch block.
void ReportCurrentException();

// Runs one command; a TavlinError or std::exception ends the command and is reported. Returns
// false when the command failed.
template <typename Command>
bool RunCommand(Command&& command)
{
    try {
        std::forward<Command>(command)();
        return true;
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

class TavlinApplication : public QApplication {
public:
    TavlinApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tavlin
