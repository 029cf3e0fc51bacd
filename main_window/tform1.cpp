#include "main_window/tform1.h"

#include "controls/tfont.h"
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"
#include "feedback/operation_feedback.h"

#include <QShortcut>

namespace vettrel {

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setCaption(QStringLiteral("ADO components"));
    setColor(TColor(6684774));
    setFont(makeFont(QStringLiteral("Tahoma"), 11));
    setClientSize(757, 335);
    createControls();
    createComponents();
    wireHandlers();
    wireKeys();
    watchFailures();
    describeForScreenReaders();
    applyTabOrder();
    installFeedback(this);
    // The frame the layout was drawn with (4 px borders, a 23 px caption),
    // for as long as no window manager reports the real one.
    setDesignFrame(QMargins(4, 27, 4, 4));
    setOuterMinimumSize(QSize(765, 262));
    if (!Form1)
        Form1 = this;
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
    // No tick reads a component being destroyed. The components go before
    // the controls that show them; destroying a dataset or the connection
    // closes it without waiting on a server (a server cursor's own session
    // is dropped, which ends its transaction).
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    DBGrid1->setDataSource(nullptr);
    delete DataSource1;
    delete ADOTable1;
    delete ADOQuery1;
    delete ADOCommand1;
    delete ADOConnection1;
}

void TForm1::createComponents()
{
    // Each component starts with its own defaults; the window names them and
    // resolves the references once all of them exist.
    ADOConnection1 = new TADOConnection(this);
    ADOConnection1->setName(QStringLiteral("ADOConnection1"));
    ADOCommand1 = new TADOCommand(this);
    ADOCommand1->setName(QStringLiteral("ADOCommand1"));
    ADOQuery1 = new TADOQuery(this);
    ADOQuery1->setName(QStringLiteral("ADOQuery1"));
    ADOTable1 = new TADOTable(this);
    ADOTable1->setName(QStringLiteral("ADOTable1"));
    DataSource1 = new TDataSource(this);
    DataSource1->setName(QStringLiteral("DataSource1"));

    // ADOTable1 gets no connection here, in step with RG_Table, which starts on "ConnectedString"
    // while RG_Command and RG_Query start on "ADOConnected".
    ADOCommand1->setConnection(ADOConnection1);
    ADOQuery1->setConnection(ADOConnection1);
    DataSource1->setDataSet(ADOTable1);
    DBGrid1->setDataSource(DataSource1);
}

void TForm1::wireHandlers()
{
    Button2->OnClick = handler(&TForm1::Button2Click);

    ST_Connection->OnClick = handler(&TForm1::ST_ConnectionClick);
    ST_Command->OnClick = handler(&TForm1::ST_CommandClick);
    ST_Query->OnClick = handler(&TForm1::ST_QueryClick);
    ST_Table->OnClick = handler(&TForm1::ST_TableClick);
    ST_DS->OnClick = handler(&TForm1::ST_DSClick);

    Timer1->OnTimer = handler(&TForm1::Timer1Timer);
    Timer2->OnTimer = handler(&TForm1::Timer2Timer);

    Led_connect->OnClick = handler(&TForm1::Led_connectClick);
    Led_Query->OnClick = handler(&TForm1::Led_QueryClick);
    Led_Table->OnClick = handler(&TForm1::Led_TableClick);
    Led_DS->OnClick = handler(&TForm1::Led_DSClick);

    Led_Compare->OnClick = handler(&TForm1::Led_CompareClick);
    But_Rec->OnClick = handler(&TForm1::But_RecClick);
    But_Rec_CS->OnClick = handler(&TForm1::But_Rec_CSClick);

    CB_LoginPromt->OnClick = handler(&TForm1::CB_LoginPromtClick);
    CB_KeepConnection->OnClick = handler(&TForm1::CB_KeepConnectionClick);
    RadioGroup1->OnClick = handler(&TForm1::RadioGroup1Click);
    ComboBox1->OnSelect = handler(&TForm1::ComboBox1Select);

    CheckBox1->OnClick = handler(&TForm1::CheckBox1Click);
    CheckBox2->OnClick = handler(&TForm1::CheckBox2Click);
    RG_Command->OnClick = handler(&TForm1::RG_CommandClick);
    Button1->OnClick = handler(&TForm1::Button1Click);

    CheckBox6->OnClick = handler(&TForm1::CheckBox6Click);
    CheckBox9->OnClick = handler(&TForm1::CheckBox9Click);
    CheckBox8->OnClick = handler(&TForm1::CheckBox8Click);
    CheckBox7->OnClick = handler(&TForm1::CheckBox7Click);
    CheckBox11->OnClick = handler(&TForm1::CheckBox11Click);
    Button3->OnClick = handler(&TForm1::Button3Click);
    RG_Query->OnClick = handler(&TForm1::RG_QueryClick);
    RadioGroup3->OnClick = handler(&TForm1::RadioGroup3Click);
    But_EX_SQL->OnClick = handler(&TForm1::But_EX_SQLClick);

    CheckBox4->OnClick = handler(&TForm1::CheckBox4Click);
    CheckBox5->OnClick = handler(&TForm1::CheckBox5Click);
    CheckBox3->OnClick = handler(&TForm1::CheckBox3Click);
    CheckBox12->OnClick = handler(&TForm1::CheckBox12Click);
    Button4->OnClick = handler(&TForm1::Button4Click);
    RG_Table->OnClick = handler(&TForm1::RG_TableClick);
    RadioGroup2->OnClick = handler(&TForm1::RadioGroup2Click);

    RG_DS->OnClick = handler(&TForm1::RG_DSClick);
    CheckBox10->OnClick = handler(&TForm1::CheckBox10Click);
}

void TForm1::wireKeys()
{
    // Window shortcuts take no focus, so the Tab order stays as laid out; a
    // key is the control's own click, guard and all.
    const auto key = [this](QKeyCombination combination, auto *control) {
        auto *shortcut = new QShortcut(QKeySequence(combination), this);
        connect(shortcut, &QShortcut::activated, control, [control] { control->Click(); });
    };
    key(QKeyCombination(Qt::ControlModifier, Qt::Key_1), ST_Connection);
    key(QKeyCombination(Qt::ControlModifier, Qt::Key_2), ST_Command);
    key(QKeyCombination(Qt::ControlModifier, Qt::Key_3), ST_Query);
    key(QKeyCombination(Qt::ControlModifier, Qt::Key_4), ST_Table);
    key(QKeyCombination(Qt::ControlModifier, Qt::Key_5), ST_DS);
    key(QKeyCombination(Qt::AltModifier, Qt::Key_1), Led_connect);
    key(QKeyCombination(Qt::AltModifier, Qt::Key_2), Led_Query);
    key(QKeyCombination(Qt::AltModifier, Qt::Key_3), Led_Table);
    key(QKeyCombination(Qt::AltModifier, Qt::Key_4), Led_DS);
    key(QKeyCombination(Qt::AltModifier, Qt::Key_0), Led_Compare);
    // The catalog window is made on its first F11: the first paint need not
    // wait for a window it does not show.
    auto *f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(f11, &QShortcut::activated, this, [this] {
        auto *catalog = findChild<CatalogWindow *>(QString(), Qt::FindDirectChildrenOnly);
        if (!catalog)
            catalog = new CatalogWindow(this, [this] { return catalogSources(); });
        catalog->toggle();
    });
}

TNotifyEvent TForm1::handler(void (TForm1::*method)(QObject *))
{
    // The event keeps a plain pointer to the window, so it must not fire once the window is gone.
    return [this, method](QObject *sender) { (this->*method)(sender); };
}

} // namespace vettrel
