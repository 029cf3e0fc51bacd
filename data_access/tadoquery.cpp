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

bool TADOQuery::baseTable(const Session &, const QList<ColumnDescription> &, QString &sql, QString &) const
{
    sql.clear(); // each field where the engine says it comes from
    return true;
}

} // namespace vettrel
