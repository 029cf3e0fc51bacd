// The command panel and the EXECUTE button on the diagram.
#include "data_access/tadocommand.h"
#include "main_window/panel_rules.h"
#include "main_window/tform1.h"

namespace vettrel {

void TForm1::CheckBox1Click(QObject *)
{
    // The box's enabled state, not its tick: a clickable box is enabled, so
    // ParamCheck stays on.
    ADOCommand1->setParamCheck(CheckBox1->Enabled());
}

void TForm1::CheckBox2Click(QObject *)
{
    // Likewise enabled, not ticked: once prepared, the command stays prepared.
    ADOCommand1->setPrepared(CheckBox2->Enabled());
}

void TForm1::RG_CommandClick(QObject *)
{
    linkFromGroup(ADOCommand1, RG_Command->ItemIndex(), ADOConnection1, Ed_CS->Text());
}

void TForm1::Button1Click(QObject *)
{
    // What the run returns is dropped unread.
    ADOCommand1->Execute();
}

} // namespace vettrel
