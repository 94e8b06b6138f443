// tavlin-norms: builds, seals and inspects the reference files the program ships.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "base/Errors.h"
#include "tools/NormsTool.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        std::fputs(tavlin::tool::NormsUsage(), stderr);
        return 2;
    }
    const QString command = args.takeFirst();
    try {
        if (command == "build" || command == "build-who" || command == "build-velocity" ||
            command == "show" || command == "zscore" || command == "normal" || command == "quantile")
            return tavlin::tool::RunLmsCommand(command, args);
        if (command == "seal" || command == "open") return tavlin::tool::RunTvkCommand(command, args);
    } catch (const tavlin::TavlinError& e) {
        std::fprintf(stderr, "tavlin-norms: %s\n", e.what());
        return 1;
    }
    std::fputs(tavlin::tool::NormsUsage(), stderr);
    return 2;
}
