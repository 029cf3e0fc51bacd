#pragma once
// Connection strings in the "key=value;key=value" form of ADO: keys are
// case-insensitive and trimmed, values may be quoted with ' or " (a doubled
// quote inside stands for one), the last of duplicate keys wins, empty pairs
// are ignored. A text that cannot be read is refused with an EOleException
// saying where and why; the message never repeats a value.
#include <QList>
#include <QString>
#include <utility>

namespace vettrel {

class ConnectionString {
public:
    static ConnectionString parse(const QString &text);

    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    // Replaces the value of an existing key (keeping its place) or appends the pair.
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);
    // The pairs joined again, values quoted where they need it.
    QString toString() const;
    // Keys as first written, values as last written, in the order of first appearance.
    QList<std::pair<QString, QString>> pairs() const;

private:
    qsizetype indexOf(const QString &key) const;
    QList<std::pair<QString, QString>> pairs_;
};

// The text with its Password and PWD pairs taken out, those inside
// "Extended Properties" too; everything else stays as written. Refuses a text
// that parse() refuses.
QString connectionStringWithoutPassword(const QString &text);

// Whether a connection-string flag ("True", "Yes", "1"...) is on; `absent` when empty.
bool connectionStringFlag(const QString &value, bool absent);

} // namespace vettrel
