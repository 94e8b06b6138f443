// Sub-commands of tavlin-norms. Each returns the process exit code; errors are thrown as
// TavlinError and reported by main.
#pragma once

#include <QString>
#include <QStringList>

namespace tavlin::tool {

const char* NormsUsage();
// build LMS_DIR OUT.bin | show FILE.bin | zscore FILE.bin SEX GRAPH X VALUE | normal Z | quantile P
int RunLmsCommand(const QString& command, const QStringList& args);
// build-who WHO_DIR COVERAGE.csv OUT.bin
int BuildWho(const QString& whoDir, const QString& coveragePath, const QString& outPath);
// seal --passphrase TEXT IN.csv OUT.tvk | open --passphrase TEXT FILE.tvk
int RunTvkCommand(const QString& command, const QStringList& args);

}  // namespace tavlin::tool
