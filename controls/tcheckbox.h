#pragma once
// A tick box. Its click handler runs after the state changed, for a mouse
// click and for Space alike. Setting Checked from code fires nothing: the
// handlers never tick a box, and a silent assignment keeps it that way.
#include "controls/event_guard.h"
#include "controls/tcolor.h"
#include "controls/tcontrol.h"

#include <QCheckBox>

namespace vettrel {

class TCheckBox : public QCheckBox, public TControl {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget *parent);

    bool Checked() const { return isChecked(); }
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }

    TColor FontColor() const;
    void setFontColor(TColor color);

    TNotifyEvent OnClick;

protected:
    // The whole rectangle takes a click, not only the mark and the caption.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace vettrel
