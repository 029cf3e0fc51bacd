/*
 * Shows a list of texts as radio buttons in an etched frame and keeps the chosen one as
 * itemIndex_, with -1 for none. A choice made in code goes through setItemIndex, one made by the
 * user through userToggled; both update the Tab entry and then fire OnClick. The updating_ flag
 * keeps the first path from setting off the second. Button ids equal positions in the list, so an
 * id can be used directly as an item index.
 */
#include "controls/tradiogroup.h"

#include "controls/tfont.h"

#include <QButtonGroup>
#include <QEvent>
#include <QPainter>
#include <QRadioButton>

namespace vettrel {

namespace {
// An item's row takes a click over its whole width, blank beyond the text included.
class GroupButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};
} // namespace

TRadioGroup::TRadioGroup(QWidget *parent) : QGroupBox(parent), TControl(this), group_(new QButtonGroup(this))
{
    // idToggled also reports changes made by setChecked, which is why userToggled checks
    // updating_.
    connect(group_, &QButtonGroup::idToggled, this, &TRadioGroup::userToggled);
}

void TRadioGroup::setCaption(const QString &caption) { setTitle(caption); }

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (auto *b : buttons_)
        items.append(b->text());
    return items;
}

void TRadioGroup::setItems(const QStringList &items)
{
    // A deleted button leaves its QButtonGroup by itself, so the ids can be given out again from
    // 0.
    qDeleteAll(buttons_);
    buttons_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new GroupButton(items.at(i), this);
        // The button inherits the group's text colour, which would otherwise colour its mark too.
        keepStandardMarks(b);
        group_->addButton(b, i);
        buttons_.append(b);
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
    }
    // The index survives new items if it still fits: 2 stays with three items and becomes -1 with
    // two. OnClick does not fire for this.
    if (itemIndex_ >= items.size())
        itemIndex_ = -1;
    showSelection();
    arrangeButtons();
}

void TRadioGroup::setItemIndex(int index)
{
    // Any index out of range means no selection.
    if (index < -1 || index >= buttons_.size())
        index = -1;
    if (index == itemIndex_)
        return;
    // The index and buttons are brought up to date before the handler runs, so it sees the new
    // selection.
    itemIndex_ = index;
    showSelection();
    fireFromCode(OnClick, this);
}

void TRadioGroup::showSelection()
{
    updating_ = true;
    // An exclusive group refuses to uncheck its checked button, which index -1 requires.
    group_->setExclusive(false);
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(i == itemIndex_);
    group_->setExclusive(true);
    updating_ = false;
    followSelectionWithTab();
}

void TRadioGroup::followSelectionWithTab()
{
    // Tab enters the group on its selected item (on the first while none is);
    // Qt alone would enter on whichever item last had the focus.
    for (int i = 0; i < buttons_.size(); ++i) {
        // With item 1 of three selected, only that button takes Tab; the others still take focus
        // by click. With -1 all take Tab.
        const bool entry = itemIndex_ < 0 || i == itemIndex_;
        buttons_[i]->setFocusPolicy(entry ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void TRadioGroup::userToggled(int id, bool checked)
{
    // Going from item 0 to item 2 reports 0 unchecked and 2 checked; only the second counts, so
    // OnClick fires once.
    if (updating_ || !checked || id == itemIndex_)
        return;
    itemIndex_ = id;
    followSelectionWithTab();
    fireFromQt(OnClick, this);
}

void TRadioGroup::setColor(TColor color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color.toQColor());
    setPalette(pal);
    setAutoFillBackground(true);
}

TColor TRadioGroup::FontColor() const { return fontColor(this); }
void TRadioGroup::setFontColor(TColor color) { vettrel::setFontColor(this, color); }

void TRadioGroup::paintEvent(QPaintEvent *)
{
    // An etched frame with the caption set into its top edge.
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    // The top edge runs through the middle of the caption's height.
    const int top = fm.height() / 2;
    const QRect frame(0, top, width(), height() - top);
    const int captionLeft = 8;
    // The extra 4 leaves 2 pixels on both sides of the text: 40 wide, it opens the edge from 8 to
    // 51 and starts at 10.
    const int captionWidth = title().isEmpty() ? 0 : fm.horizontalAdvance(title()) + 4;
    auto etch = [&](const QRect &r, const QColor &c) {
        p.setPen(c);
        p.drawLine(r.left(), r.top(), captionLeft - 1, r.top());
        p.drawLine(captionLeft + captionWidth, r.top(), r.right(), r.top());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    // The light frame lies one pixel right of and below the dark one, which makes the line look
    // engraved.
    etch(frame.adjusted(1, 1, -1, -1), clBtnHighlight.toQColor());
    etch(frame.adjusted(0, 0, -2, -2), clBtnShadow.toQColor());
    if (captionWidth > 0) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(captionLeft + 2, 0, captionWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, title());
    }
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

void TRadioGroup::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    // A new font changes the caption height, and with it the room for the rows.
    if (event->type() == QEvent::FontChange)
        arrangeButtons();
}

void TRadioGroup::arrangeButtons()
{
    const int count = int(buttons_.size());
    if (count == 0)
        return;
    // The rows share the height below the caption; what does not divide
    // evenly is split above and below them.
    const int captionHeight = fontMetrics().height();
    // At height 100 with a caption of 16, room is 79; four items get rows of 19, and the 3 left
    // over put the first at 18. The lower bound of 0 keeps a very low group from giving negative
    // heights.
    const int room = qMax(0, height() - captionHeight - 5);
    const int rowHeight = room / count;
    const int top = captionHeight + 1 + (room % count) / 2;
    const int width = qMax(0, this->width() - 10);
    for (int i = 0; i < count; ++i)
        buttons_[i]->setGeometry(8, top + i * rowHeight, width, rowHeight);
}

} // namespace vettrel
