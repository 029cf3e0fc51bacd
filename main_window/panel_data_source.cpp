// The data source panel: which dataset feeds the grid, and AutoEdit.
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"
#include "main_window/tform1.h"

namespace vettrel {

void TForm1::RG_DSClick(QObject *)
{
    // Rebind first, then move the switch bar over the gap on that side.
    switch (RG_DS->ItemIndex()) {
    case 0:
        DataSource1->setDataSet(ADOQuery1);
        DS_turn->setLeft(258);
        break;
    case 1:
        DataSource1->setDataSet(ADOTable1);
        DS_turn->setLeft(288);
        break;
    default:
        break;
    }
}

void TForm1::CheckBox10Click(QObject *)
{
    DataSource1->setAutoEdit(CheckBox10->Checked());
}

} // namespace vettrel
