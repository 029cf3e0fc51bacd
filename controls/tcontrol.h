#pragma once
// What every control of the window shares, whatever Qt widget it is:
// geometry in parent pixels, visibility, z-order, tab order, hint and anchors.
// Mixed into each control class next to its Qt widget base.
#include <QFlags>
#include <QRect>
#include <QString>

class QWidget;

namespace vettrel {

enum class TAnchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
Q_DECLARE_FLAGS(TAnchors, TAnchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAnchors)

class TControl {
public:
    explicit TControl(QWidget *self) : self_(self) {}
    virtual ~TControl() = default;
    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int left);
    void setTop(int top);
    void setWidth(int width);
    void setHeight(int height);
    void setBounds(int left, int top, int width, int height);

    // The control's own flag, whatever its parent shows.
    bool Visible() const;
    bool Enabled() const;

    // Make visible and put on top of the siblings; to the top; to the bottom.
    void Show();
    void Hide();
    void BringToFront();
    void SendToBack();

    // Position in the parent's tab order; -1 for none.
    int TabOrder() const { return tabOrder_; }
    void assignTabOrder(int order) { tabOrder_ = order; }

    // Hint text; a CR (character 13) separates its lines.
    QString Hint() const { return hint_; }
    void setHint(const QString &hint);

    // Anchors take effect against the parent's size at the time they are set.
    TAnchors Anchors() const { return anchors_; }
    void setAnchors(TAnchors anchors);
    // Moves and sizes the control for its parent's new client size.
    void applyAnchors(QSize parentSize);

    QWidget *widget() const { return self_; }

private:
    QWidget *self_;
    int tabOrder_ = -1;
    QString hint_;
    TAnchors anchors_ = TAnchor::akLeft | TAnchor::akTop;
    QRect designRect_;
    QSize designParentSize_;
};

} // namespace vettrel
