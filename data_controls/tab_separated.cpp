/*
 * Joins rows into clipboard-style text, quoting single cells where their content would otherwise
 * be read as a separator.
 */
#include "data_controls/tab_separated.h"

namespace vettrel {

namespace {
QString quoted(const QString &cell)
{
    if (!cell.contains(QLatin1Char('\t')) && !cell.contains(QLatin1Char('\n')) && !cell.contains(QLatin1Char('\r'))
        && !cell.contains(QLatin1Char('"')))
        return cell;
    QString doubled = cell;
    // The cell a"b comes out as "a""b", so a reader can tell an inner quote from the closing one.
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}
} // namespace

QString tabSeparated(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &cell : row)
            cells << quoted(cell);
        lines << cells.join(QLatin1Char('\t'));
    }
    // The last row gets no line break after it, and no rows give an empty string.
    return lines.join(QLatin1Char('\n'));
}

} // namespace vettrel
