// The window's controls with their design-time state, created in stacking
// order (later ones on top). Pictures and labels are painted on their
// parent's surface, so they are created first, beneath everything else.
#include "controls/tfont.h"
#include "main_window/diagram_picture.h"
#include "main_window/tform1.h"

namespace vettrel {

namespace {

const QString kTahoma = QStringLiteral("Tahoma");
const QString kTimes = QStringLiteral("Times New Roman");
// TColor packs a colour as $00BBGGRR, so $00400080 is blue 64, green 0, red 128.
constexpr TColor kCrimson{4194432};    // $00400080
constexpr TColor kPaleYellow{8454143}; // $0080FFFF
constexpr TColor kLavender{16105686};  // $00F5C0D6

// Creates a control, names it, places it and hands it its tab number. A new control lands on top
// of its earlier siblings, so the order of calls is the stacking order. The parent owns the
// result, and left and top count from the parent: CheckBox1 at 14, 36 in a panel at 381, 43 stands
// at 395, 79 in the window. The image and the labels keep the default tab number of -1.
template <class T>
T *make(QWidget *parent, const char *name, int left, int top, int width, int height, int tabOrder = -1)
{
    auto *control = new T(parent);
    control->setObjectName(QLatin1String(name));
    control->setBounds(left, top, width, height);
    control->assignTabOrder(tabOrder);
    return control;
}

// A QFont carries no colour, so the colour goes in separately. Any control type with both setters
// will do.
template <class T>
void setLook(T *control, const QFont &font, TColor color)
{
    control->setFont(font);
    control->setFontColor(color);
}

// The one size serves as width and height. For lamps that Timer1Timer recolours, the colour given
// here lasts until its first tick.
TPanel *makeLamp(QWidget *parent, const char *name, int left, int top, int size, TColor color, int tabOrder)
{
    auto *lamp = make<TPanel>(parent, name, left, top, size, size, tabOrder);
    lamp->setColor(color);
    return lamp;
}

// The five panels share the top of 43 and the size of 369 by 120, and start at 380 or 381, so they
// lie over one another and stacking decides which is seen. The caption is read as UTF-8.
TPanel *makePropertyPanel(QWidget *parent, const char *name, int left, TColor color, const char *caption,
                          TColor captionColor, int tabOrder)
{
    auto *panel = make<TPanel>(parent, name, left, 43, 369, 120, tabOrder);
    panel->setColor(color);
    panel->setCaption(QString::fromUtf8(caption));
    panel->setCaptionTopLeft(true);
    setLook(panel, makeFont(kTimes, 16, TFontStyle::fsBold), captionColor);
    return panel;
}

// The items go in before the index that points into them. No handler is wired yet at that moment,
// so the first choice is not sent to a component.
TRadioGroup *makeRadioGroup(QWidget *parent, const char *name, int left, int top, int width, int height,
                            const char *caption, const QStringList &items, int itemIndex, int tabOrder)
{
    auto *group = make<TRadioGroup>(parent, name, left, top, width, height, tabOrder);
    group->setCaption(QString::fromUtf8(caption));
    group->setItems(items);
    group->setItemIndex(itemIndex);
    return group;
}

// The height is fixed at 17. The query and table panels place their boxes 16 apart, as in 28, 44,
// 60, 76, 92, so the rows follow without a gap.
TCheckBox *makeCheckBox(QWidget *parent, const char *name, int left, int top, int width, const char *caption,
                        bool checked, int tabOrder, const QFont &font, TColor color)
{
    auto *box = make<TCheckBox>(parent, name, left, top, width, 17, tabOrder);
    box->setCaption(QString::fromUtf8(caption));
    box->setChecked(checked);
    setLook(box, font, color);
    return box;
}

TButton *makeButton(QWidget *parent, const char *name, int left, int top, int width, int height,
                    const char *caption, int tabOrder)
{
    auto *button = make<TButton>(parent, name, left, top, width, height, tabOrder);
    button->setCaption(QString::fromUtf8(caption));
    return button;
}

// The position carries the meaning: RG_TableClick passes the index on, and Led_CompareClick
// selects index 1 for "ConnectedString". Reordering the items would break both.
const QStringList kLinkItems{QStringLiteral("ADOConnected"), QStringLiteral("ConnectedString")};
// RadioGroup2Click turns the index into a cursor location, so this order has to agree with
// cursorLocationOfItem.
const QStringList kCursorItems{QStringLiteral("clUseClient"), QStringLiteral("clUseServer")};

} // namespace

// Runs before createComponents and wireHandlers and fills the control members they use. The
// numbers in the comments below are stacking positions, not the tab numbers passed to the helpers.
// Moving a line here can change what covers what, even when its coordinates stay the same.
void TForm1::createControls()
{
    const QFont tahoma = makeFont(kTahoma, 11);
    const QFont tahomaBold = makeFont(kTahoma, 11, TFontStyle::fsBold);
    const QFont times13 = makeFont(kTimes, 13);
    const QFont times11 = makeFont(kTimes, 11);

    // Painted on the window's surface.
    Image1 = make<TImage>(this, "Image1", 8, 40, 370, 123);
    // Hands over a function instead of a finished image, so the diagram can be drawn for the ratio
    // asked for. It captures nothing, so it depends on no object's lifetime.
    Image1->setPicture([](qreal ratio) { return drawDiagramPicture(ratio); });
    Label2 = make<TLabel>(this, "Label2", 8, 8, 123, 13);
    Label2->setCaption(QStringLiteral("Запрос на подключение"));
    setLook(Label2, tahoma, clSilver);
    Label3 = make<TLabel>(this, "Label3", 416, 0, 330, 22);
    Label3->setCaption(QStringLiteral("Компоненты ADO - пробуй и понимай"));
    setLook(Label3, makeFont(kTimes, 19, TFontStyle::fsBold | TFontStyle::fsItalic), clSilver);
    // Held to the right edge but not the left, the label moves instead of stretching: 100 pixels
    // more window width take its left from 416 to 516.
    Label3->setAnchors(TAnchor::akTop | TAnchor::akRight);

    // 1-3: the panels below the others.
    Property_Command = makePropertyPanel(this, "Property_Command", 381, TColor(12910591), "  ADOCommand", kCrimson, 19);
    CheckBox1 = makeCheckBox(Property_Command, "CheckBox1", 14, 36, 153, "ParamCheck", true, 0, times13, clBlack);
    CheckBox2 = makeCheckBox(Property_Command, "CheckBox2", 14, 59, 153, "Prepared", false, 1, times13, clBlack);
    RG_Command = makeRadioGroup(Property_Command, "RG_Command", 173, 9, 174, 81, "Соединение через", kLinkItems, 0, 2);

    Property_Connection = makePropertyPanel(this, "Property_Connection", 381, kLavender, "  ADOConnection", kPaleYellow, 17);
    Label4 = make<TLabel>(Property_Connection, "Label4", 312, 54, 37, 19);
    Label4->setCaption(QStringLiteral("Mode"));
    setLook(Label4, makeFont(kTimes, 16), clBlack);
    RadioGroup1 = makeRadioGroup(Property_Connection, "RadioGroup1", 192, 0, 161, 57, "CursorLocation", kCursorItems, 0, 2);
    CB_LoginPromt = makeCheckBox(Property_Connection, "CB_LoginPromt", 6, 24, 117, "LoginPrompt", false, 0, tahoma, kPaleYellow);
    CB_KeepConnection = makeCheckBox(Property_Connection, "CB_KeepConnection", 6, 40, 117, "KeepConnection", true, 1, tahoma, kPaleYellow);
    ComboBox1 = make<TComboBox>(Property_Connection, "ComboBox1", 192, 72, 161, 23, 3);
    ComboBox1->setItems({QStringLiteral("cmRead"), QStringLiteral("cmReadWrite"), QStringLiteral("cmShareDenyNone"),
                         QStringLiteral("cmShareDenyRead"), QStringLiteral("cmShareDenyWrite"),
                         QStringLiteral("cmShareExclusive"), QStringLiteral("cmUnknown"), QStringLiteral("cmWrite")});
    // Counted from 0, item 5 is cmShareExclusive; an item inserted before it would shift the
    // choice.
    ComboBox1->setItemIndex(5);
    setLook(ComboBox1, times13, clBlack);
    ComboBox1->setItemHeight(15);

    Property_DS = makePropertyPanel(this, "Property_DS", 380, TColor(16307170), "  DataSource", kCrimson, 22);
    RG_DS = makeRadioGroup(Property_DS, "RG_DS", 190, 24, 174, 73, "DataSet",
                           {QStringLiteral("ADOQuery"), QStringLiteral("ADOTable")}, 0, 0);
    setLook(RG_DS, makeFont(kTimes, 16, TFontStyle::fsBold), clRed);
    RG_DS->setColor(kLavender);
    CheckBox10 = makeCheckBox(Property_DS, "CheckBox10", 8, 32, 129, "AutoEdit", true, 1, tahoma, kCrimson);

    // 4-28: the work area, the edit and the diagram's controls.
    Memo_SQL = make<TMemo>(this, "Memo_SQL", 8, 162, 742, 168, 7);
    Memo_SQL->setColor(TColor(14869218));
    Memo_SQL->setFont(makeFont(kTimes, 16));
    Memo_SQL->setText(QStringLiteral("SELECT * INTO DUBL_contract FROM ALARM..[ALARM_contract]"));
    // Hidden, like the grid, until the first Indikator call shows both and puts one in front.
    Memo_SQL->setVisible(false);
    // Tied to all four edges exactly as DBGrid1 is, so the two still share one rectangle after the
    // window is resized.
    Memo_SQL->setAnchors(TAnchor::akLeft | TAnchor::akTop | TAnchor::akRight | TAnchor::akBottom);

    Ed_CS = make<TEdit>(this, "Ed_CS", 8, 22, 741, 21, 0);
    // The same value as kEdCsNormal in selection.cpp, which Ed_Filter_Off restores; the two have
    // to change together.
    Ed_CS->setColor(TColor(14548991));
    Ed_CS->setText(QStringLiteral("ALTER TABLE SQL_Grafic ADD INDEX [index_name] (index_col_name,...)"));
    Ed_CS->setAnchors(TAnchor::akLeft | TAnchor::akTop | TAnchor::akRight);

    Led_connect = makeLamp(this, "Led_connect", 78, 62, 12, clRed, 1);
    Led_CS = makeLamp(this, "Led_CS", 69, 39, 8, clLime, 2);

    DBGrid1 = make<TDBGrid>(this, "DBGrid1", 8, 162, 742, 168, 6);
    DBGrid1->setColor(TColor(14745316));
    DBGrid1->setTitleFont(tahoma);
    {
        using O = TDBGridOption;
        DBGrid1->setOptions(O::dgEditing | O::dgTitles | O::dgIndicator | O::dgColumnResize | O::dgColLines
                            | O::dgRowLines | O::dgTabs | O::dgConfirmDelete);
    }
    DBGrid1->setVisible(false);
    DBGrid1->setAnchors(TAnchor::akLeft | TAnchor::akTop | TAnchor::akRight | TAnchor::akBottom);

    // Indikator moves this line and Led_CS sideways only, so their tops and sizes stay as given
    // here.
    Line_Script = make<TPanel>(this, "Line_Script", 331, 101, 3, 65, 8);
    Line_Script->setColor(clYellow);
    ST_Connection = make<TStaticText>(this, "ST_Connection", 46, 62, 31, 26, 9);
    ST_Command = make<TStaticText>(this, "ST_Command", 138, 62, 31, 26, 10);
    // Created after ST_Command because the two overlap: the lamp spans 57 to 65 and the hot spot
    // starts at 62. The query and table lamps follow their hot spots for the same reason. The
    // lefts 142, 232 and 322 keep the 90-pixel step of linkLampLeft.
    Led_Command_con = makeLamp(this, "Led_Command_con", 142, 57, 8, clLime, 3);
    ST_Query = make<TStaticText>(this, "ST_Query", 227, 62, 31, 26, 11);
    ST_Table = make<TStaticText>(this, "ST_Table", 317, 62, 31, 26, 12);
    Led_Table_con = makeLamp(this, "Led_Table_con", 322, 57, 8, clLime, 5);
    Led_Query_con = makeLamp(this, "Led_Query_con", 232, 57, 8, clLime, 4);
    // Sits flush with its hot spot's right edge, 227 + 31 = 258, as Led_Table does at 317 + 31 =
    // 348.
    Led_Query = makeLamp(this, "Led_Query", 258, 62, 12, clRed, 13);
    Led_Table = makeLamp(this, "Led_Table", 348, 62, 12, clRed, 14);
    Led_DS = makeLamp(this, "Led_DS", 304, 105, 12, clRed, 15);

    But_Rec = makeButton(this, "But_Rec", 592, 302, 135, 19, "записать запрос", 16);
    setLook(But_Rec, tahoma, clRed);
    But_Rec->setVisible(false);
    // Keeps the button in the work area's lower right corner: it ends at 592 + 135 = 727, inside
    // the memo's right edge of 750.
    But_Rec->setAnchors(TAnchor::akRight | TAnchor::akBottom);

    ST_DS = make<TStaticText>(this, "ST_DS", 275, 106, 31, 26, 21);
    DS_turn = make<TPanel>(this, "DS_turn", 258, 84, 30, 3, 23);
    DS_turn->setColor(clYellow);
    DS_turn->setBevelOuter(TBevelCut::bvNone);

    But_Rec_CS = makeButton(this, "But_Rec_CS", 592, 281, 135, 19, "записать подключение", 24);
    setLook(But_Rec_CS, tahoma, clRed);
    But_Rec_CS->setVisible(false);
    But_Rec_CS->setAnchors(TAnchor::akRight | TAnchor::akBottom);

    But_EX_SQL = makeButton(this, "But_EX_SQL", 215, 106, 54, 17, "ExecSQL", 25);
    But_EX_SQL->setHint(QStringLiteral("Выполнить запрос, записанный в ADOQuery"));
    Button1 = makeButton(this, "Button1", 126, 106, 54, 17, "EXECUTE", 26);
    Led_connection_con = makeLamp(this, "Led_connection_con", 68, 57, 8, clLime, 27);
    Button2 = makeButton(this, "Button2", 286, 2, 111, 17, "Шаблоны запросов", 28);
    Led_Compare = makeLamp(this, "Led_Compare", 13, 37, 12, clRed, 29);
    Led_Compare->setHint(QStringLiteral("Строка отличается от ConnectionString компонента\r"
                                        "Записать можно, нажав на эту кнопку или при активации компонента."));

    // 29-30: the query and table panels, the table's on top.
    Property_Query = makePropertyPanel(this, "Property_Query", 380, TColor(14984126), "  ADOQuery", kCrimson, 18);
    // Tab numbers do not run from top to bottom in this panel: CheckBox7 at 76 has 0, while
    // CheckBox6 at 28 has 4.
    CheckBox7 = makeCheckBox(Property_Query, "CheckBox7", 14, 76, 153, "ParamCheck", false, 0, times13, clBlack);
    CheckBox8 = makeCheckBox(Property_Query, "CheckBox8", 14, 60, 153, "Prepared", false, 1, times13, clBlack);
    RG_Query = makeRadioGroup(Property_Query, "RG_Query", 173, 2, 174, 59, "Соединение через", kLinkItems, 0, 2);
    setLook(RG_Query, tahomaBold, kCrimson);
    RadioGroup3 = makeRadioGroup(Property_Query, "RadioGroup3", 173, 61, 174, 57, "CursorLocation", kCursorItems, 0, 3);
    setLook(RadioGroup3, tahomaBold, kCrimson);
    CheckBox6 = makeCheckBox(Property_Query, "CheckBox6", 14, 28, 153, "AutoCalcFields", false, 4, times13, clBlack);
    CheckBox9 = makeCheckBox(Property_Query, "CheckBox9", 14, 44, 153, "EnableBCD", false, 5, times13, clBlack);
    // Just 68 wide to leave room for Button3: 14 + 68 = 82, and the button starts at 88.
    CheckBox11 = makeCheckBox(Property_Query, "CheckBox11", 14, 92, 68, "Filtered", false, 6, times13, clBlack);
    Button3 = makeButton(Property_Query, "Button3", 88, 93, 80, 16, "показать", 7);
    setLook(Button3, times11, kCrimson);

    Property_Table = makePropertyPanel(this, "Property_Table", 380, TColor(13565902), "  ADOTable", kCrimson, 20);
    Label1 = make<TLabel>(Property_Table, "Label1", 107, 9, 60, 15);
    Label1->setCaption(QStringLiteral("TableName"));
    setLook(Label1, times13, TColor(-1));
    CheckBox4 = makeCheckBox(Property_Table, "CheckBox4", 8, 84, 153, "TableDirect", false, 0, times13, clBlack);
    // Starts on item 1, "ConnectedString", because createComponents leaves ADOTable1 without a
    // connection.
    RG_Table = makeRadioGroup(Property_Table, "RG_Table", 173, 2, 174, 59, "Соединение через", kLinkItems, 1, 1);
    setLook(RG_Table, tahomaBold, kCrimson);
    Ed_Table = make<TEdit>(Property_Table, "Ed_Table", 8, 24, 159, 27, 2);
    Ed_Table->setColor(TColor(15138790));
    // Ordinary text, not a hint that vanishes: it stays the edit's content until someone replaces
    // it.
    Ed_Table->setText(QStringLiteral("Имя таблицы"));
    RadioGroup2 = makeRadioGroup(Property_Table, "RadioGroup2", 173, 61, 174, 57, "CursorLocation", kCursorItems, 0, 3);
    setLook(RadioGroup2, tahomaBold, kCrimson);
    CheckBox5 = makeCheckBox(Property_Table, "CheckBox5", 8, 52, 153, "AutoCalcFields", false, 4, times13, clBlack);
    CheckBox3 = makeCheckBox(Property_Table, "CheckBox3", 8, 68, 153, "EnableBCD", false, 5, times13, clBlack);
    CheckBox12 = makeCheckBox(Property_Table, "CheckBox12", 8, 100, 68, "Filtered", false, 6, times13, clBlack);
    Button4 = makeButton(Property_Table, "Button4", 82, 101, 80, 16, "показать", 7);
    setLook(Button4, times11, kCrimson);

    // 31.
    Edit1 = make<TEdit>(this, "Edit1", 137, 0, 129, 21, 30);
    Edit1->setText(QStringLiteral("Edit1"));

    // Timers have no place, size or tab number, so they are created without make().
    Timer1 = new TTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    Timer2 = new TTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Half of Timer1's interval, so the compare lamp changes about twice between two refreshes:
    // red, white, red.
    Timer2->setInterval(150);
}

} // namespace vettrel
