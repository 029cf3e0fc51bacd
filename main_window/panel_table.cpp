// The table panel. The table's name is taken from Ed_Table by its lamp.
#include "data_access/tadotable.h"
#include "main_window/panel_rules.h"
#include "main_window/tform1.h"

namespace vettrel {

void TForm1::CheckBox4Click(QObject *)
{
    ADOTable1->setTableDirect(CheckBox4->Checked());
}

void TForm1::CheckBox5Click(QObject *)
{
    ADOTable1->setAutoCalcFields(CheckBox5->Checked());
}

void TForm1::CheckBox3Click(QObject *)
{
    ADOTable1->setEnableBCD(CheckBox3->Checked());
}

void TForm1::CheckBox12Click(QObject *)
{
    filterFromBox(ADOTable1, CheckBox12, Ed_CS->Text());
}

void TForm1::Button4Click(QObject *)
{
    // The filter text borrows Ed_CS; the red background set next marks it, so Indikator empties
    // the edit at the next selection.
    Ed_CS->setText(ADOTable1->Filter());
    Ed_Filter_On();
}

void TForm1::RG_TableClick(QObject *)
{
    // Also runs when Led_CompareClick moves the group to item 1, by then with Ed_CS already stored
    // as the table's string.
    linkFromGroup(ADOTable1, RG_Table->ItemIndex(), ADOConnection1, Ed_CS->Text());
}

void TForm1::RadioGroup2Click(QObject *)
{
    // An index without a cursor location changes nothing.
    if (const auto location = cursorLocationOfItem(RadioGroup2->ItemIndex()))
        ADOTable1->setCursorLocation(*location);
}

} // namespace vettrel
