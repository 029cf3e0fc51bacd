#pragma once
// A command that runs its text on the shared connection or on a private one.
#include "data_access/command_runner.h"
#include "data_access/component_link.h"
#include <QMap>
#include <QObject>
#include <memory>

namespace vettrel {

class TADOConnection;

class TADOCommand : public QObject {
    Q_OBJECT
public:
    explicit TADOCommand(QObject *parent = nullptr);
    ~TADOCommand() override;

    QString Name() const { return objectName(); }
    void setName(const QString &name) { setObjectName(name); }

    TADOConnection *Connection() const { return link_.connection(); }
    void setConnection(TADOConnection *connection);
    QString ConnectionString() const { return link_.ownString(); }
    void setConnectionString(const QString &text);

    QString CommandText() const { return commandText_; }
    void setCommandText(const QString &text);
    bool ParamCheck() const { return paramCheck_; }
    void setParamCheck(bool on) { paramCheck_ = on; }
    bool Prepared() const { return prepared_; }
    void setPrepared(bool on);

    // The named parameters of the text (ParamCheck on) and their values.
    QStringList ParameterNames() const { return runner_.parameterNames(commandText_, paramCheck_); }
    void setParameter(const QString &name, const QVariant &value) { parameters_.insert(name, value); }
    void clearParameters() { parameters_.clear(); }

    // Runs the text once; returns the number of rows affected (-1 when the
    // text returned rows, which are released unread).
    int Execute();

private:
    void dropPrivateSession();
    void watch(TADOConnection *connection);

    ComponentLink link_;
    QString commandText_;
    bool paramCheck_ = true;
    bool prepared_ = false;
    QMap<QString, QVariant> parameters_;
    CommandRunner runner_;
    std::unique_ptr<Session> private_;
    QMetaObject::Connection linkWatch_;
};

} // namespace vettrel
