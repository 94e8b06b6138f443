// Reference curves for breastfed infants, read from four enciphered ".tvk" files
// (SHA-1 of the pass phrase keys an RC4 cipher whose permutation carries over from line to line).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace tavlin {

// Column 0 the abscissa (years or cm), columns 1...7 the 3rd...97th percentile weight in grams.
using BreastfedRow = std::array<double, 8>;
using BreastfedTable = std::vector<BreastfedRow>;

enum BreastfedKind : int { BreastfedWeightForAge = 0, BreastfedWeightForHeight = 1 };

// [sex][kind]
using BreastfedTables = std::array<std::array<BreastfedTable, 2>, 2>;

// The pass phrase the shipped files were sealed with; the settings may override it.
QString DefaultBreastfedPassPhrase();
// "weight for age 1.tvk", "weight for height 1.tvk", "weight for age 2.tvk", "weight for height 2.tvk".
QString BreastfedFileName(int sex, int kind);

// Leaves every table empty when any of the four files is missing. Throws ConversionError (naming
// file and line) for a token that is not a number, FileError when a file cannot be read; tables
// read before the error stay.
void LoadBreastfedTables(BreastfedTables& tables, const QString& folder, const QString& passPhrase);
// One file's lines (CR LF already removed) into a table.
BreastfedTable DecipherBreastfedLines(const QStringList& lines, const QString& passPhrase,
                                      const QString& fileNameForErrors = {});
// One file read and deciphered; errors name the file as LoadBreastfedTables does.
BreastfedTable ReadBreastfedFile(const QString& path, const QString& passPhrase);
// The inverse, for the build tool and tests: one cipher per file, each line Base64 on its own.
QStringList SealBreastfedLines(const QStringList& plainLines, const QString& passPhrase);

}  // namespace tavlin
