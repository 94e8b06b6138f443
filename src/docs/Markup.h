// The text sources of the methodology pages and manuals: a small Markdown dialect turned into the
// HTML subset that QTextDocument lays out.
#pragma once

#include <QString>
#include <QStringList>

namespace tavlin {

// Headings (#, ##, ###), paragraphs (lines joined until a blank line), bullets ("- "), numbered
// items ("1. "), notes ("> "), tables ("| a | b |", a "|---|" row ends the header), figures alone
// on a line ("![caption](fig:name)", with "{right}" after it for a figure beside the text) and
// inline **bold**, *italic* and `code`. Everything else is text: '<' and '&' are escaped.
// `figures` receives the figure names in order of appearance.
QString MarkupToHtml(const QString& source, QStringList* figures = nullptr);

// The text of the first "# " heading, or "".
QString MarkupTitle(const QString& source);
// The source without its first "# " heading line.
QString MarkupWithoutTitle(const QString& source);

}  // namespace tavlin
