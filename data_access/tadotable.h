#pragma once
// A dataset whose rows are those of one table.
#include "data_access/tcustomadodataset.h"

namespace vettrel {

class TADOTable : public TCustomADODataSet {
    Q_OBJECT
public:
    explicit TADOTable(QObject *parent = nullptr);

    QString TableName() const { return tableName_; }
    void setTableName(const QString &name);
    // On: the name goes into the statement as given, unquoted.
    bool TableDirect() const { return tableDirect_; }
    void setTableDirect(bool on);

protected:
    QString textPropertyName() const override { return QStringLiteral("TableName"); }
    bool textIsEmpty() const override { return tableName_.isEmpty(); }
    QString openText(const Session &session) const override;
    bool baseTable(const Session &session, const QList<ColumnDescription> &columns, QString &sql,
                   QString &why) const override;
    QString tableReadWhole(const Session &session) const override { return sqlName(session); }

private:
    QString sqlName(const Session &session) const;

    QString tableName_ = QStringLiteral("Fin_REESTR");
    bool tableDirect_ = false;
};

} // namespace vettrel
