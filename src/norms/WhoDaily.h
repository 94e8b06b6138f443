// WHO's own tables of the Child Growth Standards 2006, as WHO's software scores with them: one row
// per day of age (0-1826 days) and per 0.1 cm for weight-for-length/height, kept in the second
// norm file "normy-who.bin" beside "normy.bin", together with the range every graph covers.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "norms/LmsParameters.h"

namespace tavlin {

enum WhoTable : int {
    WhoWeightForAge = 0,
    WhoLengthForAge = 1,  // recumbent length to day 730, standing height from day 731
    WhoBmiForAge = 2,
    WhoArmForAge = 3,
    WhoWeightForLength = 4,  // 45-110 cm
    WhoWeightForHeight = 5,  // 65-120 cm
};
constexpr int kWhoTableCount = 6;
inline const char* const kWhoNormFileName = "normy-who.bin";

using WhoRow = LmsParameters;

// Rows at First, First + Step, ... (days, or cm).
struct WhoDailyTable {
    double First = 0;
    double Step = 1;
    std::vector<WhoRow> Rows;

    bool Empty() const { return Rows.empty(); }
    double Last() const { return First + Step * static_cast<double>(Rows.size() - 1); }
};

// The abscissa range a graph of "normy.bin" covers: age in days, or height in cm.
struct CoveredRange {
    float From = 0;
    float To = 0;
};

struct WhoDailyNorms {
    bool Loaded = false;
    std::array<std::array<WhoDailyTable, kWhoTableCount>, 2> Tables;
    std::array<std::array<CoveredRange, 8>, 2> Covered{};

    const WhoDailyTable& Table(int sex, int table) const { return Tables[sex][table]; }
};

// Reads "normy-who.bin"; throws FileError for a file that is not one or is cut short.
void ReadWhoNormFile(WhoDailyNorms& who, const QString& path);
// The file's bytes, as tavlin-norms writes them.
QByteArray WhoNormFileBytes(const WhoDailyNorms& who);

// L, M and S of a 0.1 cm table at `cm` (linear between rows, as WHO interpolates), or of an age
// table at a whole day. False outside the table.
bool WhoRowAt(const WhoDailyTable& table, double x, WhoRow& row);

}  // namespace tavlin
