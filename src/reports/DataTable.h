// The one-page summary of a child as an RTF document in Windows-1250: personal data, parents,
// life events and the measured values with percentiles and Z-scores for age and height age.
// The layout is a monospaced text table: cells are placed by padding to character columns.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class QTextDocument;

#include "norms/Norms.h"
#include "records/ChildDatabase.h"
#include "records/Records.h"

namespace tavlin {

// Appends text to line so that it starts at the 1-based character column (centred: its middle
// lies there). A line already past the column receives the text with no separating space.
void PadToColumn(QString& line, const QString& text, bool centred, int column);

// A stored text (name, event) made safe for the document: "\", "{" and "}" get a backslash.
QString EscapeRtfText(const QString& text);

// The column groups of the measured-values table after the groups without plottable
// measurements were removed: 8 entries, -1 the age columns, a NormGraph, or -2 after the end.
struct ColumnGroupList {
    std::array<int, 8> Entries{};
    int PlottableTotal = 0;
};
ColumnGroupList ActiveColumnGroups(const PersonRecord& child,
                                   const std::vector<MeasurementEntry>& measurements);

// "Gestační týden: 30, věk korigován do 2 let"; the weeks alone when nothing is corrected;
// empty without a gestational age.
QString GestationLine(const PersonRecord& child, bool correctAge);
// "Cílová výška: 176,4 cm (164,1 – 188,7), SDS 0,31"; empty without both parents' heights.
QString TargetHeightLine(const PersonRecord& child, const NormTables& norms);

// In the summary table laid out on pages (its page size set), a page that begins inside the
// table of measured values begins with the child's name and the headings of the columns.
void RepeatTableHeadings(QTextDocument& paged);

// The complete document for the child, byte for byte. With correctAge a preterm child's values
// are given at corrected age (the age column shows it).
QByteArray BuildDataTable(const PersonRecord& child, const std::vector<MeasurementEntry>& measurements,
                          const NormTables& norms, bool correctAge = true);

}  // namespace tavlin
