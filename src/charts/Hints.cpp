// Hint texts and the hover hit test.
#include "charts/Hints.h"

#include "base/TextConvert.h"
#include "norms/DerivedMeasures.h"
#include "norms/Scoring.h"

namespace tavlin {

namespace {
const QString kLineEnd = QStringLiteral("\n\r");
}

void HintList::Clear()
{
    entries_.clear();
    ++generation_;
}

void HintList::Resize(int count)
{
    entries_.assign(static_cast<std::size_t>(std::max(0, count)), TDescriptor{});
    ++generation_;
}

int HintList::HitTest(QPoint pt) const
{
    if (entries_.empty()) return -1;
    const int last = Size() - 1;
    int i = last;
    for (int j = 0; j < last; ++j) {
        if (entries_[j].Visible && entries_[j].Contains(pt)) {
            i = j;
            break;
        }
    }
    return entries_[i].Visible && entries_[i].Contains(pt) ? i : -1;
}

bool HintList::StillShowing(int index, std::uint64_t generation, QPoint pt) const
{
    return generation == generation_ && index >= 0 && index < Size() && entries_[index].Contains(pt);
}

const std::array<QString, 12> HintFormats{
    QStringLiteral("Věk: %-5.2f\n\rVýška: %-6.1f"),      QStringLiteral("Věk: %-5.2f\n\rDélka: %-6.1f"),
    QStringLiteral("Věk: %-5.2f\n\rHmotnost: %-6.1f"),   QStringLiteral("Věk: %-5.2f\n\rHmotnost: %-6.2f"),
    QStringLiteral("Věk: %-5.2f\n\rBMI: %-6.1f"),        QStringLiteral("Výška: %-6.1f\n\rHmotnost: %-6.1f"),
    QStringLiteral("Výška: %-6.1f\n\rHmotnost: %-6.1f"), QStringLiteral("Věk: %-5.2f\n\rObvod: %-6.1f"),
    QStringLiteral("Věk: %-5.2f\n\rObvod: %-6.1f"),      QStringLiteral("Věk: %-5.2f\n\rObvod: %-6.1f"),
    QStringLiteral("Věk: %-5.2f\n\rObvod: %-6.1f"),      QStringLiteral("Věk: %-5.2f\n\rObvod: %-6.1f"),
};

QString FormatHintPattern(const QString& pattern, const std::vector<double>& values)
{
    QString out;
    std::size_t next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        while (j < pattern.size() && QStringLiteral("-+ 0123456789.").contains(pattern[j])) ++j;
        if (j >= pattern.size()) {
            out += pattern.mid(i);
            break;
        }
        const QChar conversion = pattern[j];
        const QByteArray directive = pattern.mid(i, j - i + 1).toLatin1();
        const double value = next < values.size() ? values[next] : 0.0;
        if (conversion == QLatin1Char('d')) {
            out += FormatInteger(directive.constData(), RoundHalfEven(value));
            ++next;
        } else if (conversion == QLatin1Char('f')) {
            out += FormatNumber(directive.constData(), value);
            ++next;
        } else {
            out += pattern.mid(i, j - i + 1);
        }
        i = j;
    }
    return out;
}

QString PercentileText(double z, int width)
{
    const int percentile = PercentileFromZ(z);
    QString text = QString::number(percentile);
    if (percentile <= 0) text = QStringLiteral("<1");
    if (percentile >= 100) text = QStringLiteral(">99");
    return text.rightJustified(width);
}

std::array<QString, 2> MeasurementHintTexts(const NormTables& norms, int sex, const QString& format, double x,
                                            int factor, double value, double heightAge, int graph,
                                            double chronologicalAge, double ageYears)
{
    QString pattern = format;
    QString heightAgePrecision = QStringLiteral("2f");
    QString ageConversion = QStringLiteral("%-5.2f");
    if (factor > 1 && pattern.contains(QStringLiteral("Věk"))) {
        const qsizetype at = pattern.indexOf(QStringLiteral("%-5.2f"));
        if (at >= 0) pattern.replace(at, 6, QStringLiteral("%-5.1fM"));
        heightAgePrecision = QStringLiteral("1fM");
        ageConversion = QStringLiteral("%-5.1fM");
    }

    std::array<QString, 2> texts;
    const qsizetype firstLineEnd = pattern.indexOf(kLineEnd);
    if (chronologicalAge >= 0 && pattern.startsWith(QStringLiteral("Věk")) && firstLineEnd > 0) {
        // The age line shows the real age; the values below are assessed at the corrected one.
        pattern.insert(firstLineEnd, kLineEnd + QStringLiteral("Korig. věk: ") + ageConversion);
        texts[0] = FormatHintPattern(pattern, {chronologicalAge * factor, x * factor, value});
    } else {
        texts[0] = FormatHintPattern(pattern, {x * factor, value});
    }
    const bool weightForHeight = graph == WeightForHeight;
    // Without its reference graph a point has no percentile (the zero records would divide by 0).
    const bool reference = norms.IsAvailable(sex, graph);
    if (!reference) heightAge = -1;
    if (reference && (x <= 18.0 || weightForHeight)) {
        const Score score = ScoreOf(norms, sex, graph, value, x, weightForHeight ? ageYears : kUnknownAge);
        if (!score.Covered) {
            texts[0] += kLineEnd + QString::fromUtf8(kOutsideReferenceText);
        } else {
            texts[0] += kLineEnd + QStringLiteral("Perc: %1").arg(PercentileText(score.Z), -3) +
                        FormatHintPattern(kLineEnd + QStringLiteral("Z skóre: %-4.2f"), {score.Z});
            // Which of WHO's two tables scored a weight for length or height.
            if (score.Table == ScoredBy::WhoLength)
                texts[0] += kLineEnd + QStringLiteral("Tabulka: k délce");
            else if (score.Table == ScoredBy::WhoHeight)
                texts[0] += kLineEnd + QStringLiteral("Tabulka: k výšce");
        }
    }
    if (!weightForHeight) {
        const Score atHeightAge = heightAge >= 0 ? ScoreOf(norms, sex, graph, value, heightAge) : Score{};
        if (heightAge >= 0 && atHeightAge.Covered) {
            texts[1] = FormatHintPattern(QStringLiteral("Výšk.věk: %-5.") + heightAgePrecision,
                                         {heightAge * factor}) +
                       kLineEnd + QStringLiteral("Perc: %1").arg(PercentileText(atHeightAge.Z), -3) +
                       FormatHintPattern(kLineEnd + QStringLiteral("Z skóre: %-5.2f"), {atHeightAge.Z});
        } else {
            texts[1] = QStringLiteral("Přepočet na VV") + kLineEnd + QStringLiteral("nelze stanovit");
        }
    }
    return texts;
}

}  // namespace tavlin
