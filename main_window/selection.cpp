// Selecting a component on the diagram: the hot spots, Indikator, and the
// filter mode of Ed_CS.
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "main_window/globals.h"
#include "main_window/tform1.h"

namespace vettrel {

namespace {
constexpr TColor kEdCsNormal{14548991}; // $00DDFFFF
}

// All five hot spots keep this order: Indikator and sayWhatTheEditorHolds both read
// SelectedComponent, so it is set before either runs.
void TForm1::ST_ConnectionClick(QObject *)
{
    SelectedComponent = 1;
    Indikator();
    sayWhatTheEditorHolds();
}

void TForm1::ST_CommandClick(QObject *)
{
    SelectedComponent = 2;
    Indikator();
    sayWhatTheEditorHolds();
}

void TForm1::ST_QueryClick(QObject *)
{
    SelectedComponent = 3;
    Indikator();
    sayWhatTheEditorHolds();
}

void TForm1::ST_TableClick(QObject *)
{
    SelectedComponent = 4;
    Indikator();
    sayWhatTheEditorHolds();
}

void TForm1::ST_DSClick(QObject *)
{
    SelectedComponent = 5;
    Indikator();
    sayWhatTheEditorHolds();
}

// Rebuilds the view from SelectedComponent. For 1 to 4 the component's current strings replace
// whatever stood in Ed_CS and the memo, so edits not yet written back are lost.
void TForm1::Indikator()
{
    const int n = SelectedComponent;
    // Filter mode is the red background alone; leaving it drops the filter text.
    if (Ed_CS->Color() == clRed)
        Ed_CS->setText(QString());
    // Has to follow the test above, since it resets the background that the test reads.
    Ed_Filter_Off();
    Memo_SQL->setVisible(true);
    DBGrid1->setVisible(true);
    // Columns are 90 pixels apart: for the query, n = 3, the lamp goes to DiagramLeft + 180 and
    // the line to DiagramLeft + 170.
    Led_CS->setLeft(DiagramLeft + 90 * (n - 1));
    Line_Script->setLeft(DiagramLeft - 10 + 90 * (n - 1));

    // The data source has no text to write back, so both write buttons go and Ed_CS is not
    // refilled.
    if (n == 5) {
        Line_Script->setLeft(DiagramLeft + 220);
        But_Rec->Hide();
        But_Rec_CS->Hide();
        Property_DS->Show();
        // The grid, behind the memo until now, is what the work area shows.
        Memo_SQL->SendToBack();
        return;
    }

    struct View {
        TPanel *panel;
        QString connectionString;
        QString memoLine; // appended as one line; ignored for the query
        const char *recCaption;
        bool recEnabled;
    };
    View view;
    switch (n) {
    case 1:
        view = {Property_Connection, ADOConnection1->ConnectionString(), ADOConnection1->ConnectionString(), "--//--", false};
        break;
    case 2:
        view = {Property_Command, ADOCommand1->ConnectionString(), ADOCommand1->CommandText(), "Записать команду", true};
        break;
    case 3:
        view = {Property_Query, ADOQuery1->ConnectionString(), QString(), "Записать запрос", true};
        break;
    case 4:
        view = {Property_Table, ADOTable1->ConnectionString(), ADOTable1->ConnectionString(), "--//--", false};
        break;
    default:
        return;
    }

    view.panel->Show();
    Ed_CS->setText(view.connectionString);
    // The query's SQL goes in whole, keeping its own line breaks.
    if (n == 3) {
        Memo_SQL->setText(ADOQuery1->SQLText());
    } else {
        Memo_SQL->Clear();
        Memo_SQL->AppendLine(view.memoLine);
    }
    Memo_SQL->BringToFront();
    But_Rec_CS->Show();
    But_Rec->setCaption(QString::fromUtf8(view.recCaption));
    // Enabled just for 2 and 3, the two selections But_RecClick acts on.
    But_Rec->setEnabled(view.recEnabled);
    But_Rec->Show();
}

// Indikator recognises filter mode by this exact clRed, so a different colour here needs the same
// change there.
void TForm1::Ed_Filter_On()
{
    Ed_CS->setColor(clRed);
    Ed_CS->setFontColor(clWhite);
}

void TForm1::Ed_Filter_Off()
{
    Ed_CS->setColor(kEdCsNormal);
    Ed_CS->setFontColor(clBlack);
}

} // namespace vettrel
