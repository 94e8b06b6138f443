// Weighted shares and means with Taylor-linearised variances: each cluster is a primary sampling
// unit within its stratum, drawn with replacement; a subgroup is a domain of the whole design, so
// its variance runs over every cluster, those without its children adding zeros.
//
// For a ratio R = sum(w y) / sum(w) over a domain, a cluster's linearised total is
// (Y_c - R N_c) / W with Y_c and N_c the cluster's sums of w y and w. Within a stratum only the
// sums of Y_c, N_c, Y_c^2, Y_c N_c and N_c^2 over its clusters are needed, so where every child is
// a cluster of its own (no cluster column) the children go straight into those sums.
#include "exchange/SurveySummary.h"

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "base/TextConvert.h"
#include "exchange/RowBuilder.h"
#include "exchange/Table.h"

namespace tavlin {

namespace {

// Age groups in completed months (a month being 30.4375 days): 0-5, 6-11, 12-23, ... 48-59.
constexpr int kAgeGroups = 6;
constexpr int kAgeGroupFirstMonth[kAgeGroups + 1] = {0, 6, 12, 24, 36, 48, 60};
constexpr double kDaysPerMonth = 30.4375;
const char* const kAgeGroupNames[kAgeGroups] = {"0-5 m",   "6-11 m",  "12-23 m",
                                                "24-35 m", "36-47 m", "48-59 m"};
const char* const kSexNames[2] = {"chlapci", "dívky"};
// All, each age group, girls and boys, each age group of girls and then of boys.
constexpr int kGroups = 1 + kAgeGroups + 2 + 2 * kAgeGroups;

// Per group: for each index its domain's weight, then the weights beyond each of the six limits
// and the weighted Z-scores; then the combined shares' domain and their two shares.
constexpr int kLimits = 6;
constexpr int kPerIndex = 2 + kLimits;
constexpr int kCombined = kSurveyIndexCount * kPerIndex;
constexpr int kVars = kCombined + 3;
constexpr int kSums = kGroups * kVars;
// A cluster keeps the sums of the age groups within each sex only (the other groups' sums are
// theirs added up), so a child touches one group's sums.
constexpr int kFineGroups = 2 * kAgeGroups;
constexpr int kFirstFineGroup = 3 + kAgeGroups;
constexpr int kClusterSums = kFineGroups * kVars;

const char* const kIndexNames[kSurveyIndexCount] = {"výška/věk", "hmotnost/věk", "hmotnost/výška", "BMI/věk"};
const char* const kLimitNames[kLimits] = {"< -3", "< -2", "< -1", "> +1", "> +2", "> +3"};
const char* const kCombinedNames[2] = {"výška/věk < -2 a hmotnost/výška < -2",
                                       "výška/věk < -2 a hmotnost/výška > +2"};

bool BeyondLimit(double z, int limit)
{
    static constexpr double kAt[kLimits] = {-3, -2, -1, 1, 2, 3};
    return limit < 3 ? z < kAt[limit] : z > kAt[limit];
}

// The variable whose sum is the domain's weight.
constexpr int DomainOf(int var)
{
    return var >= kCombined ? kCombined : var / kPerIndex * kPerIndex;
}

std::array<int, 4> GroupsOf(int ageDays, int sex)
{
    const int months = static_cast<int>(std::floor(ageDays / kDaysPerMonth));
    int age = 0;
    while (age + 1 < kAgeGroups && months >= kAgeGroupFirstMonth[age + 1]) ++age;
    const int girl = sex == 1 ? 1 : 0;
    return {0, 1 + age, girl ? 1 + kAgeGroups : 2 + kAgeGroups,
            3 + kAgeGroups + (girl ? 0 : kAgeGroups) + age};
}

std::string GroupName(int group)
{
    if (group == 0) return "vše";
    if (group <= kAgeGroups) return kAgeGroupNames[group - 1];
    if (group <= kAgeGroups + 2) return kSexNames[group == kAgeGroups + 1 ? 1 : 0];
    const int k = group - kAgeGroups - 3;
    return std::string(kSexNames[k < kAgeGroups ? 1 : 0]) + ' ' + kAgeGroupNames[k % kAgeGroups];
}

// A child's contributions to the variables of one group (the same in each of its groups).
void ChildValues(const SurveyChild& child, double (&y)[kVars])
{
    std::fill(std::begin(y), std::end(y), 0.0);
    const double w = child.weight;
    for (int i = 0; i < kSurveyIndexCount; ++i) {
        const double z = child.z[static_cast<std::size_t>(i)];
        if (std::isnan(z)) continue;
        double* v = y + i * kPerIndex;
        v[0] = w;
        for (int l = 0; l < kLimits; ++l) v[1 + l] = BeyondLimit(z, l) ? w : 0.0;
        v[1 + kLimits] = w * z;
    }
    const double ha = child.z[SurveyHeightForAge];
    const double wh = child.z[SurveyWeightForHeight];
    if (!std::isnan(ha) && !std::isnan(wh)) {
        y[kCombined] = w;
        y[kCombined + 1] = ha < -2 && wh < -2 ? w : 0.0;
        y[kCombined + 2] = ha < -2 && wh > 2 ? w : 0.0;
    }
}

// Sums over a stratum's clusters of a variable's total Y, Y^2 and Y times its domain's total.
struct Moment {
    double y = 0;
    double yy = 0;
    double yn = 0;
};

void Fold(Moment* moments, const double* y)
{
    for (int v = 0; v < kVars; ++v) {
        const double n = y[DomainOf(v)];
        if (n == 0) continue;
        moments[v].y += y[v];
        moments[v].yy += y[v] * y[v];
        moments[v].yn += y[v] * n;
    }
}

// Regularised incomplete beta function by its continued fraction (modified Lentz).
double BetaFraction(double a, double b, double x)
{
    constexpr double kTiny = 1e-300;
    double c = 1;
    double d = 1 - (a + b) * x / (a + 1);
    if (std::fabs(d) < kTiny) d = kTiny;
    d = 1 / d;
    double h = d;
    for (int m = 1; m <= 10000; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
        d = 1 + aa * d;
        c = 1 + aa / c;
        d = std::fabs(d) < kTiny ? 1 / kTiny : 1 / d;
        c = std::fabs(c) < kTiny ? kTiny : c;
        h *= d * c;
        aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
        d = 1 + aa * d;
        c = 1 + aa / c;
        d = std::fabs(d) < kTiny ? 1 / kTiny : 1 / d;
        c = std::fabs(c) < kTiny ? kTiny : c;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < 1e-15) break;
    }
    return h;
}

double IncompleteBeta(double a, double b, double x)
{
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const double front =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2)) return front * BetaFraction(a, b, x) / a;
    return 1 - front * BetaFraction(b, a, 1 - x) / b;
}

double StudentDistribution(double t, double df)
{
    const double tail = 0.5 * IncompleteBeta(df / 2, 0.5, df / (df + t * t));
    return t >= 0 ? 1 - tail : tail;
}

}  // namespace

double StudentQuantile(double p, double df)
{
    if (!(df > 0) || !(p > 0 && p < 1)) return std::numeric_limits<double>::quiet_NaN();
    if (p < 0.5) return -StudentQuantile(1 - p, df);
    double low = 0;
    double high = 1;
    while (StudentDistribution(high, df) < p) high *= 2;
    for (int k = 0; k < 200 && high - low > 1e-13 * high; ++k) {
        const double mid = (low + high) / 2;
        (StudentDistribution(mid, df) < p ? low : high) = mid;
    }
    return (low + high) / 2;
}

SurveyColumns FindSurveyColumns(std::string_view header, int firstField)
{
    SurveyColumns found;
    const TextEncoding encoding = IsValidUtf8(header) ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    int field = 0;
    std::size_t start = 0;
    while (start <= header.size()) {
        const std::size_t end = std::min(header.find(';', start), header.size());
        if (field >= firstField) {
            QString name = DecodeText(header.substr(start, end - start), encoding)
                               .normalized(QString::NormalizationForm_D)
                               .trimmed()
                               .toLower();
            name.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
            int* column = name == QLatin1String("vaha")     ? &found.weight
                          : name == QLatin1String("klastr") ? &found.cluster
                          : name == QLatin1String("vrstva") ? &found.stratum
                                                            : nullptr;
            if (column && *column < 0) *column = field;
        }
        ++field;
        start = end + 1;
    }
    return found;
}

struct SurveySummary::Stratum {
    // With a cluster column, each cluster's sums (kSums of them); without one, the moments of the
    // children, each a cluster of its own.
    std::vector<double> clusterSums;
    std::vector<Moment> moments;
    long long clusters = 0;
};

// Not by cluster: the children counted and the sums behind each SD.
struct SurveySummary::Moments {
    struct Sums {
        long long n = 0;
        double w = 0;
        double wz = 0;
        double wzz = 0;
    };
    std::array<std::array<Sums, kSurveyIndexCount + 1>, kGroups> groups{};
};

SurveySummary::SurveySummary(SurveyColumns design) : design_(design), totals_(std::make_unique<Moments>()) {}
SurveySummary::~SurveySummary() = default;
SurveySummary::SurveySummary(SurveySummary&&) noexcept = default;
SurveySummary& SurveySummary::operator=(SurveySummary&&) noexcept = default;

SurveySummary::Stratum& SurveySummary::StratumOf(std::string_view name)
{
    auto it = strataByName_.find(std::string(name));
    if (it == strataByName_.end()) {
        it = strataByName_.emplace(std::string(name), strata_.size()).first;
        strata_.push_back(std::make_unique<Stratum>());
        if (design_.cluster < 0) strata_.back()->moments.resize(kSums);
    }
    return *strata_[it->second];
}

void SurveySummary::Add(const SurveyChild& child)
{
    if (child.ageDays > kSurveyLastDay) {
        ++older_;
        olderWeight_ += child.weight;
        return;
    }
    double y[kVars];
    ChildValues(child, y);
    const std::array<int, 4> groups = GroupsOf(child.ageDays, child.sex);
    for (const int g : groups) {
        auto& sums = totals_->groups[static_cast<std::size_t>(g)];
        for (int i = 0; i <= kSurveyIndexCount; ++i) {
            const bool counted =
                i < kSurveyIndexCount ? !std::isnan(child.z[static_cast<std::size_t>(i)]) : y[kCombined] != 0;
            if (!counted) continue;
            Moments::Sums& s = sums[static_cast<std::size_t>(i)];
            ++s.n;
            s.w += child.weight;
            if (i < kSurveyIndexCount) {
                const double z = child.z[static_cast<std::size_t>(i)];
                s.wz += child.weight * z;
                s.wzz += child.weight * z * z;
            }
        }
    }

    // The child's stratum and cluster as one key, built in a reused buffer: no allocation per
    // child, and none at all while the file keeps a cluster's children together.
    key_.assign(child.stratum);
    key_ += '\0';
    if (design_.cluster >= 0) key_ += child.cluster;
    if (!lastStratum_ || key_ != lastKey_) {
        auto it = clusters_.find(key_);
        if (it == clusters_.end()) {
            Stratum& stratum = StratumOf(child.stratum);
            const std::size_t h = strataByName_.at(std::string(child.stratum));
            std::size_t offset = 0;
            if (design_.cluster >= 0) {
                offset = stratum.clusterSums.size();
                stratum.clusterSums.resize(offset + kClusterSums, 0.0);
                ++stratum.clusters;
            }
            it = clusters_.emplace(key_, std::pair{h, offset}).first;
        }
        Stratum& stratum = *strata_[it->second.first];
        lastStratum_ = &stratum;
        lastSums_ = design_.cluster >= 0 ? stratum.clusterSums.data() + it->second.second : nullptr;
        lastKey_ = key_;
    }
    if (design_.cluster < 0) {
        // Each child a cluster of its own.
        ++lastStratum_->clusters;
        for (const int g : groups) Fold(lastStratum_->moments.data() + g * kVars, y);
        return;
    }
    double* sums = lastSums_ + (groups[3] - kFirstFineGroup) * kVars;
    for (int v = 0; v < kVars; ++v) sums[v] += y[v];
}

long long SurveySummary::Clusters() const
{
    long long n = 0;
    for (const auto& s : strata_) n += s->clusters;
    return n;
}

long long SurveySummary::Strata() const
{
    return static_cast<long long>(strata_.size());
}

std::vector<SurveyRow> SurveySummary::Rows() const
{
    // Each stratum's moments, folded from its clusters where there are clusters.
    std::vector<std::vector<Moment>> folded;
    for (const auto& s : strata_) {
        if (design_.cluster < 0) {
            folded.push_back(s->moments);
            continue;
        }
        std::vector<Moment> m(kSums);
        std::vector<double> all(kSums);
        for (std::size_t c = 0; c < s->clusterSums.size(); c += kClusterSums) {
            std::fill(all.begin(), all.end(), 0.0);
            for (int f = 0; f < kFineGroups; ++f) {
                const double* fine = s->clusterSums.data() + c + f * kVars;
                const bool girl = f < kAgeGroups;
                const int age = f % kAgeGroups;
                for (const int g : {0, 1 + age, girl ? 1 + kAgeGroups : 2 + kAgeGroups, kFirstFineGroup + f})
                    for (int v = 0; v < kVars; ++v) all[static_cast<std::size_t>(g * kVars + v)] += fine[v];
            }
            for (int g = 0; g < kGroups; ++g) Fold(m.data() + g * kVars, all.data() + g * kVars);
        }
        folded.push_back(std::move(m));
    }
    const double df = static_cast<double>(DegreesOfFreedom());
    const double t = StudentQuantile(0.975, df);

    // The weighted mean of a variable over its domain in a group, with its standard error.
    const auto estimate = [&](int g, int v, double& mean, double& se) {
        const int d = DomainOf(v);
        double weight = 0;
        double total = 0;
        for (const auto& m : folded) {
            weight += m[static_cast<std::size_t>(g * kVars + d)].y;
            total += m[static_cast<std::size_t>(g * kVars + v)].y;
        }
        mean = total / weight;
        double variance = 0;
        for (std::size_t h = 0; h < folded.size(); ++h) {
            const Moment& my = folded[h][static_cast<std::size_t>(g * kVars + v)];
            const Moment& mn = folded[h][static_cast<std::size_t>(g * kVars + d)];
            const double sum = (my.y - mean * mn.y) / weight;
            const double squares = (my.yy - 2 * mean * my.yn + mean * mean * mn.yy) / (weight * weight);
            const auto k = static_cast<double>(strata_[h]->clusters);
            // A stratum of one cluster is centred on the overall mean, which is zero.
            variance += k > 1 ? k / (k - 1) * (squares - sum * sum / k) : squares;
        }
        se = std::sqrt(std::max(variance, 0.0));
    };

    std::vector<SurveyRow> rows;
    for (int g = 0; g < kGroups; ++g) {
        const std::string group = GroupName(g);
        for (int i = 0; i <= kSurveyIndexCount; ++i) {
            const Moments::Sums& sums =
                totals_->groups[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)];
            const bool combined = i == kSurveyIndexCount;
            const int base = combined ? kCombined : i * kPerIndex;
            const int shares = combined ? 2 : kLimits;
            const auto row = [&](std::string indicator, std::string limit) -> SurveyRow& {
                rows.push_back({group, std::move(indicator), std::move(limit), sums.n, sums.w});
                return rows.back();
            };
            for (int l = 0; l < shares; ++l) {
                SurveyRow& r =
                    combined ? row(kCombinedNames[l], "obojí") : row(kIndexNames[i], kLimitNames[l]);
                if (sums.n == 0) continue;
                double p = 0;
                double se = 0;
                estimate(g, base + 1 + l, p, se);
                r.estimate = 100 * p;
                r.se = 100 * se;
                if (p <= 0 || p >= 1) {
                    r.lower = r.upper = r.estimate;
                } else if (!std::isnan(t)) {
                    // Limits on the logit scale, turned back into shares.
                    const double logit = std::log(p / (1 - p));
                    const double half = t * se / (p * (1 - p));
                    r.lower = 100 / (1 + std::exp(-(logit - half)));
                    r.upper = 100 / (1 + std::exp(-(logit + half)));
                }
            }
            if (combined) continue;
            SurveyRow& mean = row(kIndexNames[i], "průměr");
            SurveyRow& sd = row(kIndexNames[i], "SD");
            mean.share = sd.share = false;
            if (sums.n == 0) continue;
            double m = 0;
            double se = 0;
            estimate(g, base + 1 + kLimits, m, se);
            mean.estimate = m;
            mean.se = se;
            if (!std::isnan(t)) {
                mean.lower = m - t * se;
                mean.upper = m + t * se;
            }
            if (sums.n > 1) {
                const double n = static_cast<double>(sums.n);
                const double wm = sums.wz / sums.w;
                sd.estimate = std::sqrt(std::max(sums.wzz / sums.w - wm * wm, 0.0) * n / (n - 1));
            }
        }
    }
    SurveyRow older{"starší 59 m (nezapočteno)", "", "", older_, olderWeight_};
    rows.push_back(older);
    return rows;
}

QString SurveySummary::DesignCaption() const
{
    const long long df = DegreesOfFreedom();
    if (!design_.Any())
        return QStringLiteral(
                   "Prostý náhodný výběr (bez vah, klastrů a vrstev): každé dítě je samostatným "
                   "klastrem; stupně volnosti %1.")
            .arg(df);
    const QString weights =
        design_.weight >= 0 ? QStringLiteral("váhy ze sloupce vaha") : QStringLiteral("bez vah");
    const QString clusters = design_.cluster >= 0
                                 ? QStringLiteral("klastry ze sloupce klastr: %1").arg(Clusters())
                                 : QStringLiteral("každé dítě samostatným klastrem");
    const QString strata = design_.stratum >= 0 ? QStringLiteral("vrstvy ze sloupce vrstva: %1").arg(Strata())
                                                : QStringLiteral("bez vrstev");
    return QStringLiteral("Návrh výběru: %1; %2; %3; stupně volnosti %4.")
        .arg(weights, clusters, strata)
        .arg(df);
}

void WriteSurveySummary(const SurveySummary& summary, TableSink& sink, bool caption)
{
    constexpr int kColumns = 9;
    sink.BeginSheet(QString::fromUtf8(kSurveySheetName), kColumns);
    RowBuilder row(kColumns, QString(DecimalSeparator()).toStdString());
    if (caption) {
        row.Clear();
        const QByteArray text = summary.DesignCaption().toUtf8();
        row.Text(1, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        sink.WriteRow(row.Cells());
    }
    row.Clear();
    std::string_view header(kSurveyHeader);
    for (int c = 1; c <= kColumns; ++c) {
        const std::size_t end = std::min(header.find(';'), header.size());
        row.Text(c, header.substr(0, end));
        header.remove_prefix(std::min(end + 1, header.size()));
    }
    sink.WriteRow(row.Cells());
    for (const SurveyRow& r : summary.Rows()) {
        row.Clear();
        row.Text(1, r.group);
        row.Text(2, r.indicator);
        row.Text(3, r.limit);
        row.Integer(4, r.n, 0, 0);
        if (r.n > 0) row.Fixed(5, r.weighted, 0, 4, 4);
        const int decimals = r.share ? 3 : 4;
        const double values[4] = {r.estimate, r.se, r.lower, r.upper};
        for (int k = 0; k < 4; ++k)
            if (!std::isnan(values[k])) row.Fixed(6 + k, values[k], 0, decimals, decimals);
        sink.WriteRow(row.Cells());
    }
}

}  // namespace tavlin
