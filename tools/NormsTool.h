// Sub-commands of tavlin-norms. Each returns the process exit code; errors are thrown as
// TavlinError and reported by main.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavlin::tool {

const char* NormsUsage();
// build LMS_DIR OUT.bin | show FILE.bin | zscore FILE.bin SEX GRAPH X VALUE | normal Z | quantile P
int RunLmsCommand(const QString& command, const QStringList& args);
// build-who WHO_DIR COVERAGE.csv OUT.bin
int BuildWho(const QString& whoDir, const QString& coveragePath, const QString& outPath);
// build-velocity VELOCITY_DIR OUT.bin
int BuildVelocity(const QString& velocityDir, const QString& outPath);
// seal --passphrase TEXT IN.csv OUT.tvk | open --passphrase TEXT FILE.tvk
int RunTvkCommand(const QString& command, const QStringList& args);

// The reference CSVs: rows after a header that must start with `expectedHeaderStart`, cut at
// ','; a number of a cell; a ConversionError naming the file and line.
QList<QStringList> ReadCsv(const QString& path, const QString& expectedHeaderStart);
bool Number(const QString& text, double& value);
[[noreturn]] void Fail(const QString& path, int line, const QString& what);
// Writes the whole file or, on failure, nothing (throws FileError).
void WriteWhole(const QString& outPath, const QByteArray& bytes);

}  // namespace tavlin::tool
