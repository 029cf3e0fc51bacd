#include "controls/memo_text.h"

namespace vettrel {

namespace memo_text {

QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lines.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    lines.append(current);
    return lines;
}

QString joinLines(const QStringList &lines)
{
    return lines.join(QLatin1String("\r\n"));
}

QStringList appendLine(QStringList lines, const QString &line)
{
    // The last line is the unfinished one; an empty one is where the text goes.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines.append(splitLines(line));
    lines.append(QString());
    return lines;
}

} // namespace memo_text

} // namespace vettrel
