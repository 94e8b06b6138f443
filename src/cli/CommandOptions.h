// The program's command-line options in one table: --help lists it, the parser accepts it, and
// the manual page is written from it.
#pragma once

#include <QString>
#include <vector>

namespace tavlin {

struct CommandOption {
    const char* name;             // "--dir"
    const char* value;            // the value's placeholder ("SLOŽKA"), nullptr for a switch
    const char* help;             // one line of Czech
    const char* alias = nullptr;  // a short name ("-h"), listed after the name
};

// Every option the program knows, in the order --help lists them.
const std::vector<CommandOption>& CommandOptions();
// The option of this name or alias; nullptr for none.
const CommandOption* FindCommandOption(const QString& name);
// "--help, -h": the name and its alias as --help and the manual page show them.
QString CommandOptionNames(const CommandOption& option);

QString CommandLineHelp();

}  // namespace tavlin
