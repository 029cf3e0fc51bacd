// Writing the edited texts back into the selected component: the compare
// lamp takes Ed_CS, the two buttons take the memo's whole text.
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "main_window/globals.h"
#include "main_window/tform1.h"

namespace vettrel {

void TForm1::Led_CompareClick(QObject *)
{
    // Moving a link group to "ConnectedString" runs its click handler, which
    // finds the same text in place.
    switch (SelectedComponent) {
    case 1:
        ADOConnection1->setConnected(false);
        ADOConnection1->setConnectionString(Ed_CS->Text());
        break;
    case 2:
        ADOCommand1->setConnectionString(Ed_CS->Text());
        RG_Command->setItemIndex(1);
        break;
    case 3:
        ADOQuery1->setActive(false);
        ADOQuery1->setConnectionString(Ed_CS->Text());
        RG_Query->setItemIndex(1);
        break;
    case 4:
        ADOTable1->setActive(false);
        ADOTable1->setConnectionString(Ed_CS->Text());
        RG_Table->setItemIndex(1);
        break;
    default:
        break;
    }
}

void TForm1::But_RecClick(QObject *)
{
    switch (SelectedComponent) {
    case 2: ADOCommand1->setCommandText(Memo_SQL->Text()); break;
    case 3: ADOQuery1->setSQLText(Memo_SQL->Text()); break;
    default: break;
    }
}

void TForm1::But_Rec_CSClick(QObject *)
{
    // Neither closes nor relinks first: an open dataset refuses a new string.
    Ed_CS->setText(Memo_SQL->Text());
    switch (SelectedComponent) {
    case 1: ADOConnection1->setConnectionString(Memo_SQL->Text()); break;
    case 2: ADOCommand1->setConnectionString(Memo_SQL->Text()); break;
    case 3: ADOQuery1->setConnectionString(Memo_SQL->Text()); break;
    case 4: ADOTable1->setConnectionString(Memo_SQL->Text()); break;
    default: break;
    }
}

} // namespace vettrel
