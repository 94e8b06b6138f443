// Every file the program stores or reads holds Windows-1250 text; inside, text is Unicode.
// These two functions are the only place where the conversion happens.
#pragma once

#include <QByteArray>
#include <QString>

namespace tavlin {

// Characters that Windows-1250 cannot hold become '?'.
QByteArray ToWin1250(const QString& text);
QString FromWin1250(const char* bytes, qsizetype length);
inline QString FromWin1250(const QByteArray& bytes)
{
    return FromWin1250(bytes.constData(), bytes.size());
}

}  // namespace tavlin
