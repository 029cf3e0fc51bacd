#pragma once
// The memo's text as the original toolkit gave it: lines separated by CR LF.
// The memo itself keeps a list of lines (one per paragraph of its document);
// these pure functions convert between the two forms.
#include <QString>
#include <QStringList>

namespace vettrel {

namespace memo_text {

// Lines of a text, split at CR LF, LF and CR. A text ending in a line break
// ends in an empty line; the empty text is one empty line.
QStringList splitLines(const QString &text);

// The text of a list of lines: the lines joined with CR LF.
QString joinLines(const QStringList &lines);

// The lines after appending a text as one new line, which shows as several
// when the text holds line breaks. The line is followed by a line break, so
// appending to an emptied memo gives the text followed by CR LF.
QStringList appendLine(QStringList lines, const QString &line);

} // namespace memo_text

} // namespace vettrel
