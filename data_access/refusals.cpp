/*
 * Builds the exceptions and reason texts that the data components refuse with; nothing here
 * throws, so the caller writes the throw itself, as RowEditor does. Most dataset refusals pass
 * through componentError, which puts the component's name before the text, while the EOleException
 * builders leave the text bare and hand the name over as a separate argument. The functions ending
 * in Reason return lower-case fragments, not errors: RowEditor keeps one per field, and
 * readOnlyFieldError sets it after a colon.
 */
#include "data_access/refusals.h"

namespace vettrel {

EDatabaseError componentError(const QString &component, const QString &text)
{
    // Plain concatenation, so a percent sign in either part stays as it is: "ADOQuery1" with
    // "Missing SQL property" gives "ADOQuery1: Missing SQL property".
    return EDatabaseError(component + QStringLiteral(": ") + text);
}

EDatabaseError missingLinkError() { return EDatabaseError(QStringLiteral("Missing Connection or ConnectionString")); }

EDatabaseError missingPropertyError(const QString &component, const QString &property)
{
    return componentError(component, QStringLiteral("Missing %1 property").arg(property));
}

EDatabaseError noResultSetError(const QString &component)
{
    return componentError(component, QStringLiteral("CommandText does not return a result set"));
}

EDatabaseError openDataSetError(const QString &component)
{
    return componentError(component, QStringLiteral("Cannot perform this operation on an open dataset"));
}

EDatabaseError missingParameterValuesError(const QString &component, const QStringList &parameters)
{
    // Names are joined in the order given, so "id" and "day" end the message as "id, day". An
    // empty list would leave nothing after the colon; the caller is the one to check that
    // something is missing.
    return componentError(component, QStringLiteral("Не заданы значения параметров: ") + parameters.join(u", "));
}

EDatabaseError closedDataSetError(const QString &component)
{
    return componentError(component, QStringLiteral("Набор данных закрыт"));
}

EDatabaseError emptyDataSetError(const QString &component)
{
    return componentError(component, QStringLiteral("Набор данных пуст"));
}

EDatabaseError notEditingError(const QString &component)
{
    return componentError(component, QStringLiteral("Набор данных не в режиме правки или вставки"));
}

EDatabaseError cutShortError(const QString &component)
{
    return componentError(component, QStringLiteral("Остальные строки результата не прочитаны: чтение прервалось. "
                                                    "Закройте набор данных и откройте его снова."));
}

EDatabaseError fieldNumberError(const QString &component, int index)
{
    // The number is shown as the caller passed it, with no shift to counting from one, so a lookup
    // of field -1 reads as -1 in the message.
    return componentError(component, QStringLiteral("Нет поля с номером %1").arg(index));
}

EDatabaseError unknownFieldError(const QString &component, const QString &field)
{
    // The field name is joined in, not substituted through arg(), so a name that itself holds "%1"
    // is shown unchanged.
    return componentError(component, QStringLiteral("Поле «") + field + QStringLiteral("» не найдено"));
}

EDatabaseError sharedColumnError(const QString &component, const QString &column)
{
    return componentError(component,
                          QStringLiteral("строки нельзя изменить: два поля называют один столбец «") + column + u'»');
}

// Concatenated, not arg()'d: the text and the name are the user's and may hold "%1".
EDatabaseError fieldValueError(const QString &field, const QString &text)
{
    return EDatabaseError(u'«' + text + QStringLiteral("» — недопустимое значение для поля «") + field + u'»');
}

EOleException objectOpenError(const QString &source)
{
    return EOleException(QStringLiteral("Operation is not allowed when the object is open."), source);
}

EOleException objectClosedError(const QString &source)
{
    return EOleException(QStringLiteral("Operation is not allowed when the object is closed."), source);
}

EOleException lostRowError(const QString &component)
{
    // The component goes in as the second argument and not in front of the text, unlike in
    // componentError; a handler that shows the message alone shows no component name.
    return EOleException(
        QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."),
        component);
}

EOleException ambiguousRowError(const QString &component)
{
    return EOleException(QStringLiteral("Insufficient key column information for updating or refreshing."), component);
}

EOleException loginCancelledError(const QString &component)
{
    return EOleException(QStringLiteral("Вход в базу данных отменён."), component);
}

EOleException providerLibraryError(const QString &provider, const QString &path, const QString &reason)
{
    // The three-argument arg() fills all the places in one pass, so a "%1" inside the path or the
    // system's reason is not replaced again, as it could be with chained calls. The source is the
    // provider, since no component is known here.
    return EOleException(QStringLiteral("Поставщик %1 недоступен: его библиотека %2 не загружается (%3).")
                             .arg(provider, path, reason),
                         provider);
}

QString computedColumnReason()
{
    return QStringLiteral("оно вычислено запросом, а не взято из столбца таблицы");
}

QString unplacedColumnReason()
{
    return QStringLiteral("движок не сообщил, как запрос читает его таблицу");
}

QString derivedRowsReason()
{
    return QStringLiteral("строки запроса собраны из нескольких частей (UNION) или из промежуточного результата, "
                          "а не прочитаны из таблицы по одной");
}

QString tableReadTwiceReason(const QString &table)
{
    return QStringLiteral("запрос читает таблицу «") + table
        + QStringLiteral("» не один раз, и неизвестно, к какой её строке относится поле");
}

QString missingKeyReason(const QString &table, const QStringList &key)
{
    // The whole key is listed, not just the columns that are absent: for a key of Id and Line with
    // only Id in the query, the text still ends in "(Id, Line)".
    return QStringLiteral("в запросе нет ключа таблицы «") + table + QStringLiteral("» (") + key.join(u", ") + u')';
}

QString keylessTableReason(const QString &table)
{
    return QStringLiteral("у таблицы «") + table + QStringLiteral("» нет ключа, по которому нашлась бы строка");
}

QString repeatedColumnReason(const QString &column)
{
    return QStringLiteral("столбец «") + column + QStringLiteral("» уже показан другим полем");
}

EDatabaseError readOnlyFieldError(const QString &component, const QString &field, const QString &reason)
{
    // The reason has to be a fragment that reads on after a colon, without a capital or a closing
    // full stop, as the functions above return it.
    return componentError(component, QStringLiteral("поле «") + field + QStringLiteral("» нельзя изменить: ") + reason);
}

// The lists run in parallel: reasons[i] belongs to fields[i], so reasons must be at least as long
// as fields. With fields A, B, C and reasons x, y, x the text has two parts, A and C under x, then
// B under y, parted by a semicolon.
EDatabaseError readOnlyRowError(const QString &component, const QStringList &fields, const QStringList &reasons)
{
    QStringList distinct, parts;
    // Reasons are told apart by their exact text and kept in order of first appearance, which
    // settles the order of the parts in the message.
    for (const QString &r : reasons)
        if (!distinct.contains(r))
            distinct << r;
    for (const QString &r : std::as_const(distinct)) {
        QStringList named;
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (reasons[i] == r)
                named << u'«' + fields[i] + u'»';
        // Only the noun changes between one field and several; the rest of the sentence serves
        // both.
        parts << (named.size() == 1 ? QStringLiteral("поле ") : QStringLiteral("поля ")) + named.join(QStringLiteral(", "))
                + QStringLiteral(" нельзя изменить: ") + r;
    }
    return componentError(component, parts.join(QStringLiteral("; ")));
}

EDatabaseError twoTablesError(const QString &component, const QString &field, const QString &other)
{
    return componentError(component, QStringLiteral("поля «") + field + QStringLiteral("» и «") + other
                              + QStringLiteral("» взяты из разных таблиц: запишите их изменения по одному"));
}

EDatabaseError noSingleTableError(const QString &component, bool inserting)
{
    return componentError(component, (inserting ? QStringLiteral("строку нельзя добавить")
                                                : QStringLiteral("строку нельзя удалить"))
                              + QStringLiteral(": запрос не показывает целиком строки одной таблицы, "
                                               "в которую можно писать"));
}

} // namespace vettrel
