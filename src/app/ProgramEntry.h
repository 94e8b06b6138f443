// The program's start: the command line parsed once, then either a command that writes a file
// and ends, or the application object, program folder, single instance and main window.
#pragma once

namespace tavlin {

int RunProgram(int argc, char** argv);

}  // namespace tavlin
