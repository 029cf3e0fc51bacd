#pragma once
// The base of the main window: a client area of a design size, a minimum
// outer size (frame included), centring on the whole desktop at first show,
// the anchors of its controls applied on every resize, the tab order of the
// controls' TabOrder numbers, and the focus on the first control in tab
// order when the window first becomes active.
#include "controls/tcolor.h"

#include <QRect>
#include <QWidget>

namespace vettrel {

class TControl;

// Where a window of outer size `outer` stands when centred on `desktop`:
// never left of or above the desktop's top-left corner.
QPoint desktopCenterPosition(const QRect &desktop, const QSize &outer);

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }
    void setClientSize(int width, int height) { resize(width, height); }
    void setColor(TColor color);
    TColor Color() const { return color_; }

    // Outer size, frame and caption bar included. Without a window manager
    // no frame is known and the design frame stands in for it.
    void setOuterMinimumSize(QSize size);
    void setDesignFrame(QMargins frame) { designFrame_ = frame; }
    QSize outerMinimumSize() const { return outerMinimum_; }

    // Links the focusable controls in the order of their TabOrder numbers,
    // a container's controls at the container's place.
    void applyTabOrder();
    // The focusable widgets in tab order, as applyTabOrder links them.
    QList<QWidget *> tabChain() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updateMinimumSize();
    void frameMayHaveChanged();
    void placeAtDesktopCenter();
    void focusFirstControl();

    TColor color_ = clBtnFace;
    QSize outerMinimum_;
    QMargins frame_;
    QMargins designFrame_;
    QSize designSize_;
    QSize forcedSize_;
    bool placed_ = false;
    bool activated_ = false;
    bool recentred_ = false;
};

} // namespace vettrel
