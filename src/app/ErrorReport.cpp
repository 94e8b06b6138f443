// The application's error report: every failed command ends in one "Chyba" box.
#include "app/ErrorReport.h"

#include <new>

#include "app/MessageBox.h"
#include "base/Errors.h"
#include "base/SystemErrors.h"

namespace tavlin {

void ReportError(const QString& message)
{
    MessageBox::error(QApplication::activeWindow(), WithCzechSystemErrors(message));
}

void ReportCurrentException()
{
    try {
        throw;
    } catch (const TavlinError& e) {
        ReportError(e.message());
    } catch (const std::bad_alloc&) {
        ReportError(QStringLiteral("Nedostatek paměti."));
    } catch (const std::exception& e) {
        ReportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("Neznámá chyba."));
    }
}

TavlinApplication::TavlinApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TavlinApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

}  // namespace tavlin
