// The program version and the short form shown in the caption.
#include "cli/Version.h"

#ifndef TAVLIN_VERSION
#define TAVLIN_VERSION ""
#endif

namespace tavlin {

QString ShortVersion(const QString& version)
{
    const qsizetype first = version.indexOf(QLatin1Char('.'));
    if (first < 0) return {};
    const qsizetype second = version.indexOf(QLatin1Char('.'), first + 1);
    return second < 0 ? QString() : version.left(second + 1);
}

QString ProgramVersion()
{
    return QStringLiteral(TAVLIN_VERSION);
}

}  // namespace tavlin
