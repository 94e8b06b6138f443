// The program's version: --version prints it, the main window's caption shows its short form.
#pragma once

#include <QString>

namespace tavlin {

// The text up to and including its second '.': "2.3.0.0" -> "2.3.", fewer than two dots -> "".
QString ShortVersion(const QString& version);
// The program's own version ("1.0.0.0"), fixed at build time.
QString ProgramVersion();

}  // namespace tavlin
