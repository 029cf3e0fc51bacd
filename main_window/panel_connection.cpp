// The connection panel: login prompt, keep connection, cursor location, mode.
#include "data_access/tadoconnection.h"
#include "main_window/panel_rules.h"
#include "main_window/tform1.h"

namespace vettrel {

void TForm1::CB_LoginPromtClick(QObject *)
{
    ADOConnection1->setLoginPrompt(CB_LoginPromt->Checked());
}

void TForm1::CB_KeepConnectionClick(QObject *)
{
    // Switching it off may close an idle connection at once.
    ADOConnection1->setKeepConnection(CB_KeepConnection->Checked());
}

void TForm1::RadioGroup1Click(QObject *)
{
    if (const auto location = cursorLocationOfItem(RadioGroup1->ItemIndex()))
        ADOConnection1->setCursorLocation(*location);
}

void TForm1::ComboBox1Select(QObject *)
{
    if (const auto mode = connectModeOfItem(ComboBox1->ItemIndex()))
        ADOConnection1->setMode(*mode);
}

} // namespace vettrel
