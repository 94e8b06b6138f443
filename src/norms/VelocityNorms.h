// WHO's growth velocity standards (2009): the distribution of the weight, length and head
// circumference gained over 1- and 2-month intervals up to 2 years, one Box-Cox row with a shift
// per interval, kept in "normy-prirustky.bin" beside "normy.bin".
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

namespace tavlin {

enum VelocityTableId : int {
    VelocityWeightOneMonth = 0,   // g, "0-4 wks", "4 wks-2 mo", "2-3 mo" ... "11-12 mo"
    VelocityWeightTwoMonths = 1,  // g, "0-2 mo" ... "22-24 mo", starting every month
    VelocityLengthTwoMonths = 2,  // cm, "0-2 mo" ... "22-24 mo"
    VelocityHeadTwoMonths = 3,    // cm, "0-2 mo" ... "10-12 mo"
};
constexpr int kVelocityTableCount = 4;
inline const char* const kVelocityNormFileName = "normy-prirustky.bin";

// A month of age is 30.4375 days; the visit "at k months" is on day round(k * 30.4375) (halves
// to even).
constexpr double kDaysPerMonth = 30.4375;
int NominalDay(double months);

// One interval: the increment x (g or cm) between the visits on FromDay and ToDay has
// z = (((x + Delta) / M)^L - 1) / (L * S).
struct VelocityRow {
    int FromDay = 0;
    int ToDay = 0;
    double L = 0;
    double M = 0;
    double S = 0;
    double Delta = 0;

    int Days() const { return ToDay - FromDay; }
};

// Rows in the order of their first day.
struct VelocityTable {
    std::vector<VelocityRow> Rows;
};

struct VelocityNorms {
    bool Loaded = false;
    std::array<std::array<VelocityTable, kVelocityTableCount>, 2> Tables;

    const VelocityTable& Table(int sex, int table) const { return Tables[sex][table]; }
};

// The increment at `z`, and the Z-score of increment `x`; false where x + Delta <= 0, below
// everything the model describes.
double VelocityValue(const VelocityRow& row, double z);
bool VelocityZScore(const VelocityRow& row, double x, double& z);

// Reads "normy-prirustky.bin"; throws FileError for a file that is not one or is cut short.
void ReadVelocityNormFile(VelocityNorms& norms, const QString& path);
// The file's bytes, as tavlin-norms writes them.
QByteArray VelocityNormFileBytes(const VelocityNorms& norms);

}  // namespace tavlin
