// The program's start: application object, program folder, single instance, main window.
#pragma once

#include <QString>
#include <QStringList>

namespace tavlin {

// "--dir DIR" from the arguments, otherwise the executable's folder.
QString ProgramFolderFromArguments(const QStringList& arguments, const QString& executableFolder);

int RunProgram(int argc, char** argv);

}  // namespace tavlin
