// The standard analysis of a nutrition survey from the batch's Z-scores: the shares of children
// beyond -3 ... +3 SD and the mean and SD of length/height-for-age, weight-for-age,
// weight-for-length/height and BMI-for-age, by age group and sex, each with its standard error and
// 95 % limits from the survey's design (sampling weights, clusters within strata). The children
// are gathered one by one as the lines stream through; memory grows with the clusters, never with
// the lines.
#pragma once

#include <QString>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/TextInput.h"

namespace tavlin {

class TableSink;

inline const char* const kSurveySheetName = "Souhrn";
inline const char* const kSurveyHeader =
    "Skupina;Ukazatel;Mez;N;Vážené N;Odhad;SE;Dolní mez 95 %;Horní mez 95 %";

// The input fields (from 0) that carry the design; -1 where the header names none.
struct SurveyColumns {
    int weight = -1;   // "vaha"
    int cluster = -1;  // "klastr"
    int stratum = -1;  // "vrstva"

    bool Any() const { return weight >= 0 || cluster >= 0 || stratum >= 0; }
    int Last() const { return std::max(weight, std::max(cluster, stratum)); }
};

// The design columns among the header's fields from `firstField` on, named without regard to
// case or accents ("Váha", "VAHA").
SurveyColumns FindSurveyColumns(std::string_view header, int firstField);

// The four indices, in the order of the summary.
enum SurveyIndex : int { SurveyHeightForAge, SurveyWeightForAge, SurveyWeightForHeight, SurveyBmiForAge };
constexpr int kSurveyIndexCount = 4;

// The oldest age counted: 59 completed months.
constexpr int kSurveyLastDay = 1826;

// One child as the evaluation hands it over.
struct SurveyChild {
    int ageDays = 0;
    int sex = 0;  // 0 boy, 1 girl
    double weight = 1;
    std::string_view cluster;  // empty: the child is a cluster of its own
    std::string_view stratum;  // empty: the one stratum
    // The Z-score of each index where it is measured, scored and plausible; NaN elsewhere.
    std::array<double, kSurveyIndexCount> z{
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
};

// One row of the summary. Shares are in percent; NaN leaves a cell empty.
struct SurveyRow {
    std::string group;
    std::string indicator;
    std::string limit;
    long long n = 0;
    double weighted = 0;
    double estimate = std::numeric_limits<double>::quiet_NaN();
    double se = std::numeric_limits<double>::quiet_NaN();
    double lower = std::numeric_limits<double>::quiet_NaN();
    double upper = std::numeric_limits<double>::quiet_NaN();
    bool share = true;  // false for the mean and SD of the Z-scores
};

class SurveySummary {
public:
    explicit SurveySummary(SurveyColumns design = {});
    ~SurveySummary();
    SurveySummary(SurveySummary&&) noexcept;
    SurveySummary& operator=(SurveySummary&&) noexcept;

    const SurveyColumns& Design() const { return design_; }
    void Add(const SurveyChild& child);
    // Adds what `part` (of the same design) gathered since its last merge, and empties it for the
    // next lines. Its clusters stay known to it, so a part that has met them allocates nothing
    // more. Work in proportion to the clusters and groups the part met, not to its lines.
    void Merge(SurveySummary& part);

    // The table: every group, index and limit, in the order of the output.
    std::vector<SurveyRow> Rows() const;
    long long Older() const { return older_; }
    double OlderWeight() const { return olderWeight_; }
    long long Clusters() const;
    long long Strata() const;
    // Clusters less strata; each child its own cluster where the design names none.
    long long DegreesOfFreedom() const { return Clusters() - Strata(); }
    // A line naming the design used, for the workbook's caption.
    QString DesignCaption() const;

private:
    struct Stratum;
    struct Moments;
    // A cluster's stratum, the offset of its sums there, and the groups (bits of its age groups
    // within each sex) with sums not merged yet.
    struct Cluster {
        std::size_t stratum = 0;
        std::size_t offset = 0;
        unsigned unmerged = 0;
    };
    using ClusterEntry = std::pair<const std::string, Cluster>;
    std::size_t StratumOf(std::string_view name);
    ClusterEntry& ClusterOf(const std::string& key, std::string_view stratum);

    SurveyColumns design_;
    std::vector<std::unique_ptr<Stratum>> strata_;
    std::unordered_map<std::string, std::size_t> strataByName_;
    std::unique_ptr<Moments> totals_;  // not by cluster: counts and sums for the SD
    long long older_ = 0;
    double olderWeight_ = 0;
    // Each cluster by its stratum, '\0' and its name (each stratum alone where every child is a
    // cluster).
    std::unordered_map<std::string, Cluster> clusters_;
    // Sums not merged yet, in the order they were first met: clusters, or strata where every
    // child is a cluster.
    std::vector<ClusterEntry*> unmergedClusters_;
    std::vector<std::size_t> unmergedStrata_;
    std::string key_;
    // The last child's: files usually keep a cluster's children together.
    std::string lastKey_;
    ClusterEntry* lastCluster_ = nullptr;
};

// Student's t quantile: the t below which a share `p` of the distribution with `df` degrees of
// freedom lies.
double StudentQuantile(double p, double df);

// The summary as a sheet: with a caption line naming the design, or (for the CSV) the table alone.
void WriteSurveySummary(const SurveySummary& summary, TableSink& sink, bool caption);

}  // namespace tavlin
