#pragma once
// A real TDBGrid in a shown window, bound through a real TDataSource to a
// table or a query on a real engine; messages (confirmations, the default
// failure handler's box) are answered by a script and recorded.
#include "tests/data_access/engine_fixture.h"
#include "controls/message_dialogs.h"
#include "data_controls/tdbgrid.h"
#include "data_controls/tdbgridmodel.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/tdatasource.h"

#include <QLineEdit>
#include <QWidget>
#include <deque>

using namespace vettrel;

class ScriptedDialogs : public MessageDialogs {
public:
    QList<MessageRequest> shown;
    std::deque<TMsgDlgBtn> answers; // the next answers; OK when none is left
    TMsgDlgBtn show(const MessageRequest &request) override;
    QStringList texts() const;
};

// gr_items (id key, name NOT NULL, amount DECIMAL(18,2), qty, born DATE)
// with five rows, and gr_notes joined to it; made afresh on `engine`.
void createGridTables(const EngineProfile &engine);
// One value read afresh on a private session.
QVariant scalar(const EngineProfile &engine, const QString &sql);

// In a test function of a data-driven test with an "engine" column, in a
// class with a QTemporaryDir dir_: the engine's profile as `var`, with the
// grid tables made afresh (or the test skipped where the engine is missing).
#define USE_GRID_ENGINE(var)                                               \
    QFETCH(QString, engine);                                               \
    const EngineProfile var = engineNamed(engine, dir_.path());            \
    if (!var.skipReason.isEmpty())                                         \
        VETTREL_SKIP_MISSING_ENGINE(var.skipReason);                       \
    createGridTables(var)

struct GridRig {
    QWidget window;
    TDBGrid *grid;
    QLineEdit *other; // another control of the window, to leave the grid to
    TADOTable table;
    TADOQuery query;
    TDataSource source;
    ScriptedDialogs dialogs;

    explicit GridRig(const EngineProfile &engine, const QString &tableName = QStringLiteral("gr_items"));
    ~GridRig();

    TDBGridModel &model() const { return *grid->gridModel(); }
    // The text the grid shows in a cell.
    QString cell(int row, int column) const;
    // Clicks a cell, as a person would.
    void click(int row, int column);
    // Clicks a cell and types `text` into it: the first key starts the edit,
    // the rest goes to the editor that opened.
    void typeInto(int row, int column, const QString &text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The cell editor while one is open.
    QLineEdit *editor() const;
};
