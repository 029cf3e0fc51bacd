#pragma once
// A framed group of radio buttons in one column, spread evenly over the frame
// below its caption. OnClick runs only when the selected item changes: by the
// user (mouse or keys) or by code setting ItemIndex, in which case it runs
// before setItemIndex returns and its failures reach the caller.
#include "controls/event_guard.h"
#include "controls/tcolor.h"
#include "controls/tcontrol.h"

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;

namespace vettrel {

class TRadioGroup : public QGroupBox, public TControl {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent);

    QString Caption() const { return title(); }
    void setCaption(const QString &caption);
    QStringList Items() const;
    void setItems(const QStringList &items);

    // -1 when no item is selected.
    int ItemIndex() const { return itemIndex_; }
    void setItemIndex(int index);

    // Own background; by default the group shows its parent's colour.
    void setColor(TColor color);
    TColor FontColor() const;
    void setFontColor(TColor color);

    QRadioButton *button(int index) const { return buttons_.value(index); }

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void arrangeButtons();
    void showSelection();
    void followSelectionWithTab();
    void userToggled(int id, bool checked);

    QButtonGroup *group_;
    QList<QRadioButton *> buttons_;
    int itemIndex_ = -1;
    bool updating_ = false;
};

} // namespace vettrel
