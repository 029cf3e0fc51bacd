/*
 * Holds the query as a list of lines and joins them into the text that is opened or executed. Both
 * setters end in setSQL(), which closes the dataset and forgets the prepared statement before the
 * lines change. For editing, baseTable() accepts a result only when all its columns come from one
 * table.
 */
#include "data_access/tadoquery.h"
#include "data_access/providers/session.h"

namespace vettrel {

TADOQuery::TADOQuery(QObject *parent)
    : TCustomADODataSet(parent), sql_{QStringLiteral("Select * From GLSGrafic"), QString()}
{
    setCursorType(ctKeyset);
}

QString TADOQuery::SQLText() const
{
    QString text;
    for (const QString &line : sql_)
        text += line + QStringLiteral("\r\n");
    return text;
}

void TADOQuery::setSQL(const QStringList &lines)
{
    Close();
    forgetPreparedStatement();
    sql_ = lines;
}

void TADOQuery::setSQLText(const QString &text)
{
    // Line breaks are CR LF, LF or CR; a break at the end ends the last line.
    QStringList lines;
    // start is where the current line begins. For "a\r\nb\n" the CR at 1 yields "a" and skips the
    // LF, so start is 3; the LF at 4 yields "b" and start is 5, the text's size, so no empty third
    // line is added.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    setSQL(lines);
}

int TADOQuery::ExecSQL()
{
    return execute(SQLText());
}

bool TADOQuery::baseTable(const Session &session, const QList<ColumnDescription> &columns, QString &sql,
                          QString &why) const
{
    const ColumnDescription *first = nullptr;
    for (const ColumnDescription &c : columns) {
        // A column without a base table, such as a computed one, refuses the whole result.
        // Comparing with the previous column is enough, since that one already matched those
        // before it.
        if (c.baseTable.isEmpty() || (first && (c.baseTable != first->baseTable || c.baseSchema != first->baseSchema))) {
            why = QStringLiteral("строки этого запроса нельзя изменять: его поля взяты не из одной таблицы");
            return false;
        }
        first = &c;
    }
    // Reached with no column only when the list is empty.
    if (!first) {
        why = QStringLiteral("строки этого запроса нельзя изменять: в нём нет полей таблицы");
        return false;
    }
    // Each part is one identifier: a dot or quote inside a name stays in it.
    sql = (first->baseSchema.isEmpty() ? QString() : session.quoteColumnName(first->baseSchema) + u'.')
        + session.quoteColumnName(first->baseTable);
    return true;
}

} // namespace vettrel
