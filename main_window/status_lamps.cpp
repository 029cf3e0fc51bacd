// The status refresh: every 300 ms the lamps show the components again, and
// every 150 ms the compare lamp blinks while Ed_CS differs.
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"
#include "main_window/globals.h"
#include "main_window/tform1.h"

namespace vettrel {

namespace {

TColor lampColour(bool on)
{
    return on ? clLime : clRed;
}

// A link lamp stands on its component's column while the component has a
// connection string of its own, 16 pixels left of it otherwise.
int linkLampLeft(int component, const QString &ownString)
{
    const int column = DiagramLeft + 90 * (component - 1);
    return ownString.isEmpty() ? column - 16 : column;
}

} // namespace

void TForm1::Timer1Timer(QObject *)
{
    // Setters that meet their current value repaint and move nothing.
    Led_connection_con->setColor(lampColour(!ADOConnection1->ConnectionString().isEmpty()));
    Led_Command_con->setLeft(linkLampLeft(2, ADOCommand1->ConnectionString()));
    Led_Query_con->setLeft(linkLampLeft(3, ADOQuery1->ConnectionString()));
    Led_Table_con->setLeft(linkLampLeft(4, ADOTable1->ConnectionString()));
    Led_DS->setColor(lampColour(DataSource1->Enabled()));
    Led_connect->setColor(lampColour(ADOConnection1->Connected()));
    Led_Query->setColor(lampColour(ADOQuery1->Active()));
    Led_Table->setColor(lampColour(ADOTable1->Active()));

    switch (SelectedComponent) {
    case 1: Led_Compare->setColor(lampColour(Ed_CS->Text() == ADOConnection1->ConnectionString())); break;
    case 2: Led_Compare->setColor(lampColour(Ed_CS->Text() == ADOCommand1->ConnectionString())); break;
    case 3: Led_Compare->setColor(lampColour(Ed_CS->Text() == ADOQuery1->ConnectionString())); break;
    case 4: Led_Compare->setColor(lampColour(Ed_CS->Text() == ADOTable1->ConnectionString())); break;
    default: break;
    }

    const TColor compare = Led_Compare->Color();
    // Enabling a running timer keeps its period.
    Timer2->setEnabled(compare == clRed || compare == clWhite);
    sayLampStates();
}

void TForm1::Timer2Timer(QObject *)
{
    Led_Compare->setColor(Led_Compare->Color() == clRed ? clWhite : clRed);
}

} // namespace vettrel
