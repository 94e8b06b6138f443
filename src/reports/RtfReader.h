// A small reader for the RTF the program writes (and a little more): groups, the font table,
// Windows-1250 text with \'hh escapes, bold, italic, sizes, centring and superscript. It fills a
// QTextDocument so the viewer and the printer show the summary table without any other parser.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace tavlin {

// The font family that stands in for an RTF font name: the metric-compatible Liberation faces
// for Times New Roman, Courier New and Arial (with or without the " CE" suffix).
QString SubstituteFontFamily(const QString& rtfName);

// Replaces the document's contents with the text of `rtf`. Malformed input (unbalanced braces,
// a truncated escape, unknown control words) never throws: what could be read is shown.
// Returns false when the input was not well formed.
bool ReadRtf(const QByteArray& rtf, QTextDocument& document);

}  // namespace tavlin
