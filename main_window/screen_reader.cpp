// What a screen reader reads for the diagram: the lamps' words for lime and
// red, the hot spots named after the components whose captions the picture
// shows under them, each reporting its component's lamp.
#include "controls/control_accessibility.h"
#include "main_window/tform1.h"

namespace vettrel {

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
    nameControlsForAccessibility(this);
}

} // namespace vettrel
