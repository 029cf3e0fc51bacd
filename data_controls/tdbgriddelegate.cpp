/*
 * Turns a cell's value into what is painted, and the editor's text back into a field value.
 * Painting fills one style option from a single preview read, tries the one-line painter and falls
 * back to the style. Editing goes through the usual Qt hooks, but an exception from the model is
 * reported here and remembered in a flag, which the Enter handling reads before it closes the
 * editor. The fonts and palettes of grey cells are kept between calls in mutable members, since
 * the painting hooks are const.
 */
#include "data_controls/tdbgriddelegate.h"

#include "controls/event_guard.h"
#include "data_controls/plain_cell_painter.h"
#include "data_controls/tdbgrid.h"
#include "data_controls/tdbgridmodel.h"
#include "data_access/decimal.h"
#include "data_access/tfield.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <limits>

namespace vettrel {

namespace {
// Numbers stand to the right, as in a spreadsheet.
bool showsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: return true;
    // A custom type gets its id at run time, so Decimal is compared here instead of having a case
    // label.
    default: return value.typeId() == qMetaTypeId<Decimal>();
    }
}
} // namespace

TDBGridDelegate::TDBGridDelegate(TDBGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

QString TDBGridDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return value.isNull() ? nullText() : fieldText(value);
}

void TDBGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The plain painter returns false for a cell it does not take; the style then draws from the
    // same prepared option.
    if (!PlainCellPainter::paint(painter, cell, option.widget)) {
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
    }
}

void TDBGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // cellPreview reads the grid's own dataset by row and column, so an index of another model has
    // to go through the base class.
    const TDBGridModel *model = grid_->gridModel();
    if (index.model() != model) {
        QStyledItemDelegate::initStyleOption(option, index);
        return;
    }
    // The model serves no font, colour, alignment, check or decoration: one
    // read of the cell gives all the base would ask it for, role by role,
    // for every cell of every paint.
    const CellPreview cell = model->cellPreview(index);
    // A size of zero still means a blob: an empty one shows as "(BLOB, 0 байт)", not as NULL.
    const bool standIn = cell.blobBytes >= 0;
    option->index = index;
    option->features |= QStyleOptionViewItem::HasDisplay;
    // The blob test comes before the null test, so a blob whose preview carries no value is not
    // taken for a NULL.
    if (standIn)
        option->text = TDBGridModel::blobText(cell.blobBytes);
    else if (cell.value.isNull())
        option->text = nullText();
    else
        option->text = cell.cut ? cell.value.toString() + u'\u2026' : fieldText(cell.value);
    if (standIn || cell.value.isNull())
        greyOut(option);
    if (!standIn && !cell.cut && showsNumber(cell.value))
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // The selected cell is marked only while the grid has the focus.
    if (!grid_->Options().testFlag(TDBGridOption::dgAlwaysShowSelection) && !grid_->hasFocus())
        option->state &= ~QStyle::State_Selected;
}

// Font and palette are cached apart: a new font remakes only the italic one, a new palette only
// the grey one. greyMade_ forces both on the first call, so it may be set only after both tests.
void TDBGridDelegate::greyOut(QStyleOptionViewItem *option) const
{
    // Made once per font and palette of the view, not once per cell.
    if (!greyMade_ || !(option->font == plainFont_)) {
        plainFont_ = option->font;
        italicFont_ = option->font;
        italicFont_.setItalic(true);
    }
    if (!greyMade_ || option->palette.cacheKey() != plainPalette_.cacheKey()) {
        plainPalette_ = option->palette;
        greyPalette_ = option->palette;
        greyPalette_.setColor(QPalette::Text, Qt::gray);
        greyPalette_.setColor(QPalette::HighlightedText, Qt::lightGray);
    }
    greyMade_ = true;
    option->font = italicFont_;
    option->palette = greyPalette_;
}

// Returns the first reason that applies. The length is that of the text the editor would get, so
// 100 000 characters are still accepted and 100 001 are refused.
QString TDBGridDelegate::editRefusal(const QModelIndex &index) const
{
    const QString name = index.model()->headerData(index.column(), Qt::Horizontal).toString();
    const QVariant value = index.data(Qt::EditRole);
    // The value's type finds a blob that has a size to name; the field's type, tested below, also
    // finds a NULL blob, and then the size is left out of the message.
    const bool blob = value.typeId() == QMetaType::QByteArray && !value.isNull();
    const TCustomADODataSet *ds = grid_->gridModel()->dataSet();
    if (blob || (ds && ds->Fields(index.column()).DataType() == ftBlob))
        return QStringLiteral("Поле «%1» хранит двоичные данные%2: его нельзя править как текст.")
            .arg(name, blob ? u' ' + TDBGridModel::blobText(value.toByteArray().size()) : QString());
    // A decimal of PostgreSQL's 147 455 digits is as long a line.
    if (const qsizetype length = fieldText(value).size(); length > MaxEditedChars)
        return QStringLiteral("Текст поля «%1» слишком длинный для правки в таблице (%2 символов; не больше %3).")
            .arg(name, QString::number(length), QString::number(MaxEditedChars));
    return {};
}

QWidget *TDBGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setMaxLength(std::numeric_limits<int>::max()); // the default 32767 would cut a longer value
    return editor;
}

void TDBGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(fieldText(index.data(Qt::EditRole)));
}

void TDBGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The hook returns nothing, so the outcome stays in this flag. It is cleared first, or one
    // refused value would keep every later commit from closing the editor.
    commitFailed_ = false;
    const auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    // An exception must not travel back through the Qt signal that led here.
    try {
        model->setData(index, line->text(), Qt::EditRole);
    } catch (...) {
        commitFailed_ = true;
        reportFailure(std::current_exception());
    }
}

bool TDBGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
            // The view handles this signal before emit returns, so the flag tested next belongs to
            // this commit.
            emit commitData(editor);
            if (commitFailed_) // keep the editor and the user's text
                return true;
            // The editor is closed before the grid moves on; NoHint keeps the view from picking
            // the next cell itself.
            emit closeEditor(editor, NoHint);
            grid_->enterPressed();
            return true;
        case Qt::Key_Escape:
            // Without commitData the typed text never reaches the field.
            emit closeEditor(editor, NoHint);
            grid_->cancelRow();
            return true;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace vettrel
