// Builds the summary table document; see DataTable.h.
#include "reports/DataTable.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <utility>

#include "base/TextConvert.h"
#include "base/Win1250.h"
#include "charts/ChartCatalogue.h"
#include "charts/Hints.h"
#include "norms/CorrectedAge.h"
#include "norms/DerivedMeasures.h"
#include "norms/Scoring.h"
#include "norms/TargetHeight.h"
#include "records/ChildAge.h"

namespace tavlin {

namespace {

const QString kPar = QStringLiteral("\\par ");

// One printed item of the personal or parental data.
struct TVarDes {
    QString Value;  // the value text, already made from its kind
    int Column;
    const char* Caption;
    const char* Units;
};

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Kind 2: the number with the pattern when positive, otherwise nothing.
// Numbers of one document, with the separator looked up once.
struct Numbers {
    QChar separator = DecimalSeparator();
    QString Real(const char* pattern, double value) const { return FormatNumber(pattern, value, separator); }
};

QString RealText(const char* pattern, double value)
{
    return value > 0 ? FormatNumber(pattern, value) : QString();
}
// Kind 3: the number in decimal unless 0.
QString WordText(unsigned value)
{
    return value != 0 ? QString::number(value) : QString();
}

QString Heading(const QString& text, bool italic)
{
    return QStringLiteral("\\b") + (italic ? QStringLiteral("\\i") : QString()) + QLatin1Char(' ') + text +
           QStringLiteral("\\b0") + (italic ? QStringLiteral("\\i0") : QString()) + kPar;
}

void AppendPersonalData(QString& doc, const PersonRecord& child, bool correctAge)
{
    const std::array<TVarDes, 4> items{{
        {DateToText(child.BirthDate), 0, "Datum narození: ", ""},
        {child.SexIndex() == 1 ? Text("dívka") : Text("chlapec"), 36, "Pohlaví: ", ""},
        {RealText("%4.1f", child.BirthLength / 10.0), 0, "Porodní délka: ", " [cm]"},
        // As entered: 50 g matter for a preterm baby.
        {RealText("%4.2f", child.BirthWeight), 36, "Porodní hmotnost: ", " [kg]"},
    }};
    QString buffer;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TVarDes& item = items[i];
        if (i > 0 && item.Column < items[i - 1].Column) {
            doc += buffer + kPar;
            buffer.clear();
        }
        if (!item.Value.isEmpty())
            PadToColumn(buffer, Text(item.Caption) + item.Value + Text(item.Units), false, item.Column);
    }
    if (!buffer.isEmpty()) doc += buffer + kPar;
    const QString gestation = GestationLine(child, correctAge);
    if (!gestation.isEmpty()) doc += gestation + kPar;
    doc += kPar;
}

void AppendParents(QString& doc, const PersonRecord& child)
{
    static const std::array<const char*, 2> headings{"Otec ", "Matka "};
    for (int p = 0; p < 2; ++p) {
        const ParentData& parent = child.Parents[p];
        const double index = BodyMassIndex(parent.Height, parent.Weight);
        const QString bmi = index > 0 ? FormatNumber("%4.1f", index) : QString();
        const std::array<TVarDes, 4> items{{
            {WordText(parent.BirthYear), 1, "Nar: ", ""},
            {WordText(parent.Height), 11, "Výška: ", " [cm]"},
            {RealText("%5.1f", parent.Weight), 27, "Hmotnost: ", " [kg]"},
            {bmi, 48, "BMI: ", " [kg/m\\super 2\\nosupersub ]"},
        }};
        QString buffer;
        bool any = false;
        for (const TVarDes& item : items) {
            PadToColumn(buffer, Text(item.Caption) + item.Value + Text(item.Units), false, item.Column);
            any = any || !item.Value.isEmpty();
        }
        if (any) doc += Heading(Text(headings[p]), true) + buffer + kPar;
    }
}

void AppendLifeEvents(QString& doc, const PersonRecord& child)
{
    bool any = false;
    for (const LifeEvent& event : child.LifeEvents) any = any || event.Date > 0;
    if (any) {
        doc += kPar;
        doc += Heading(Text("Důležité události pro vývoj dítěte "), true);
        doc += Heading(Text("Věk dítěte [roky]    Událost "), false);
        for (const LifeEvent& event : child.LifeEvents) {
            if (!(event.Date > 0)) continue;
            QString line;
            PadToColumn(line, FormatNumber("%4.2f", AgeInYears(child.BirthDate, event.Date)), true, 10);
            PadToColumn(line, EscapeRtfText(event.Text), false, 21);
            doc += line + kPar;
        }
    }
    doc += kPar;
}

// --- The measured-values table ---

struct GroupColumns {
    int Graph;  // NormGraph
    int Kind;   // the ChartKind whose plottability decides the group
    std::array<const char*, 3> Caption;
};
constexpr std::array<GroupColumns, kNormGraphCount> kGroups{{
    {HeightForAge, HeightTo18, {"Výška", "", "[cm]"}},
    {WeightForAge, WeightTo18, {"Hmotnost", "", "[kg]"}},
    {BmiForAge, Bmi, {"BMI", "", "[kg/m2]"}},
    {WeightForHeight, -1, {"", "", ""}},
    {HeadForAge, HeadTo3, {"Obvod", "hlavy", "[cm]"}},
    {AbdomenForAge, Abdomen, {"Obvod", "břicha", "[cm]"}},
    {HipForAge, Hip, {"Obvod", "boků", "[cm]"}},
    {ArmForAge, Arm, {"Obvod", "paže", "[cm]"}},
}};
constexpr std::array<int, 8> kInitialGroups{-1,         HeightForAge, WeightForAge,  BmiForAge,
                                            HeadForAge, ArmForAge,    AbdomenForAge, HipForAge};

constexpr std::array<std::array<const char*, 3>, 6> kFixedHeadings{{
    {"Věk", "", "[roky]"},              // age, column 4
    {"Výškový", "věk (VV)", "[roky]"},  // height age, column 17
    {"Perc.", "", "[%]"},               // s + 21
    {"Z skóre", "", "[1]"},             // s + 28
    {"Perc.", "na VV", "[%]"},          // s + 37
    {"Z skóre", "na VV", "[1]"},        // s + 45
}};

// The groups shown by the block starting at position p, with their offsets.
struct BlockGroup {
    int Graph;
    int Offset;
};
std::vector<BlockGroup> BlockGroups(const ColumnGroupList& groups, int p)
{
    std::vector<BlockGroup> result;
    for (int position = p; position <= p + 1; ++position) {
        const int entry = groups.Entries[position];
        if (entry >= 0) result.push_back({entry, position % 2 == 0 ? 0 : 41});
    }
    return result;
}

void AppendBlock(QString& doc, const ColumnGroupList& groups, int p, const PersonRecord& child,
                 const std::vector<MeasurementEntry>& measurements, const NormTables& norms, bool correctAge)
{
    const Numbers n;
    const bool ageBlock = groups.Entries[p] == -1;
    const std::vector<BlockGroup> block = BlockGroups(groups, p);
    const int sex = child.SexIndex();

    doc += QStringLiteral("\\b\\fs18 ");
    for (int row = 0; row < 3; ++row) {
        QString line;
        PadToColumn(line, Text(kFixedHeadings[0][row]), true, 4);
        if (ageBlock) PadToColumn(line, Text(kFixedHeadings[1][row]), true, 17);
        for (const BlockGroup& g : block) {
            PadToColumn(line, Text(kGroups[g.Graph].Caption[row]), true, g.Offset + 14);
            PadToColumn(line, Text(kFixedHeadings[2][row]), true, g.Offset + 21);
            PadToColumn(line, Text(kFixedHeadings[3][row]), true, g.Offset + 28);
            PadToColumn(line, Text(kFixedHeadings[4][row]), true, g.Offset + 37);
            PadToColumn(line, Text(kFixedHeadings[5][row]), true, g.Offset + 45);
            // The BMI unit gets its superscript 2 as soon as its group is placed.
            if (line.contains(QLatin1String("m2")))
                line.replace(QLatin1String("m2]"), QLatin1String("m\\super 2\\nosupersub ] "));
        }
        doc += line + kPar;
    }
    doc += QStringLiteral("\\b0 ");

    for (int i = 0; i < static_cast<int>(measurements.size()); ++i) {
        bool belongs = ageBlock;
        for (const BlockGroup& g : block)
            belongs = belongs || IsPlottable(child, measurements, i, kGroups[g.Graph].Kind, true);
        if (!belongs) continue;
        const MeasurementRecord& m = measurements[i].Record;
        const double age = AssessmentAgeOf(child, m.Date, correctAge);
        const double heightAge = HeightAge(norms, sex, m.Value(MeasureHeight));
        QString line;
        line.reserve(128);
        PadToColumn(line, n.Real("%5.2f", age), true, 4);
        if (ageBlock)
            PadToColumn(line, heightAge > 0 ? n.Real("%5.2f", heightAge) : QStringLiteral(" ----"), true, 17);
        for (const BlockGroup& g : block) {
            const double v = ChartValue(m, kGroups[g.Graph].Kind);
            if (!(v > 0)) continue;
            const int s = g.Offset;
            PadToColumn(line, n.Real("%5.1f", v), true, s + 13);
            // Outside the reference's range the dashes of a missing value.
            const Score atAge = ScoreOf(norms, sex, g.Graph, v, age);
            if (!atAge.Covered) {
                PadToColumn(line, QStringLiteral("---"), true, s + 21);
                PadToColumn(line, QStringLiteral("---"), true, s + 28);
            } else {
                PadToColumn(line, PercentileText(atAge.Z, 3), true, s + 21);
                PadToColumn(line, n.Real("%5.2f", atAge.Z), true, s + 28);
            }
            const Score atHeightAge =
                heightAge < 0 ? Score{0, false} : ScoreOf(norms, sex, g.Graph, v, heightAge);
            if (!atHeightAge.Covered) {
                PadToColumn(line, QStringLiteral("---"), true, s + 37);
                PadToColumn(line, QStringLiteral("---"), true, s + 45);
            } else {
                PadToColumn(line, PercentileText(atHeightAge.Z, 3), true, s + 37);
                PadToColumn(line, n.Real("%5.2f", atHeightAge.Z), true, s + 45);
            }
        }
        if (!line.isEmpty()) {
            doc += line;
            doc += kPar;
        }
    }
    doc += kPar;
}

}  // namespace

void PadToColumn(QString& line, const QString& text, bool centred, int column)
{
    qsizetype n = line.size() + (centred ? text.size() / 2 : 0);
    if (n < column - 1) line.resize(line.size() + (column - 1 - n), QLatin1Char(' '));
    line += text;
}

QString EscapeRtfText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

ColumnGroupList ActiveColumnGroups(const PersonRecord& child,
                                   const std::vector<MeasurementEntry>& measurements)
{
    ColumnGroupList groups;
    groups.Entries = kInitialGroups;
    int position = 1;
    while (position <= 7 && groups.Entries[position] >= 0) {
        const int count = CountPlottable(child, measurements, kGroups[groups.Entries[position]].Kind, true);
        groups.PlottableTotal += count;
        if (count == 0) {
            for (int k = position; k < 7; ++k) groups.Entries[k] = groups.Entries[k + 1];
            groups.Entries[7] = -2;
        } else {
            ++position;
        }
    }
    return groups;
}

QString GestationLine(const PersonRecord& child, bool correctAge)
{
    if (!IsKnownGestation(child.GestationWeeks)) return {};
    QString line = Text("Gestační týden: ") + QString::number(child.GestationWeeks);
    const int years = CorrectionYears(CorrectionWeeks(child, correctAge));
    if (years == 1) line += Text(", věk korigován do 1 roku");
    if (years == 2) line += Text(", věk korigován do 2 let");
    return line;
}

QString TargetHeightLine(const PersonRecord& child, const NormTables& norms)
{
    const auto target =
        ComputeTargetHeight(norms, child.SexIndex(), child.Parents[0].Height, child.Parents[1].Height);
    if (!target) return {};
    return Text("Cílová výška: ") + FormatNumber("%.1f", target->TargetCm) + QStringLiteral(" cm (") +
           FormatNumber("%.1f", target->LowerCm) + Text(" – ") + FormatNumber("%.1f", target->UpperCm) +
           QStringLiteral("), SDS ") + FormatNumber("%.2f", target->TargetSds);
}

namespace {

const char* const kNameCaption = "Příjmení a jméno: ";
const char* const kValuesCaption = "Naměřené a vypočtené hodnoty";

bool IsBold(const QTextBlock& block)
{
    const QTextBlock::iterator first = block.begin();
    return !first.atEnd() && first.fragment().charFormat().fontWeight() >= QFont::Bold;
}

// The page of the block's first line: a line that does not fit at a page's foot moves to the
// next page, while its block keeps its place.
int PageOf(const QTextDocument& doc, const QTextBlock& block)
{
    const double page = doc.pageSize().height();
    double top = doc.documentLayout()->blockBoundingRect(block).top();
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0)
        top = layout->position().y() + layout->lineAt(0).y();
    return page > 0 ? static_cast<int>(top / page) : 0;
}

// Copies the blocks' texts with their character formats before the cursor, each as a block.
void InsertCopies(QTextCursor& at, const std::vector<QTextBlock>& blocks)
{
    for (const QTextBlock& block : blocks) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            at.insertText(it.fragment().text(), it.fragment().charFormat());
        at.insertBlock();
    }
}

}  // namespace

void RepeatTableHeadings(QTextDocument& paged)
{
    QTextBlock name;
    std::vector<QTextBlock> headings;  // of the column block being read
    bool inValues = false;
    bool inRows = false;
    int previousPage = 0;
    int repeatPage = -1;   // the page of the last repetition
    bool rowAfter = true;  // a row followed it on its page (else the page is too short for more)
    for (QTextBlock block = paged.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const int page = PageOf(paged, block);
        const int lastPage = std::exchange(previousPage, page);
        if (text.startsWith(Text(kNameCaption))) name = block;
        if (text.startsWith(Text(kValuesCaption))) {
            inValues = true;
            continue;
        }
        if (!inValues) continue;
        if (text.trimmed().isEmpty()) {  // the end of a column block, seen on no page
            previousPage = lastPage;
            headings.clear();
            inRows = false;
            continue;
        }
        const bool heading = !inRows && IsBold(block);
        if (heading) headings.push_back(block);
        inRows = !heading;
        if (inRows && page == repeatPage) rowAfter = true;
        if (page == lastPage || !name.isValid() || !rowAfter) continue;

        // This block starts a page, which is to start with the name and the headings: before a
        // block's first heading the name alone, before a row the name and the headings again.
        // Headings parted from their first row go to the new page with it.
        const bool firstHeading = heading && headings.size() == 1;
        const bool parted = !firstHeading && (heading || block.previous() == headings.back());
        std::vector<QTextBlock> copies{name};
        if (!firstHeading && !parted) copies.insert(copies.end(), headings.begin(), headings.end());
        QTextCursor at(firstHeading || parted ? headings.front() : block);
        const int start = at.position();
        at.beginEditBlock();
        InsertCopies(at, copies);
        at.setPosition(start);
        if (parted) {
            QTextBlockFormat format = at.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            at.setBlockFormat(format);
        }
        at.endEditBlock();
        // Read on after the name's copy: the headings that follow it are this block's headings.
        block = at.block();
        headings.clear();
        inRows = false;
        previousPage = repeatPage = PageOf(paged, block);
        rowAfter = false;
    }
}

QByteArray BuildDataTable(const PersonRecord& child, const std::vector<MeasurementEntry>& measurements,
                          const NormTables& norms, bool correctAge)
{
    QString doc;
    doc.reserve(4096 + 500 * static_cast<qsizetype>(measurements.size()));
    const QString name = EscapeRtfText(QLocale().toUpper(child.Surname) + QLatin1Char(' ') + child.FirstName);

    doc += QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029\\deflangfe1029\\deftab708{\\fonttbl{"
        "\\f0\\froman\\fprq2"
        "\\fcharset238{\\*\\fname Times New Roman;}Times New Roman "
        "CE;}{\\f1\\fmodern\\fprq1\\fcharset238{\\*\\fname "
        "Courier New;}Courier New CE;}}\\viewkind4\\uc1\\pard\\nowidctlpar");
    doc += Text(
        "\\qc\\b\\f0\\fs32 Souhrnná tabulka antropometrických dat "
        "\\par\\pard\\nowidctlpar\\b0\\f1\\fs22\\par ");
    doc += Text("Příjmení a jméno: \\b ") + name + QStringLiteral("\\b0") + kPar;

    AppendPersonalData(doc, child, correctAge);
    AppendParents(doc, child);
    const QString target = TargetHeightLine(child, norms);
    if (!target.isEmpty()) doc += target + kPar;
    AppendLifeEvents(doc, child);

    const ColumnGroupList groups = ActiveColumnGroups(child, measurements);
    if (groups.PlottableTotal > 0) {
        doc += Heading(Text("Naměřené a vypočtené hodnoty "), true);
        for (int p = 0; p <= 6 && groups.Entries[p] != -2; p += 2)
            AppendBlock(doc, groups, p, child, measurements, norms, correctAge);
    }
    doc += QLatin1Char('}');
    return ToWin1250(doc);
}

}  // namespace tavlin
