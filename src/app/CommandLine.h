// The program's command-line options in one table, and the check that answers --help and
// --version and refuses a wrong command line before any window or display is needed.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tavlin {

struct CommandOption {
    const char* name;   // "--dir"
    const char* value;  // the value's placeholder ("SLOŽKA"), nullptr for a switch
    const char* help;   // one line of Czech
};

// Every option the program knows, in the order --help lists them.
const std::vector<CommandOption>& CommandOptions();

struct CommandLineVerdict {
    bool exit = false;  // answered or refused: end without starting the program
    int status = 0;
    QString output;  // for stdout
    QString error;   // for stderr
};

// Looks at the arguments (the program name first); exit is false when the program may start.
CommandLineVerdict CheckCommandLine(const QStringList& arguments);
QString CommandLineHelp();

}  // namespace tavlin
