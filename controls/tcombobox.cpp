#include "controls/tcombobox.h"

#include "controls/tfont.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStandardItemModel>

namespace vettrel {

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent), TControl(this)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    completer()->setCompletionMode(QCompleter::InlineCompletion);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Enter on a text that is no item reports the current index again
        // without changing it; only a text naming an item is a choice.
        if (index >= 0 && itemText(index).compare(currentText(), Qt::CaseInsensitive) == 0)
            fireFromQt(OnSelect, this);
    });
}

QStringList TComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    return items;
}

void TComboBox::setItems(const QStringList &items)
{
    clear();
    addItems(items);
}

void TComboBox::setItemHeight(int pixels)
{
    view()->setStyleSheet(QStringLiteral("QAbstractItemView::item { height: %1px; }").arg(pixels));
}

TColor TComboBox::FontColor() const { return fontColor(this); }
void TComboBox::setFontColor(TColor color)
{
    vettrel::setFontColor(this, color);
    keepLightFaces(this, color);
}

} // namespace vettrel
