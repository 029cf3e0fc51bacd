#pragma once
// The main window: every control and component as a named member, the
// handlers as plain methods. The layout (tform1_layout.cpp) creates the
// controls in stacking order with their design-time state.
#include "controls/tbutton.h"
#include "controls/tcheckbox.h"
#include "controls/tcombobox.h"
#include "data_controls/tdbgrid.h"
#include "feedback/catalog_window.h"
#include "controls/tedit.h"
#include "controls/tform.h"
#include "controls/timage.h"
#include "controls/tlabel.h"
#include "controls/tmemo.h"
#include "controls/tpanel.h"
#include "controls/tradiogroup.h"
#include "controls/tstatictext.h"
#include "controls/ttimer.h"

namespace vettrel {

// Forward declarations are enough for the pointers below; a source file that calls into a
// component includes its header itself.
class TADOConnection;
class TADOCommand;
class TADOQuery;
class TADOTable;
class TDataSource;

class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Top strip.
    TLabel *Label2 = nullptr;
    TEdit *Edit1 = nullptr;
    TButton *Button2 = nullptr;
    TLabel *Label3 = nullptr;
    // Holds the selected component's connection string or, after a "показать" button such as
    // Button4, a filter text.
    TEdit *Ed_CS = nullptr;

    // Diagram.
    TImage *Image1 = nullptr;
    TStaticText *ST_Connection = nullptr;
    TStaticText *ST_Command = nullptr;
    TStaticText *ST_Query = nullptr;
    TStaticText *ST_Table = nullptr;
    TStaticText *ST_DS = nullptr;
    TPanel *Led_connect = nullptr;
    TPanel *Led_Query = nullptr;
    TPanel *Led_Table = nullptr;
    TPanel *Led_DS = nullptr;
    // Tells by its colour whether ADOConnection1 has a connection string. The next three tell the
    // same by their position, and Timer1Timer does not recolour them.
    TPanel *Led_connection_con = nullptr;
    TPanel *Led_Command_con = nullptr;
    TPanel *Led_Query_con = nullptr;
    TPanel *Led_Table_con = nullptr;
    TPanel *Led_CS = nullptr;
    // Lime while Ed_CS equals the selected component's stored string, otherwise blinking; a click
    // stores Ed_CS. With the data source selected there is nothing to compare, and Timer1Timer
    // sets no new colour.
    TPanel *Led_Compare = nullptr;
    TPanel *Line_Script = nullptr;
    TPanel *DS_turn = nullptr;
    TButton *Button1 = nullptr;
    TButton *But_EX_SQL = nullptr;

    // Property panels and their controls.
    TPanel *Property_Connection = nullptr;
    TRadioGroup *RadioGroup1 = nullptr;
    TCheckBox *CB_LoginPromt = nullptr;
    TCheckBox *CB_KeepConnection = nullptr;
    TLabel *Label4 = nullptr;
    TComboBox *ComboBox1 = nullptr;

    TPanel *Property_Command = nullptr;
    TRadioGroup *RG_Command = nullptr;
    TCheckBox *CheckBox1 = nullptr;
    TCheckBox *CheckBox2 = nullptr;

    TPanel *Property_Query = nullptr;
    TRadioGroup *RG_Query = nullptr;
    TCheckBox *CheckBox6 = nullptr;
    TCheckBox *CheckBox9 = nullptr;
    TCheckBox *CheckBox8 = nullptr;
    TRadioGroup *RadioGroup3 = nullptr;
    TCheckBox *CheckBox7 = nullptr;
    TCheckBox *CheckBox11 = nullptr;
    TButton *Button3 = nullptr;

    TPanel *Property_Table = nullptr;
    TRadioGroup *RG_Table = nullptr;
    TLabel *Label1 = nullptr;
    TEdit *Ed_Table = nullptr;
    TCheckBox *CheckBox5 = nullptr;
    TRadioGroup *RadioGroup2 = nullptr;
    TCheckBox *CheckBox3 = nullptr;
    TCheckBox *CheckBox4 = nullptr;
    TCheckBox *CheckBox12 = nullptr;
    TButton *Button4 = nullptr;

    TPanel *Property_DS = nullptr;
    TRadioGroup *RG_DS = nullptr;
    TCheckBox *CheckBox10 = nullptr;

    // Work area and write buttons.
    TMemo *Memo_SQL = nullptr;
    // Starts with the same rectangle as Memo_SQL, so stacking decides which is seen: the grid for
    // the data source, the memo for the other four.
    TDBGrid *DBGrid1 = nullptr;
    TButton *But_Rec_CS = nullptr;
    // Stores the memo as command text or SQL, so Indikator enables it for the command and the
    // query, disables it for the connection and the table, and hides it for the data source.
    TButton *But_Rec = nullptr;

    TTimer *Timer1 = nullptr;
    TTimer *Timer2 = nullptr;

    // The data-access components, owned by the window once they are created.
    TADOConnection *ADOConnection1 = nullptr;
    TADOCommand *ADOCommand1 = nullptr;
    TADOQuery *ADOQuery1 = nullptr;
    TADOTable *ADOTable1 = nullptr;
    TDataSource *DataSource1 = nullptr;

    // Templates button.
    void Button2Click(QObject *Sender);

    // Selection: the hot spots switch the window to their component.
    void ST_ConnectionClick(QObject *Sender);
    void ST_CommandClick(QObject *Sender);
    void ST_QueryClick(QObject *Sender);
    void ST_TableClick(QObject *Sender);
    void ST_DSClick(QObject *Sender);
    // Expects SelectedComponent to be set first. Columns are 90 pixels apart: 3 puts Led_CS at
    // DiagramLeft + 180. For 5 it returns early and loads no text.
    void Indikator();
    void Ed_Filter_On();
    void Ed_Filter_Off();

    // Status lamps.
    void Timer1Timer(QObject *Sender);
    // Turns red to white and any other colour to red. Timer1Timer counts both as a difference, so
    // the white phase does not stop the blinking.
    void Timer2Timer(QObject *Sender);

    // Lamp switches.
    void Led_connectClick(QObject *Sender);
    void Led_QueryClick(QObject *Sender);
    void Led_TableClick(QObject *Sender);
    void Led_DSClick(QObject *Sender);
    bool ADO_Connect();

    // Writing edits back.
    void Led_CompareClick(QObject *Sender);
    void But_RecClick(QObject *Sender);
    // Copies the memo into Ed_CS as well, so the compare lamp finds both equal once the component
    // has taken the string.
    void But_Rec_CSClick(QObject *Sender);

    // Connection panel.
    void CB_LoginPromtClick(QObject *Sender);
    void CB_KeepConnectionClick(QObject *Sender);
    void RadioGroup1Click(QObject *Sender);
    void ComboBox1Select(QObject *Sender);

    // Command panel.
    void CheckBox1Click(QObject *Sender);
    void CheckBox2Click(QObject *Sender);
    void RG_CommandClick(QObject *Sender);
    void Button1Click(QObject *Sender);

    // Query panel.
    void CheckBox6Click(QObject *Sender);
    void CheckBox9Click(QObject *Sender);
    void CheckBox8Click(QObject *Sender);
    void CheckBox7Click(QObject *Sender);
    void CheckBox11Click(QObject *Sender);
    void Button3Click(QObject *Sender);
    void RG_QueryClick(QObject *Sender);
    void RadioGroup3Click(QObject *Sender);
    void But_EX_SQLClick(QObject *Sender);

    // Table panel.
    void CheckBox4Click(QObject *Sender);
    void CheckBox5Click(QObject *Sender);
    void CheckBox3Click(QObject *Sender);
    void CheckBox12Click(QObject *Sender);
    void Button4Click(QObject *Sender);
    void RG_TableClick(QObject *Sender);
    void RadioGroup2Click(QObject *Sender);

    // Data source panel.
    void RG_DSClick(QObject *Sender);
    void CheckBox10Click(QObject *Sender);

private:
    void createControls();
    void createComponents();
    void wireHandlers();
    // Keys for the diagram's clicks (README, "Keys").
    void wireKeys();
    void describeForScreenReaders();
    // The names a screen reader hears for what the refresh and a selection
    // change: each lamp with its state, the editor by what it holds.
    void sayLampStates();
    void sayWhatTheEditorHolds();
    // After a failure box: the editor's caret where the engine says the
    // editor's text failed (failure_caret.cpp).
    void watchFailures();
    void placeCaretAtFailure(std::exception_ptr failure);
    // The connections the catalog window can read (catalog_sources.cpp).
    QList<CatalogSource> catalogSources();
    // A handler of this window as a control's event.
    TNotifyEvent handler(void (TForm1::*method)(QObject *));
};

// The application's one main window, while it exists.
extern TForm1 *Form1;

} // namespace vettrel
