/*
 * Turns a filter text into OR-joined AND groups by recursive descent with one token of lookahead:
 * parseAll starts at OR, the loosest binding, and works down through AND and parentheses to single
 * clauses. Each parse function begins with tok_ on its own first token and leaves it on the first
 * token after. A clause is resolved against the fields and its literal converted as it is read,
 * and a fault ends the parse by exception. The text and the field list are held by reference and
 * must outlive the parser.
 */
#include "data_access/filter/filter_parser.h"

#include "data_access/errors.h"
#include "data_access/filter/filter_values.h"

#include <cmath>

namespace vettrel {

namespace filter {

namespace {

// The phrases are in the accusative because the messages put them after «хранит».
QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer: return QStringLiteral("целое число");
    case FieldKind::Real: return QStringLiteral("вещественное число");
    case FieldKind::Decimal: return QStringLiteral("десятичное число");
    case FieldKind::Text: return QStringLiteral("текст");
    case FieldKind::Date: return QStringLiteral("дату");
    case FieldKind::DateTime: return QStringLiteral("дату и время");
    case FieldKind::Time: return QStringLiteral("время суток");
    case FieldKind::Boolean: return QStringLiteral("True или False");
    case FieldKind::Blob: return QStringLiteral("двоичные данные");
    case FieldKind::Other: return QStringLiteral("значение");
    }
    return {};
}

} // namespace

QList<Group> Parser::parseAll()
{
    QList<Group> groups = parseOr(0);
    // parseOr stops at the first token it cannot use. A ')' left here was never opened, since
    // parseOperand consumes the ')' of each '(' it takes.
    if (tok_.kind == Tok::RParen)
        fail(tok_.pos, QStringLiteral("у «)» нет парной «(»"));
    if (tok_.kind != Tok::End)
        fail(tok_.pos, QStringLiteral("ожидалось AND или OR"));
    return groups;
}

QList<Group> Parser::parseOr(int depth)
{
    QList<Group> groups = parseAnd(depth);
    while (tok_.kind == Tok::Or) {
        advance();
        groups += parseAnd(depth);
    }
    return groups;
}

QList<Group> Parser::parseAnd(int depth)
{
    QList<Group> left = parseOperand(depth);
    while (tok_.kind == Tok::And) {
        const qsizetype andPos = tok_.pos;
        advance();
        QList<Group> right = parseOperand(depth);
        // Several groups on one side come from a parenthesised OR, and joining them by AND would
        // mean copying clauses into each group. "(a AND b) AND c" passes, as both sides are single
        // groups.
        if (left.size() > 1 || right.size() > 1)
            fail(andPos, QStringLiteral("группу OR нельзя соединить с другим условием через AND; "
                                        "пишите (a AND c) OR (b AND c) вместо (a OR b) AND c"));
        left.first() += right.first();
    }
    return left;
}

QList<Group> Parser::parseOperand(int depth)
{
    if (tok_.kind != Tok::LParen)
        return {Group{parseClause()}};
    // Each '(' adds a round of recursion, so this bounds stack use: depth starts at 0, 64 nested
    // parentheses are read and the 65th is refused.
    if (depth >= maxDepth)
        fail(tok_.pos, QStringLiteral("скобки вложены слишком глубоко"));
    const qsizetype open = tok_.pos;
    advance();
    QList<Group> inner = parseOr(depth + 1);
    if (tok_.kind != Tok::RParen)
        fail(tok_.kind == Tok::End ? open : tok_.pos,
             tok_.kind == Tok::End ? QStringLiteral("у «(» нет парной «)»") : QStringLiteral("ожидалось «)», AND или OR"));
    advance();
    return inner;
}

Clause Parser::parseClause()
{
    if (tok_.kind != Tok::Name && tok_.kind != Tok::Bracketed)
        fail(tok_.pos, tok_.kind == Tok::End ? QStringLiteral("в конце текста ожидалось имя поля")
                                             : QStringLiteral("ожидалось имя поля"));
    const Token nameTok = tok_;
    const int field = resolve(nameTok);
    advance();
    if (tok_.kind != Tok::Op && tok_.kind != Tok::Like)
        fail(tok_.pos, QStringLiteral("после «%1» ожидался оператор сравнения").arg(nameTok.value));
    const Token opTok = tok_;
    advance();
    // The value is checked before reading on, so its fault is the one reported.
    Clause c;
    c.field = field;
    c.op = opTok.op;
    compileValue(c, fields_[field], opTok, tok_);
    advance();
    return c;
}

// Returns an index into fields_ or throws, so callers need no check. When names differ only in
// case, the first one wins.
int Parser::resolve(const Token &t)
{
    const QString name = t.kind == Tok::Bracketed ? t.value.trimmed() : t.value;
    if (name.isEmpty())
        fail(t.pos, QStringLiteral("внутри «[]» ожидалось имя поля"));
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // One arg() call: a name holding "%1" must not take the position's place.
    throw EOleException(QStringLiteral("Неизвестное поле «%1» в фильтре в позиции %2.").arg(name, QString::number(t.pos + 1)));
}

void Parser::compileValue(Clause &c, const FilterField &f, const Token &opTok, const Token &v)
{
    if (opTok.kind == Tok::Like) {
        compileLike(c, f, v);
        return;
    }
    switch (v.kind) {
    case Tok::String: case Tok::Number: case Tok::Date: case Tok::True: case Tok::False: break;
    // Settled before the field's kind is looked at, so a Blob field can be tested for Null too.
    // The operator itself changes: = becomes IsNull and <> becomes NotNull.
    case Tok::Null:
        if (c.op != Op::Eq && c.op != Op::Ne)
            fail(v.pos, QStringLiteral("с Null сравнивают только = и <>"));
        c.op = c.op == Op::Eq ? Op::IsNull : Op::NotNull;
        c.how = How::NullTest;
        return;
    default:
        fail(v.pos, QStringLiteral("после «%1» ожидалось значение").arg(opTok.value));
    }
    auto refuse = [&] {
        fail(v.pos, QStringLiteral("%1 нельзя сравнить с полем «%2»: оно хранит %3")
                        .arg(lex_.text().mid(v.pos, v.end - v.pos), f.name, kindName(f.kind)));
    };
    switch (f.kind) {
    case FieldKind::Integer: case FieldKind::Real: case FieldKind::Decimal:
        if (v.kind == Tok::Date || !numericValue(c, v))
            refuse();
        break;
    case FieldKind::Text:
        c.how = How::Text;
        c.text = v.kind == Tok::True ? QStringLiteral("True") : v.kind == Tok::False ? QStringLiteral("False") : v.value;
        if (v.kind == Tok::Date)
            c.text = dateAsText(v);
        break;
    case FieldKind::Date: case FieldKind::DateTime: case FieldKind::Time:
        if ((v.kind != Tok::Date && v.kind != Tok::String) || !dateValue(c, v, f.kind == FieldKind::Time))
            refuse();
        break;
    case FieldKind::Boolean:
        if (!booleanValue(c, v))
            refuse();
        break;
    case FieldKind::Blob:
        fail(v.pos, QStringLiteral("поле «%1» хранит двоичные данные, его можно сравнить только с Null").arg(f.name));
    case FieldKind::Other:
        // No kind to convert to: the literal decides how cells are read.
        if (v.kind == Tok::String) {
            c.how = How::Text;
            c.text = v.value;
        } else if (v.kind == Tok::Number) {
            // The result can be ignored: for a Number token numericValue returns true or throws.
            numericValue(c, v);
        } else if (v.kind == Tok::Date) {
            // Read once beforehand because dateValue must be told whether to expect a date or a
            // time of day.
            const auto d = filter_values::readDate(v.value, false);
            if (!d.ok || !dateValue(c, v, !d.hasDate))
                refuse();
        } else {
            booleanValue(c, v);
        }
        break;
    }
}

// Gives a text field one fixed spelling to compare with, however the literal was written:
// #31.12.2024 7:05# becomes "2024-12-31 07:05:00". Milliseconds are added only when not zero.
QString Parser::dateAsText(const Token &v)
{
    const auto d = filter_values::readDate(v.value, false);
    if (!d.ok)
        badDate(v);
    QString text = d.hasDate ? d.date.toString(Qt::ISODate) : QString();
    if (d.hasTime)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + d.time.toString(d.time.msec() ? Qt::ISODateWithMs : Qt::ISODate);
    return text;
}

void Parser::badDate(const Token &v)
{
    fail(v.pos, QStringLiteral("«%1» — не дата и не время, которые читает фильтр "
                               "(пишите yyyy-mm-dd, dd.mm.yyyy или m/d/yyyy, можно с hh:mm[:ss])")
                    .arg(v.value));
}

// Stores the number as a double, as exact decimal digits and, where it fits, as a 64-bit integer.
// Quoted text that is no number returns false, while a number out of range throws. True and False
// become 1 and 0.
bool Parser::numericValue(Clause &c, const Token &v)
{
    c.how = How::Numeric;
    if (v.kind == Tok::True || v.kind == Tok::False) {
        c.isInteger = true;
        c.integer = v.kind == Tok::True;
        c.real = double(c.integer);
        c.text = QString::number(c.integer);
        return filter_values::readDecimal(c.text, c.decimal);
    }
    const QString number = v.value.trimmed();
    if (v.kind == Tok::String && !isNumberText(number))
        return false;
    bool ok = false;
    c.real = number.toDouble(&ok);
    if (!ok || !std::isfinite(c.real))
        fail(v.pos, QStringLiteral("число %1 вне допустимого диапазона").arg(number));
    // toLongLong reads no point or exponent, so 5 sets isInteger, while 5.0, 1e3 and values beyond
    // 64 bits leave it false and c.integer at 0.
    c.integer = number.toLongLong(&c.isInteger);
    // c.decimal holds views into c.text, so c.text must be filled first and left unchanged
    // afterwards.
    if (!filter_values::plainDecimal(number, c.text) || !filter_values::readDecimal(c.text, c.decimal))
        fail(v.pos, QStringLiteral("число %1 вне допустимого диапазона").arg(number));
    return true;
}

// The lexer must read one Number token covering the whole text, so "12 kg" fails. An exception
// from it means just "not a number" here.
bool Parser::isNumberText(const QString &s)
{
    Lexer lex(s);
    try {
        const Token t = lex.next();
        return t.kind == Tok::Number && t.pos == 0 && t.end == s.size();
    } catch (const EOleException &) {
        return false;
    }
}

// With timeOfDay the value must be a time without a date; otherwise it needs a date, and a time is
// optional. An unreadable # literal throws, while unreadable quoted text or the wrong sort of
// value returns false and the caller words the refusal.
bool Parser::dateValue(Clause &c, const Token &v, bool timeOfDay)
{
    const auto d = filter_values::readDate(v.value, false);
    if (!d.ok) {
        if (v.kind == Tok::Date)
            badDate(v);
        return false;
    }
    if (timeOfDay) {
        if (d.hasDate)
            return false;
        c.how = How::Time;
        c.timeMs = d.time.msecsSinceStartOfDay();
    } else {
        if (!d.hasDate)
            return false;
        c.how = How::Date;
        c.dateKey = FilterCell::dateKeyOf(d.date, d.time);
    }
    return true;
}

bool Parser::booleanValue(Clause &c, const Token &v)
{
    c.how = How::Boolean;
    if (v.kind == Tok::True || v.kind == Tok::False) {
        c.boolean = v.kind == Tok::True;
        return true;
    }
    if (v.kind != Tok::String && v.kind != Tok::Number)
        return false;
    return readBoolean(v.value, c.boolean);
}

void Parser::compileLike(Clause &c, const FilterField &f, const Token &v)
{
    if (v.kind != Tok::String)
        fail(v.pos, QStringLiteral("после LIKE ожидался шаблон в кавычках"));
    if (f.kind != FieldKind::Text && f.kind != FieldKind::Other)
        fail(v.pos, QStringLiteral("LIKE требует текстового поля, а поле «%1» хранит %2").arg(f.name, kindName(f.kind)));
    auto wild = [](QChar ch) { return ch == u'*' || ch == u'%'; };
    QStringView p = v.value;
    qsizetype lead = 0, trail = 0;
    while (lead < p.size() && wild(p[lead]))
        ++lead;
    // Limited to what lead left over, so wildcards are not counted twice: '**' gives lead 2, trail
    // 0 and an empty core.
    while (trail < p.size() - lead && wild(p[p.size() - 1 - trail]))
        ++trail;
    const QStringView core = p.sliced(lead, p.size() - lead - trail);
    for (qsizetype i = 0; i < core.size(); ++i)
        if (wild(core[i]))
            fail(rawPosition(v, lead + i),
                 QStringLiteral("шаблон LIKE допускает подстановочные знаки * и % только в начале и в конце"));
    c.how = How::Like;
    c.text = core.toString();
    // 'abc*' has lead 0 and trail 1 and becomes Prefix, '*abc' Suffix, '*abc*' Contains. The empty
    // core must be tested before these, so that '*' alone becomes Any.
    if (lead == 0 && trail == 0)
        c.shape = LikeShape::Exact;
    else if (core.isEmpty())
        c.shape = LikeShape::Any;
    else if (lead && trail)
        c.shape = LikeShape::Contains, c.matcher = QStringMatcher(c.text, Qt::CaseInsensitive);
    else
        c.shape = lead ? LikeShape::Suffix : LikeShape::Prefix;
}

// Walks the raw text from just past the opening quote, taking two characters for a doubled quote.
// With 'it''s*x' at position 10, the * is decoded character 4: raw goes 11, 12, 13, 15, 16, and
// the * stands at 16.
qsizetype Parser::rawPosition(const Token &v, qsizetype decoded) const
{
    qsizetype raw = v.pos + 1;
    for (qsizetype i = 0; i < decoded; ++i)
        raw += lex_.text()[raw] == u'\'' ? 2 : 1;
    return raw;
}
} // namespace filter

} // namespace vettrel
