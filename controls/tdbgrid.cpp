/*
 * Configures a QTableView as a data grid, with an indicator column in place of the vertical header
 * and one set of option flags for its behaviour. setOptions stores the flags and applyOptions
 * translates the whole set into Qt settings, overwriting what was set on the view directly.
 */
#include "controls/tdbgrid.h"

#include "controls/tfont.h"

#include "controls/tdbgrid_indicator.h"

#include <QHeaderView>

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent), TControl(this)
{
    // Replaces the header before the next lines configure it; they would otherwise act on the one
    // being discarded.
    setVerticalHeader(new TDBGridIndicator(this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(kIndicatorWidth);
    horizontalHeader()->setHighlightSections(false);
    setOptions(TDBGridOption::dgEditing | TDBGridOption::dgTitles | TDBGridOption::dgIndicator
               | TDBGridOption::dgColumnResize | TDBGridOption::dgColLines | TDBGridOption::dgRowLines
               | TDBGridOption::dgTabs | TDBGridOption::dgConfirmDelete | TDBGridOption::dgCancelOnExit);
}

void TDBGrid::setOptions(TDBGridOptions options)
{
    options_ = options;
    applyOptions();
}

void TDBGrid::applyOptions()
{
    using O = TDBGridOption;
    horizontalHeader()->setVisible(options_.testFlag(O::dgTitles));
    verticalHeader()->setVisible(options_.testFlag(O::dgIndicator));
    const bool resize = options_.testFlag(O::dgColumnResize);
    horizontalHeader()->setSectionResizeMode(resize ? QHeaderView::Interactive : QHeaderView::Fixed);
    // One flag governs both resizing and dragging columns to a new place.
    horizontalHeader()->setSectionsMovable(resize);
    // Qt draws the lines between cells both ways or not at all.
    setShowGrid(options_.testFlag(O::dgColLines) || options_.testFlag(O::dgRowLines));
    // With dgTabs off, Tab moves the focus out of the grid instead of to the next cell.
    setTabKeyNavigation(options_.testFlag(O::dgTabs));
    setSelectionBehavior(options_.testFlag(O::dgRowSelect) ? SelectRows : SelectItems);
    setSelectionMode(options_.testFlag(O::dgMultiSelect) ? ExtendedSelection : SingleSelection);
    // Tested first, so without dgEditing the dgAlwaysShowEditor flag has no effect.
    // AllEditTriggers also opens the editor whenever the current cell changes.
    if (!options_.testFlag(O::dgEditing))
        setEditTriggers(NoEditTriggers);
    else if (options_.testFlag(O::dgAlwaysShowEditor))
        setEditTriggers(AllEditTriggers);
    else
        setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
}

void TDBGrid::setColor(TColor color)
{
    color_ = color;
    setBaseColor(this, color);
}

void TDBGrid::setTitleFont(const QFont &font)
{
    horizontalHeader()->setFont(font);
}

QFont TDBGrid::TitleFont() const { return horizontalHeader()->font(); }
