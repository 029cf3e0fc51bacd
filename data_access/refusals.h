#pragma once
// What the components say when they refuse, each text written once. The
// English texts are the ones the platform's data layer words that way;
// the rest is Russian like the window.
#include "data_access/errors.h"
#include <QStringList>

namespace vettrel {

// A component's own check: its name in front, "ADOQuery1: text". Every
// check below goes through here but the missing link and a field's value,
// which name no component.
EDatabaseError componentError(const QString &component, const QString &text);

// Opening or running with no link to a connection (no name in front).
EDatabaseError missingLinkError();
// An empty text: property is "CommandText", "SQL" or "TableName".
EDatabaseError missingPropertyError(const QString &component, const QString &property);
EDatabaseError noResultSetError(const QString &component);
// A change that an open dataset does not take.
EDatabaseError openDataSetError(const QString &component);
EDatabaseError missingParameterValuesError(const QString &component, const QStringList &parameters);

// What the dataset's state does not allow.
EDatabaseError closedDataSetError(const QString &component);
EDatabaseError emptyDataSetError(const QString &component);
EDatabaseError notEditingError(const QString &component);
// Moving past rows a failed read cut off.
EDatabaseError cutShortError(const QString &component);

// Fields: looked up by a number or name the dataset does not have, or
// given a text their type does not read.
EDatabaseError fieldNumberError(const QString &component, int index);
EDatabaseError unknownFieldError(const QString &component, const QString &field);
EDatabaseError sharedColumnError(const QString &component, const QString &column);
EDatabaseError fieldValueError(const QString &field, const QString &text);

// An operation the object's state does not allow: changing the connection
// string or mode of an open connection, using a closed session.
EOleException objectOpenError(const QString &source = {});
EOleException objectClosedError(const QString &source);

// A write-back whose WHERE found no row, or more than one.
EOleException lostRowError(const QString &component);
EOleException ambiguousRowError(const QString &component);

EOleException loginCancelledError(const QString &component);
// A provider whose library is missing or does not load; `reason` as the
// system words it.
EOleException providerLibraryError(const QString &provider, const QString &path, const QString &reason);

// Why a field of a query cannot be written to its table (the column's
// description keeps it), and the refusal that names the field.
QString computedColumnReason();
QString unplacedColumnReason();
QString derivedRowsReason();
QString tableReadTwiceReason(const QString &table);
QString missingKeyReason(const QString &table, const QStringList &key);
QString keylessTableReason(const QString &table);
QString repeatedColumnReason(const QString &column);
EDatabaseError readOnlyFieldError(const QString &component, const QString &field, const QString &reason);
// Editing a row none of whose fields can be written: each field and why,
// fields of one reason together.
EDatabaseError readOnlyRowError(const QString &component, const QStringList &fields, const QStringList &reasons);
// A post that changes fields of two tables of a join.
EDatabaseError twoTablesError(const QString &component, const QString &field, const QString &other);
// An insert or delete through a query none or several of whose tables can be written.
EDatabaseError noSingleTableError(const QString &component, bool inserting);

} // namespace vettrel
