// "normy-who.bin": a tag, the covered ranges, then for each sex and table the first abscissa, the
// step (both doubles, so that 0.1 cm steps stay exact enough to find a row) and the rows (L, M, S as
// floats), all little-endian.
#include "norms/WhoDaily.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "base/Errors.h"
#include "base/LittleEndian.h"

namespace tavlin {
namespace {

constexpr char kTag[8] = {'T', 'V', 'L', 'W', 'H', 'O', '0', '6'};
constexpr int kMaxRows = 4000;

class Reader {
public:
    Reader(const QByteArray& bytes, const QString& path) : bytes_(bytes), path_(path) {}

    const char* Take(qsizetype n)
    {
        if (at_ + n > bytes_.size())
            throw FileError(QStringLiteral("Soubor růstových norem \"%1\" je poškozený: končí předčasně.")
                                .arg(QDir::toNativeSeparators(path_)));
        const char* p = bytes_.constData() + at_;
        at_ += n;
        return p;
    }
    float Float() { return GetLittleEndian<float>(Take(4)); }
    double Double() { return GetLittleEndian<double>(Take(8)); }
    qint32 Int() { return qFromLittleEndian<qint32>(Take(4)); }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    const QByteArray& bytes_;
    QString path_;
    qsizetype at_ = 0;
};

}  // namespace

void ReadWhoNormFile(WhoDailyNorms& who, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor růstových norem \"%1\" nelze otevřít: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    const auto bad = [&] {
        return FileError(QStringLiteral("Soubor růstových norem \"%1\" je poškozený.")
                             .arg(QDir::toNativeSeparators(path)));
    };
    Reader in(bytes, path);
    if (std::memcmp(in.Take(sizeof kTag), kTag, sizeof kTag) != 0) throw bad();
    WhoDailyNorms read;
    for (auto& sex : read.Covered)
        for (CoveredRange& r : sex) {
            r.From = in.Float();
            r.To = in.Float();
            if (!(r.From <= r.To)) throw bad();
        }
    for (auto& sex : read.Tables)
        for (WhoDailyTable& t : sex) {
            t.First = in.Double();
            t.Step = in.Double();
            const qint32 count = in.Int();
            if (!std::isfinite(t.First) || !(t.Step > 0) || count < 2 || count > kMaxRows) throw bad();
            t.Rows.resize(static_cast<std::size_t>(count));
            for (WhoRow& r : t.Rows) {
                r.L = in.Float();
                r.M = in.Float();
                r.S = in.Float();
                if (r.L == 0 || !(r.M > 0) || !(r.S > 0)) throw bad();
            }
        }
    if (!in.AtEnd()) throw bad();
    read.Loaded = true;
    who = std::move(read);
}

QByteArray WhoNormFileBytes(const WhoDailyNorms& who)
{
    QByteArray out(kTag, sizeof kTag);
    for (const auto& sex : who.Covered)
        for (const CoveredRange& r : sex) {
            AppendLittleEndian(out, r.From);
            AppendLittleEndian(out, r.To);
        }
    for (const auto& sex : who.Tables)
        for (const WhoDailyTable& t : sex) {
            AppendLittleEndian(out, t.First);
            AppendLittleEndian(out, t.Step);
            AppendLittleEndian(out, static_cast<qint32>(t.Rows.size()));
            for (const WhoRow& r : t.Rows) {
                AppendLittleEndian(out, r.L);
                AppendLittleEndian(out, r.M);
                AppendLittleEndian(out, r.S);
            }
        }
    return out;
}

bool WhoRowAt(const WhoDailyTable& table, double x, WhoRow& row)
{
    if (table.Rows.empty()) return false;
    const double t = (x - table.First) / table.Step;
    const double last = static_cast<double>(table.Rows.size() - 1);
    // A rounding hair outside either end still belongs to the end row.
    if (!(t > -1e-6 && t < last + 1e-6)) return false;
    if (t <= 0) {
        row = table.Rows.front();
        return true;
    }
    if (t >= last) {
        row = table.Rows.back();
        return true;
    }
    const auto i = static_cast<std::size_t>(t);
    const double f = t - static_cast<double>(i);
    const WhoRow& a = table.Rows[i];
    if (f < 1e-9) {
        row = a;
        return true;
    }
    const WhoRow& b = table.Rows[i + 1];
    row = {static_cast<float>(a.L + f * (b.L - a.L)), static_cast<float>(a.M + f * (b.M - a.M)),
           static_cast<float>(a.S + f * (b.S - a.S))};
    return true;
}

}  // namespace tavlin
