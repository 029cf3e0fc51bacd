#pragma once
// What the property panels share: fixed item tables (an item's index, never
// its text, names the value it stands for), the link groups' rule and the
// Filtered boxes' rule.
#include "controls/tcheckbox.h"
#include "data_access/tcustomadodataset.h"
#include "data_access/enums.h"

#include <QString>

#include <iterator>
#include <optional>

namespace vettrel {

// The cursor-location groups list the client first, the reverse of the enumeration.
inline std::optional<TCursorLocation> cursorLocationOfItem(int index)
{
    switch (index) {
    case 0: return clUseClient;
    case 1: return clUseServer;
    default: return std::nullopt;
    }
}

// The mode combo box lists the modes alphabetically.
inline std::optional<TConnectMode> connectModeOfItem(int index)
{
    static constexpr TConnectMode modes[] = {cmRead,          cmReadWrite,      cmShareDenyNone, cmShareDenyRead,
                                             cmShareDenyWrite, cmShareExclusive, cmUnknown,       cmWrite};
    if (index < 0 || index >= int(std::size(modes)))
        return std::nullopt;
    return modes[index];
}

// A link group's choice for the command or a dataset: item 0 links it to the
// shared connection, item 1 gives it the edit's text as its own string.
template <class Component>
void linkFromGroup(Component *component, int item, TADOConnection *shared, const QString &editText)
{
    switch (item) {
    case 0: component->setConnection(shared); break;
    case 1: component->setConnectionString(editText); break;
    default: break;
    }
}

// A Filtered box: ticked takes the edit's text as the filter first, so that
// turning Filtered on applies it; cleared leaves the text stored.
inline void filterFromBox(TCustomADODataSet *dataSet, const TCheckBox *box, const QString &editText)
{
    if (box->Checked())
        dataSet->setFilter(editText);
    dataSet->setFiltered(box->Checked());
}

} // namespace vettrel
