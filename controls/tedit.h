#pragma once
// A one-line text box. Like the original toolkit's edit it selects its whole
// text when it gets the focus other than by the mouse.
#include "controls/tcolor.h"
#include "controls/tcontrol.h"

#include <QLineEdit>

namespace vettrel {

class TEdit : public QLineEdit, public TControl {
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent);

    QString Text() const { return text(); }
    void setText(const QString &text);

    TColor Color() const { return color_; }
    void setColor(TColor color);
    TColor FontColor() const;
    void setFontColor(TColor color);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    TColor color_ = clWindow;
};

} // namespace vettrel
