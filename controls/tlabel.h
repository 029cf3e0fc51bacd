#pragma once
// A caption painted on the parent's surface; it takes no focus and no clicks.
#include "controls/tcolor.h"
#include "controls/tcontrol.h"

#include <QLabel>

namespace vettrel {

class TLabel : public QLabel, public TControl {
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent);

    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }

    TColor FontColor() const;
    void setFontColor(TColor color);
};

} // namespace vettrel
