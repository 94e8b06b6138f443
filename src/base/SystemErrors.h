// The system's texts of the common file errors in Czech. strerror and Qt's errorString() give
// them in English where the system has no Czech messages, which reads badly inside a Czech message.
#pragma once

#include <QString>

namespace tavlin {

// The text of an errno value: Czech for the common file errors, otherwise the system's own.
QString SystemErrorText(int errnum);

// The message with the English texts of the common file errors replaced by their Czech ones.
QString WithCzechSystemErrors(const QString& message);

}  // namespace tavlin
