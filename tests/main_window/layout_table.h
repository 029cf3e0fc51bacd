/*
 * Holds the expected look of the window as constant data, with nothing computed at run time. Each
 * row of kLayout is a LayoutRow filled by position and ties a control to its parent by name, so
 * the rows form a tree under Form1. kNone and kWindowText are the named values that rows use for
 * colours; backgroundOf in control_properties.h returns the same kNone, which lets a live control
 * be compared with its row directly.
 */
#pragma once
// The window's design-time layout, one row per control, as the tests expect it.
#include <QtGlobal>

// The rows give their values by position, so the order of these fields is part of the table's
// format. A new field belongs at the end or in every row: values left off the end of a row become
// zero without an error, and a missing tabOrder would then read as 0, the first place in its
// parent.
struct LayoutRow {
    const char *name;
    // The objectName of the direct parent, which is what propertiesOf reports as "Parent". The
    // controls of a property panel name that panel, not the form.
    const char *parent;
    const char *kind;
    // Relative to the parent, not to the form: Label4 at 312 inside Property_Connection, itself at
    // 381, stands 693 from the form's left edge.
    int left, top, width, height;
    const char *face;
    // The font's height in pixels, not points; its live counterpart is QFont::pixelSize().
    int pixels;
    // Rows write these as 0 or 1. Any other number is a narrowing conversion inside the braces and
    // does not compile.
    bool bold, italic;
    // Blue is in the high byte and red in the low one, the reverse of a QColor's hex form.
    // Ed_Table has 4194432, which is 0x400080: blue 64, green 0, red 128, the QColor(128, 0, 64)
    // that TestAccess expects.
    qint32 fontColor;
    // Same byte order as fontColor: Ed_CS has 14548991, or 0xDDFFFF, a pale yellow. Edit1's value
    // needs its qint32 cast, because in this wider type a bare 0xFF000005 would stay 4278190085
    // instead of becoming -16777211.
    qint64 background; // kNone: the control has no colour of its own
    const char *text;  // caption or text; radio groups "caption|item|item", combo boxes "text|item|..."
    // Items count from 0 after the first '|' of text. ComboBox1 has state 5, which is
    // cmShareExclusive, the same word its text starts with; RG_Table has 1, ConnectedString.
    int state;         // ticked (1/0), selected item, or -1
    // The control's own flag, which says nothing about being covered. All five property panels
    // have 1 though they lie over each other, and only the top one can be seen.
    bool visible;
    // Counted separately within each parent, from 0 and without gaps: 0 to 30 on Form1, 0 to 7 on
    // Property_Table. Labels and the image have -1, as they take no place in the order. In
    // Property_Table, Tab goes from CheckBox4 (0) to RG_Table (1) and on to Ed_Table (2), so
    // renumbering one control means shifting its siblings.
    int tabOrder;
};

// Has to differ from every colour a row can hold. Plain colours run from 0 to 0xFFFFFF and those
// with the high byte 0xFF used here are far below -2, so neither can be mistaken for it.
inline constexpr qint64 kNone = -2;
// The cast makes this the negative number -16777208, which fits fontColor; the bare literal is
// unsigned and too large for a qint32.
inline constexpr qint32 kWindowText = qint32(0xFF000008);

// A panel's row comes before the rows of its children. Row order is not stacking order:
// Property_DS is listed after Property_Table, yet Property_Table is the one on top at the start.
// Memo_SQL and DBGrid1 share one rectangle and both start hidden. Texts are compared as written,
// so the two leading spaces in the panel captions count.
inline constexpr LayoutRow kLayout[] = {
    // Top strip.
    {"Label2", "Form1", "TLabel", 8, 8, 123, 13, "Tahoma", 11, 0, 0, 0xC0C0C0, kNone, "Запрос на подключение", -1, 1, -1},
    {"Edit1", "Form1", "TEdit", 137, 0, 129, 21, "Tahoma", 11, 0, 0, kWindowText, qint32(0xFF000005), "Edit1", -1, 1, 30},
    {"Button2", "Form1", "TButton", 286, 2, 111, 17, "Tahoma", 11, 0, 0, kWindowText, kNone, "Шаблоны запросов", -1, 1, 28},
    {"Label3", "Form1", "TLabel", 416, 0, 330, 22, "Times New Roman", 19, 1, 1, 0xC0C0C0, kNone, "Компоненты ADO - пробуй и понимай", -1, 1, -1},
    {"Ed_CS", "Form1", "TEdit", 8, 22, 741, 21, "Tahoma", 11, 0, 0, kWindowText, 14548991,
     "ALTER TABLE SQL_Grafic ADD INDEX [index_name] (index_col_name,...)", -1, 1, 0},
    // Diagram.
    {"Image1", "Form1", "TImage", 8, 40, 370, 123, "Tahoma", 11, 0, 0, kWindowText, kNone, "", -1, 1, -1},
    {"ST_Connection", "Form1", "TStaticText", 46, 62, 31, 26, "Tahoma", 11, 0, 0, kWindowText, kNone, "", -1, 1, 9},
    {"ST_Command", "Form1", "TStaticText", 138, 62, 31, 26, "Tahoma", 11, 0, 0, kWindowText, kNone, "", -1, 1, 10},
    {"ST_Query", "Form1", "TStaticText", 227, 62, 31, 26, "Tahoma", 11, 0, 0, kWindowText, kNone, "", -1, 1, 11},
    {"ST_Table", "Form1", "TStaticText", 317, 62, 31, 26, "Tahoma", 11, 0, 0, kWindowText, kNone, "", -1, 1, 12},
    {"ST_DS", "Form1", "TStaticText", 275, 106, 31, 26, "Tahoma", 11, 0, 0, kWindowText, kNone, "", -1, 1, 21},
    {"Led_connect", "Form1", "TPanel", 78, 62, 12, 12, "Tahoma", 11, 0, 0, kWindowText, 0x0000FF, "", -1, 1, 1},
    {"Led_Query", "Form1", "TPanel", 258, 62, 12, 12, "Tahoma", 11, 0, 0, kWindowText, 0x0000FF, "", -1, 1, 13},
    {"Led_Table", "Form1", "TPanel", 348, 62, 12, 12, "Tahoma", 11, 0, 0, kWindowText, 0x0000FF, "", -1, 1, 14},
    {"Led_DS", "Form1", "TPanel", 304, 105, 12, 12, "Tahoma", 11, 0, 0, kWindowText, 0x0000FF, "", -1, 1, 15},
    {"Led_connection_con", "Form1", "TPanel", 68, 57, 8, 8, "Tahoma", 11, 0, 0, kWindowText, 0x00FF00, "", -1, 1, 27},
    {"Led_Command_con", "Form1", "TPanel", 142, 57, 8, 8, "Tahoma", 11, 0, 0, kWindowText, 0x00FF00, "", -1, 1, 3},
    {"Led_Query_con", "Form1", "TPanel", 232, 57, 8, 8, "Tahoma", 11, 0, 0, kWindowText, 0x00FF00, "", -1, 1, 4},
    {"Led_Table_con", "Form1", "TPanel", 322, 57, 8, 8, "Tahoma", 11, 0, 0, kWindowText, 0x00FF00, "", -1, 1, 5},
    {"Led_CS", "Form1", "TPanel", 69, 39, 8, 8, "Tahoma", 11, 0, 0, kWindowText, 0x00FF00, "", -1, 1, 2},
    {"Led_Compare", "Form1", "TPanel", 13, 37, 12, 12, "Tahoma", 11, 0, 0, kWindowText, 0x0000FF, "", -1, 1, 29},
    {"Line_Script", "Form1", "TPanel", 331, 101, 3, 65, "Tahoma", 11, 0, 0, kWindowText, 0x00FFFF, "", -1, 1, 8},
    {"DS_turn", "Form1", "TPanel", 258, 84, 30, 3, "Tahoma", 11, 0, 0, kWindowText, 0x00FFFF, "", -1, 1, 23},
    {"Button1", "Form1", "TButton", 126, 106, 54, 17, "Tahoma", 11, 0, 0, kWindowText, kNone, "EXECUTE", -1, 1, 26},
    {"But_EX_SQL", "Form1", "TButton", 215, 106, 54, 17, "Tahoma", 11, 0, 0, kWindowText, kNone, "ExecSQL", -1, 1, 25},
    // Property panels.
    {"Property_Connection", "Form1", "TPanel", 381, 43, 369, 120, "Times New Roman", 16, 1, 0, 8454143, 16105686, "  ADOConnection", -1, 1, 17},
    {"Property_Command", "Form1", "TPanel", 381, 43, 369, 120, "Times New Roman", 16, 1, 0, 4194432, 12910591, "  ADOCommand", -1, 1, 19},
    {"Property_Query", "Form1", "TPanel", 380, 43, 369, 120, "Times New Roman", 16, 1, 0, 4194432, 14984126, "  ADOQuery", -1, 1, 18},
    {"Property_Table", "Form1", "TPanel", 380, 43, 369, 120, "Times New Roman", 16, 1, 0, 4194432, 13565902, "  ADOTable", -1, 1, 20},
    {"Property_DS", "Form1", "TPanel", 380, 43, 369, 120, "Times New Roman", 16, 1, 0, 4194432, 16307170, "  DataSource", -1, 1, 22},
    // Connection panel.
    {"RadioGroup1", "Property_Connection", "TRadioGroup", 192, 0, 161, 57, "Times New Roman", 16, 1, 0, 8454143, kNone, "CursorLocation|clUseClient|clUseServer", 0, 1, 2},
    {"CB_LoginPromt", "Property_Connection", "TCheckBox", 6, 24, 117, 17, "Tahoma", 11, 0, 0, 8454143, kNone, "LoginPrompt", 0, 1, 0},
    {"CB_KeepConnection", "Property_Connection", "TCheckBox", 6, 40, 117, 17, "Tahoma", 11, 0, 0, 8454143, kNone, "KeepConnection", 1, 1, 1},
    {"Label4", "Property_Connection", "TLabel", 312, 54, 37, 19, "Times New Roman", 16, 0, 0, 0, kNone, "Mode", -1, 1, -1},
    {"ComboBox1", "Property_Connection", "TComboBox", 192, 72, 161, 23, "Times New Roman", 13, 0, 0, 0, kNone,
     "cmShareExclusive|cmRead|cmReadWrite|cmShareDenyNone|cmShareDenyRead|cmShareDenyWrite|cmShareExclusive|cmUnknown|cmWrite", 5, 1, 3},
    // Command panel.
    {"RG_Command", "Property_Command", "TRadioGroup", 173, 9, 174, 81, "Times New Roman", 16, 1, 0, 4194432, kNone, "Соединение через|ADOConnected|ConnectedString", 0, 1, 2},
    {"CheckBox1", "Property_Command", "TCheckBox", 14, 36, 153, 17, "Times New Roman", 13, 0, 0, 0, kNone, "ParamCheck", 1, 1, 0},
    {"CheckBox2", "Property_Command", "TCheckBox", 14, 59, 153, 17, "Times New Roman", 13, 0, 0, 0, kNone, "Prepared", 0, 1, 1},
    // Query panel.
    {"RG_Query", "Property_Query", "TRadioGroup", 173, 2, 174, 59, "Tahoma", 11, 1, 0, 4194432, kNone, "Соединение через|ADOConnected|ConnectedString", 0, 1, 2},
    {"CheckBox6", "Property_Query", "TCheckBox", 14, 28, 153, 17, "Times New Roman", 13, 0, 0, 0, kNone, "AutoCalcFields", 0, 1, 4},
    {"CheckBox9", "Property_Query", "TCheckBox", 14, 44, 153, 17, "Times New Roman", 13, 0, 0, 0, kNone, "EnableBCD", 0, 1, 5},
    {"CheckBox8", "Property_Query", "TCheckBox", 14, 60, 153, 17, "Times New Roman", 13, 0, 0, 0, kNone, "Prepared", 0, 1, 1},
    {"RadioGroup3", "Property_Query", "TRadioGroup", 173, 61, 174, 57, "Tahoma", 11, 1, 0, 4194432, kNone, "CursorLocation|clUseClient|clUseServer", 0, 1, 3},
    {"CheckBox7", "Property_Query", "TCheckBox", 14, 76, 153, 17, "Times New Roman", 13, 0, 0, 0, kNone, "ParamCheck", 0, 1, 0},
    {"CheckBox11", "Property_Query", "TCheckBox", 14, 92, 68, 17, "Times New Roman", 13, 0, 0, 0, kNone, "Filtered", 0, 1, 6},
    {"Button3", "Property_Query", "TButton", 88, 93, 80, 16, "Times New Roman", 11, 0, 0, 4194432, kNone, "показать", -1, 1, 7},
    // Table panel.
    {"RG_Table", "Property_Table", "TRadioGroup", 173, 2, 174, 59, "Tahoma", 11, 1, 0, 4194432, kNone, "Соединение через|ADOConnected|ConnectedString", 1, 1, 1},
    {"Label1", "Property_Table", "TLabel", 107, 9, 60, 15, "Times New Roman", 13, 0, 0, -1, kNone, "TableName", -1, 1, -1},
    {"Ed_Table", "Property_Table", "TEdit", 8, 24, 159, 27, "Times New Roman", 16, 1, 0, 4194432, 15138790, "Имя таблицы", -1, 1, 2},
    {"CheckBox5", "Property_Table", "TCheckBox", 8, 52, 153, 17, "Times New Roman", 13, 0, 0, 0, kNone, "AutoCalcFields", 0, 1, 4},
    {"RadioGroup2", "Property_Table", "TRadioGroup", 173, 61, 174, 57, "Tahoma", 11, 1, 0, 4194432, kNone, "CursorLocation|clUseClient|clUseServer", 0, 1, 3},
    {"CheckBox3", "Property_Table", "TCheckBox", 8, 68, 153, 17, "Times New Roman", 13, 0, 0, 0, kNone, "EnableBCD", 0, 1, 5},
    {"CheckBox4", "Property_Table", "TCheckBox", 8, 84, 153, 17, "Times New Roman", 13, 0, 0, 0, kNone, "TableDirect", 0, 1, 0},
    {"CheckBox12", "Property_Table", "TCheckBox", 8, 100, 68, 17, "Times New Roman", 13, 0, 0, 0, kNone, "Filtered", 0, 1, 6},
    {"Button4", "Property_Table", "TButton", 82, 101, 80, 16, "Times New Roman", 11, 0, 0, 4194432, kNone, "показать", -1, 1, 7},
    // Data source panel.
    {"RG_DS", "Property_DS", "TRadioGroup", 190, 24, 174, 73, "Times New Roman", 16, 1, 0, 0x0000FF, 16105686, "DataSet|ADOQuery|ADOTable", 0, 1, 0},
    {"CheckBox10", "Property_DS", "TCheckBox", 8, 32, 129, 17, "Tahoma", 11, 0, 0, 4194432, kNone, "AutoEdit", 1, 1, 1},
    // Work area and write buttons.
    {"Memo_SQL", "Form1", "TMemo", 8, 162, 742, 168, "Times New Roman", 16, 0, 0, kWindowText, 14869218,
     "SELECT * INTO DUBL_contract FROM ALARM..[ALARM_contract]", -1, 0, 7},
    {"DBGrid1", "Form1", "TDBGrid", 8, 162, 742, 168, "Tahoma", 11, 0, 0, kWindowText, 14745316, "", -1, 0, 6},
    {"But_Rec_CS", "Form1", "TButton", 592, 281, 135, 19, "Tahoma", 11, 0, 0, 0x0000FF, kNone, "записать подключение", -1, 0, 24},
    {"But_Rec", "Form1", "TButton", 592, 302, 135, 19, "Tahoma", 11, 0, 0, 0x0000FF, kNone, "записать запрос", -1, 0, 16},
};
