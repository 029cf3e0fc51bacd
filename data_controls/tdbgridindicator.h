#pragma once
// The grid's indicator column: no row numbers; at the current row a triangle
// while browsing, an I-beam while editing, an asterisk while inserting.
#include <QHeaderView>

namespace vettrel {

class TDBGridIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit TDBGridIndicator(QWidget *parent);
    void setModel(QAbstractItemModel *model) override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QMetaObject::Connection markWatch_;
};

} // namespace vettrel
