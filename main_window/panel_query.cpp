// The query panel and the ExecSQL button on the diagram.
#include "data_access/tadoquery.h"
#include "main_window/panel_rules.h"
#include "main_window/tform1.h"

namespace vettrel {

void TForm1::CheckBox6Click(QObject *)
{
    ADOQuery1->setAutoCalcFields(CheckBox6->Checked());
}

void TForm1::CheckBox9Click(QObject *)
{
    ADOQuery1->setEnableBCD(CheckBox9->Checked());
}

void TForm1::CheckBox8Click(QObject *)
{
    ADOQuery1->setPrepared(CheckBox8->Checked());
}

void TForm1::CheckBox7Click(QObject *)
{
    ADOQuery1->setParamCheck(CheckBox7->Checked());
}

void TForm1::CheckBox11Click(QObject *)
{
    filterFromBox(ADOQuery1, CheckBox11, Ed_CS->Text());
}

void TForm1::Button3Click(QObject *)
{
    Ed_CS->setText(ADOQuery1->Filter());
    Ed_Filter_On();
}

void TForm1::RG_QueryClick(QObject *)
{
    linkFromGroup(ADOQuery1, RG_Query->ItemIndex(), ADOConnection1, Ed_CS->Text());
}

void TForm1::RadioGroup3Click(QObject *)
{
    if (const auto location = cursorLocationOfItem(RadioGroup3->ItemIndex()))
        ADOQuery1->setCursorLocation(*location);
}

void TForm1::But_EX_SQLClick(QObject *)
{
    // The count of rows affected is dropped; the query stays open or closed.
    ADOQuery1->ExecSQL();
}

} // namespace vettrel
