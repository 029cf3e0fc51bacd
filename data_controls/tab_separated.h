#pragma once
// Rows of cells as tab-separated text, the way spreadsheets and other
// database tools paste it: a tab between cells, a line break between rows,
// and a cell that holds a tab, a line break or a double quote quoted, with
// its quotes doubled.
#include <QList>
#include <QStringList>

namespace vettrel {

QString tabSeparated(const QList<QStringList> &rows);

} // namespace vettrel
