#pragma once
// A dataset whose rows come from its SQL text.
#include "data_access/tcustomadodataset.h"
#include <QStringList>

namespace vettrel {

class TADOQuery : public TCustomADODataSet {
    Q_OBJECT
public:
    explicit TADOQuery(QObject *parent = nullptr);

    QStringList SQL() const { return sql_; }
    void setSQL(const QStringList &lines);
    // Every line followed by CR LF.
    QString SQLText() const;
    // Closes the query (even for the same text), then splits the text into lines.
    void setSQLText(const QString &text);

    // Runs the text as a command; returns the rows affected. Active is untouched.
    int ExecSQL();

protected:
    QString textPropertyName() const override { return QStringLiteral("SQL"); }
    bool textIsEmpty() const override { return sql_.isEmpty(); }
    QString openText(const Session &) const override { return SQLText(); }
    bool baseTable(const Session &session, const QList<ColumnDescription> &columns, QString &sql,
                   QString &why) const override;

private:
    QStringList sql_;
};

} // namespace vettrel
