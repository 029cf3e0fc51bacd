// The lamps that switch their component: a red lamp switches it on, any
// other colour off. The lamp's colour, as the last refresh left it, is the
// only state a switch consults.
#include "controls/message_dialogs.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"
#include "data_access/errors.h"
#include "main_window/tform1.h"

namespace vettrel {

void TForm1::Led_connectClick(QObject *)
{
    if (Led_connect->Color() == clRed)
        ADO_Connect();
    else
        ADOConnection1->setConnected(false);
}

void TForm1::Led_QueryClick(QObject *)
{
    ADOQuery1->setActive(Led_Query->Color() == clRed);
}

void TForm1::Led_TableClick(QObject *)
{
    if (Led_Table->Color() == clRed) {
        ADOTable1->setTableName(Ed_Table->Text());
        ADOTable1->setActive(true);
    } else {
        ADOTable1->setActive(false);
    }
}

void TForm1::Led_DSClick(QObject *)
{
    DataSource1->setEnabled(Led_DS->Color() == clRed);
}

bool TForm1::ADO_Connect()
{
    try {
        ADOConnection1->setConnected(true);
        return true;
    } catch (const EOleException &) {
        // The provider's own description stays unshown; the connection stays closed.
        MessageDlg(QStringLiteral("Error while connecting"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
        return false;
    }
}

} // namespace vettrel
