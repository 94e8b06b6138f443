// The LMS growth references of "normy.bin": loading, availability, LMS evaluation,
// parameters at any abscissa, the median-height table and the height age.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "norms/VelocityNorms.h"
#include "norms/WhoDaily.h"

namespace tavlin {

enum NormGraph : int {
    HeightForAge = 0,
    WeightForAge = 1,
    BmiForAge = 2,
    WeightForHeight = 3,
    HeadForAge = 4,
    AbdomenForAge = 5,
    HipForAge = 6,
    ArmForAge = 7,
};
constexpr int kNormGraphCount = 8;
constexpr int kNormPoints = 181;
constexpr qint64 kNormFileSize = 46352;
inline const char* const kNormFileName = "normy.bin";

struct NormRecord {
    float X = 0;  // age in years, or height in cm for WeightForHeight
    float L = 0;
    float M = 0;
    float S = 0;
};

// NormTables, NormAvailability and MedianHeights: filled once at start-up, read-only after.
struct NormTables {
    std::array<std::array<std::array<NormRecord, kNormPoints>, kNormGraphCount>, 2> tables{};
    std::array<std::uint8_t, 2> availability{};
    std::array<std::array<double, kNormPoints>, 2> medianHeights{};
    // WHO's daily tables from "normy-who.bin" beside "normy.bin" (not loaded: "normy.bin" alone),
    // and the median length/height of each day up to 5 years, for the height age.
    WhoDailyNorms who;
    std::array<std::vector<double>, 2> dailyMedianHeights;
    // WHO's velocity tables from "normy-prirustky.bin" beside "normy.bin" (not loaded: no scores
    // of increments).
    VelocityNorms velocity;

    bool IsAvailable(int sex, int graph) const { return (availability[sex] >> graph) & 1; }
    const std::array<NormRecord, kNormPoints>& Graph(int sex, int graph) const { return tables[sex][graph]; }
};

// Reads "normy.bin" from `folder`; when it is missing, asks `chooseFile` (the open-file dialog of
// the main window; may be empty) for another path. Returns false when nothing was read (no file,
// dialog cancelled). Throws FileError for a short or unreadable file, leaving what was read so far.
bool LoadNorms(NormTables& norms, const QString& folder, const std::function<QString()>& chooseFile = {});
// Reads one norm file (the step after the file has been found); throws FileError.
void ReadNormFile(NormTables& norms, const QString& path);
// Reads "normy-who.bin" and "normy-prirustky.bin" when they lie beside `normPath`; throws
// FileError for a damaged one.
void ReadWhoNormsBeside(NormTables& norms, const QString& normPath);

double LmsValue(const NormRecord& record, double z);
LmsParameters NormParametersAt(const NormTables& norms, int sex, int graph, double x);
// The weight-for-height search of NormParametersAt, which NormLookup starts nearer to the height:
// the last point in use (the padding after it has X 0), the point a backward search from `start`
// stops at, and the parameters at `x` found by that search (holding the last point above it).
int LastUsedPoint(const std::array<NormRecord, kNormPoints>& points);
int ScanDown(const std::array<NormRecord, kNormPoints>& points, int start, double x);
LmsParameters WeightForHeightParametersAt(const std::array<NormRecord, kNormPoints>& points, int last,
                                          int start, double x);
// Age in years at which the sex's median height equals heightCm; -1 when it cannot be determined.
double HeightAge(const NormTables& norms, int sex, double heightCm);

// The power rule shared by LmsValue and ZScore: exponent 0 gives 1, base 0 with a positive
// exponent gives 0, an integral exponent by repeated multiplication, otherwise exp(e*ln(base)).
double LmsPower(double base, double exponent);

}  // namespace tavlin
