#pragma once
// The catalog ("Каталог", F11): the tables and views of the connection the
// user chooses, their columns with types and NULL-ability, the key and row
// identity a write would find a row by, and why a table cannot be written.
// It reads the engine's own catalog and writes nothing: not the database,
// not the main window; a name goes to the clipboard.
#include "data_access/enums.h"
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QTreeWidget;

namespace vettrel {

class Session;

// Where a catalog can be read: a component's open session, or its
// connection string for a session of the window's own.
struct CatalogSource {
    QString component;
    Session *session = nullptr; // open and idle; else opened from the string
    QString connectionString;
    TConnectMode mode = cmUnknown;
};

class CatalogWindow : public QWidget {
    Q_OBJECT
public:
    // `sources` is asked each time the window reads, so it sees the
    // components as they are then.
    CatalogWindow(QWidget *mainWindow, std::function<QList<CatalogSource>()> sources);

    void toggle();
    // Reads the catalog of the chosen source again.
    void refresh();
    // The selected table's or column's name to the clipboard.
    void copyName();

    QTreeWidget *tree() const { return tree_; }
    QLabel *details() const { return details_; }
    QComboBox *sourceBox() const { return source_; }
    QLabel *status() const { return status_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeBesideMainWindow();
    void showDetails();

    QWidget *mainWindow_;
    std::function<QList<CatalogSource>()> sources_;
    QComboBox *source_;
    QTreeWidget *tree_;
    QLabel *details_;
    QLabel *status_;
};

} // namespace vettrel
