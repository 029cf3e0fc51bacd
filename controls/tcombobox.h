#pragma once
// An editable text field with a drop-down list. OnSelect fires when an item
// of the list is chosen: picked from the list, stepped to with the arrow keys,
// or typed and completed to an item and confirmed with Enter. Other typed
// text and setting ItemIndex from code fire nothing.
#include "controls/event_guard.h"
#include "controls/tcolor.h"
#include "controls/tcontrol.h"

#include <QComboBox>

namespace vettrel {

class TComboBox : public QComboBox, public TControl {
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent);

    QStringList Items() const;
    void setItems(const QStringList &items);
    int ItemIndex() const { return currentIndex(); }
    void setItemIndex(int index) { setCurrentIndex(index); }
    QString Text() const { return currentText(); }
    void setText(const QString &text) { setEditText(text); }
    // Height of one row of the drop-down list.
    void setItemHeight(int pixels);

    TColor FontColor() const;
    void setFontColor(TColor color);

    TNotifyEvent OnSelect;
};

} // namespace vettrel
