// What a screen reader reads for the window: each control by what a person
// sees beside it or on it, each lamp by what it shows and its state
// ("ADOConnection1: соединение открыто"), the editor by what it holds. The
// names change with the status refresh and the selection; Qt passes a
// changed name on to the AT-SPI bridge as a NameChanged event.
#include "controls/control_accessibility.h"
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"
#include "main_window/globals.h"
#include "main_window/tform1.h"

namespace vettrel {

namespace {

// Setting the same name again would raise the event every 300 ms.
void sayName(QWidget *w, const QString &name)
{
    if (w->accessibleName() != name)
        w->setAccessibleName(name);
}

void sayDescription(QWidget *w, const QString &description)
{
    if (w->accessibleDescription() != description)
        w->setAccessibleDescription(description);
}

QString lampPhrase(const QString &component, const char *lit, const char *unlit, bool on)
{
    return component + QStringLiteral(": ") + QString::fromUtf8(on ? lit : unlit);
}

// A link lamp moves rather than changes colour: its component has a
// connection string of its own, or none and goes through the connection.
QString linkPhrase(const QString &component, const QString &ownString)
{
    return lampPhrase(component, "своя строка подключения", "без своей строки подключения", !ownString.isEmpty());
}

} // namespace

void TForm1::describeForScreenReaders()
{
    const QString open = QStringLiteral("открыто"), closed = QStringLiteral("закрыто");
    const QString on = QStringLiteral("включено"), off = QStringLiteral("выключено");
    for (TPanel *lamp : {Led_connect, Led_Query, Led_Table})
        lamp->setStateWords(open, closed);
    for (TPanel *lamp : {Led_DS, Led_CS, Led_connection_con, Led_Command_con, Led_Query_con, Led_Table_con})
        lamp->setStateWords(on, off);
    Led_Compare->setStateWords(QStringLiteral("совпадает"), QStringLiteral("отличается"));

    const struct {
        TStaticText *spot;
        const char *component;
        TPanel *lamp;
    } spots[] = {{ST_Connection, "ADOConnection", Led_connect}, {ST_Command, "ADOCommand", nullptr},
                 {ST_Query, "ADOQuery", Led_Query}, {ST_Table, "ADOTable", Led_Table},
                 {ST_DS, "DataSource", Led_DS}};
    for (const auto &s : spots) {
        s.spot->setAccessibleName(QLatin1String(s.component));
        s.spot->setStateLamp(s.lamp);
    }

    // The edits by the labels above them; Label2 is "Запрос на подключение".
    Ed_CS->setAccessibleName(Label2->text());
    Label2->setBuddy(Ed_CS);
    Ed_Table->setAccessibleName(Label1->text());
    Label1->setBuddy(Ed_Table);
    Edit1->setAccessibleName(QStringLiteral("Свободное поле"));
    Edit1->setAccessibleDescription(QStringLiteral("ни на что не влияет"));
    DBGrid1->setAccessibleName(QStringLiteral("Сетка данных"));
    Memo_SQL->setAccessibleName(QStringLiteral("Редактор"));
    // On Linux Qt names a combo box by its current item and reads the label
    // through the buddy relation; the description carries the caption too.
    Label4->setBuddy(ComboBox1);
    ComboBox1->setAccessibleName(Label4->text());
    ComboBox1->setAccessibleDescription(Label4->text());
    nameControlsForAccessibility(this);
    sayLampStates();
}

void TForm1::sayLampStates()
{
    const QString connection = ADOConnection1->Name(), command = ADOCommand1->Name(), query = ADOQuery1->Name(),
                  table = ADOTable1->Name(), dataSource = DataSource1->Name();
    sayName(Led_connect, lampPhrase(connection, "соединение открыто", "соединение закрыто", Led_connect->Lit()));
    sayName(Led_Query, lampPhrase(query, "запрос открыт", "запрос закрыт", Led_Query->Lit()));
    sayName(Led_Table, lampPhrase(table, "таблица открыта", "таблица закрыта", Led_Table->Lit()));
    sayName(Led_DS, lampPhrase(dataSource, "включён", "выключен", Led_DS->Lit()));
    sayName(Led_connection_con, lampPhrase(connection, "строка подключения задана", "строка подключения пуста",
                                           Led_connection_con->Lit()));
    sayName(Led_Command_con, linkPhrase(command, ADOCommand1->ConnectionString()));
    sayName(Led_Query_con, linkPhrase(query, ADOQuery1->ConnectionString()));
    sayName(Led_Table_con, linkPhrase(table, ADOTable1->ConnectionString()));
    // The hot spots say their component's lamp.
    sayDescription(ST_Connection, Led_connect->accessibleName());
    sayDescription(ST_Query, Led_Query->accessibleName());
    sayDescription(ST_Table, Led_Table->accessibleName());
    sayDescription(ST_DS, Led_DS->accessibleName());

    const QString components[] = {connection, command, query, table, dataSource};
    const int n = SelectedComponent;
    if (n >= 1 && n <= 5)
        sayName(Led_CS, QStringLiteral("Выбран ") + components[n - 1]);
    // The data source compares nothing; the lamp keeps what it said.
    if (n >= 1 && n <= 4)
        sayName(Led_Compare, Label2->text() + QString::fromUtf8(Led_Compare->Lit() ? " совпадает с ConnectionString "
                                                                                   : " отличается от ConnectionString ") +
                                 components[n - 1]);
}

void TForm1::sayWhatTheEditorHolds()
{
    switch (SelectedComponent) {
    case 1: sayName(Memo_SQL, QStringLiteral("Редактор: ConnectionString ") + ADOConnection1->Name()); break;
    case 2: sayName(Memo_SQL, QStringLiteral("Редактор: CommandText ") + ADOCommand1->Name()); break;
    case 3: sayName(Memo_SQL, QStringLiteral("Редактор: SQL ") + ADOQuery1->Name()); break;
    case 4: sayName(Memo_SQL, QStringLiteral("Редактор: ConnectionString ") + ADOTable1->Name()); break;
    default: break; // behind the grid, the editor keeps the text it held
    }
}

} // namespace vettrel
