/*
 * Cuts a filter's text into tokens, one for each call of next(). The member i_ is the shared
 * cursor: next() skips spaces, looks at one character to choose a reader, and the reader moves i_
 * past what it took, so the following call goes on from there. Each token records where it starts
 * and ends, and text that fits no token ends in fail(), which throws.
 */
#include "data_access/filter/filter_lexer.h"

#include "data_access/errors.h"
#include "data_access/name_chars.h"

namespace vettrel {

namespace filter {

[[noreturn]] void fail(qsizetype pos, const QString &why)
{
    // Positions are counted from 0 inside and shown from 1.
    throw EOleException(QStringLiteral("Ошибка в фильтре в позиции %1: %2.").arg(pos + 1).arg(why));
}

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }

} // namespace

Token Lexer::next()
{
    while (i_ < s_.size() && s_[i_].isSpace())
        ++i_;
    Token t;
    t.pos = i_;
    // At the end the token keeps its default kind and is empty, and further calls give the same
    // again.
    if (i_ >= s_.size()) {
        t.end = i_;
        return t;
    }
    const QChar c = s_[i_];
    if (c == u'(' || c == u')') {
        t.kind = c == u'(' ? Tok::LParen : Tok::RParen;
        ++i_;
    } else if (c == u'\'') {
        readString(t);
    } else if (c == u'#') {
        readDelimited(t, u'#', Tok::Date, QStringLiteral("у даты нет закрывающего «#»"));
    } else if (c == u'[') {
        readDelimited(t, u']', Tok::Bracketed, QStringLiteral("у имени поля нет закрывающей «]»"));
    } else if (c == u'=' || c == u'<' || c == u'>') {
        readOperator(t);
    } else if (c.isDigit() && c.unicode() < 128) {
        // isDigit() also accepts the digits of other scripts, which readNumber() would not take.
        readNumber(t);
    } else if ((c == u'-' || c == u'+' || c == u'.') && startsNumber(i_ + (c == u'.' ? 0 : 1))) {
        // A sign or point opens a number only with a digit behind it, so -5, .5 and -.5 are
        // numbers and a lone minus is an error.
        readNumber(t);
    } else if (isNameStart(c)) {
        readName(t);
    } else {
        fail(i_, QStringLiteral("неожиданный символ %1").arg(describe(i_)));
    }
    t.end = i_;
    return t;
}

QString Lexer::describe(qsizetype at) const
{
    const QChar c = s_[at];
    // A character outside the BMP takes two units and must be shown whole; half a pair, or
    // anything unprintable, is given by its code, such as U+0000.
    if (c.isHighSurrogate() && at + 1 < s_.size() && s_[at + 1].isLowSurrogate()) {
        const char32_t code = QChar::surrogateToUcs4(c, s_[at + 1]);
        if (QChar::isPrint(code))
            return u'«' + s_.mid(at, 2) + u'»';
        return QStringLiteral("U+%1").arg(uint(code), 4, 16, QChar(u'0')).toUpper();
    }
    if (c.isPrint() && !c.isSurrogate())
        return u'«' + c + u'»';
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper();
}

bool Lexer::startsNumber(qsizetype at) const
{
    if (at >= s_.size())
        return false;
    if (s_[at] == u'.')
        ++at;
    return at < s_.size() && s_[at] >= u'0' && s_[at] <= u'9';
}

void Lexer::readString(Token &t)
{
    ++i_;
    t.kind = Tok::String;
    for (;;) {
        if (i_ >= s_.size())
            fail(t.pos, QStringLiteral("у текстового значения нет закрывающей кавычки"));
        if (s_[i_] == u'\'') {
            // A doubled quote stands for one quote inside the text, so 'it''s' gives it's. Any
            // other quote closes the value.
            if (i_ + 1 < s_.size() && s_[i_ + 1] == u'\'') {
                t.value += u'\'';
                i_ += 2;
                continue;
            }
            ++i_;
            return;
        }
        t.value += s_[i_++];
    }
}

void Lexer::readDelimited(Token &t, char16_t close, Tok kind, const QString &unclosed)
{
    // The first closing sign ends the token; there is no way to escape one. An error points at the
    // opening sign.
    const qsizetype end = s_.indexOf(close, i_ + 1);
    if (end < 0)
        fail(t.pos, unclosed);
    t.kind = kind;
    t.value = s_.mid(i_ + 1, end - i_ - 1);
    i_ = end + 1;
}

void Lexer::readOperator(Token &t)
{
    t.kind = Tok::Op;
    const QChar c = s_[i_++];
    const QChar n = i_ < s_.size() ? s_[i_] : QChar();
    // Only these three pairs are joined. "=<" comes out as two tokens, = and then <.
    if (c == u'<' && n == u'>')
        t.op = Op::Ne, ++i_;
    else if (c == u'<' && n == u'=')
        t.op = Op::Le, ++i_;
    else if (c == u'>' && n == u'=')
        t.op = Op::Ge, ++i_;
    else
        t.op = c == u'=' ? Op::Eq : c == u'<' ? Op::Lt : Op::Gt;
    t.value = s_.mid(t.pos, i_ - t.pos);
}

void Lexer::readNumber(Token &t)
{
    t.kind = Tok::Number;
    const qsizetype start = i_;
    auto digits = [this] {
        while (i_ < s_.size() && s_[i_] >= u'0' && s_[i_] <= u'9')
            ++i_;
    };
    if (s_[i_] == u'-' || s_[i_] == u'+')
        ++i_;
    digits();
    if (i_ < s_.size() && s_[i_] == u'.') {
        ++i_;
        digits();
    }
    // The exponent is taken only when a digit follows, otherwise i_ stays on the letter: 1e5 is
    // one number, while 1e gives the number 1 and then the name e.
    if (i_ < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
        qsizetype j = i_ + 1;
        if (j < s_.size() && (s_[j] == u'-' || s_[j] == u'+'))
            ++j;
        if (j < s_.size() && s_[j] >= u'0' && s_[j] <= u'9') {
            i_ = j;
            digits();
        }
    }
    t.value = s_.mid(start, i_ - start);
}

void Lexer::readName(Token &t)
{
    const qsizetype start = i_;
    while (i_ < s_.size() && isNamePart(s_[i_]))
        ++i_;
    t.value = s_.mid(start, i_ - start);
    static const struct { const char16_t *word; Tok kind; } keywords[] = {
        {u"AND", Tok::And}, {u"OR", Tok::Or}, {u"LIKE", Tok::Like},
        {u"NULL", Tok::Null}, {u"TRUE", Tok::True}, {u"FALSE", Tok::False},
    };
    t.kind = Tok::Name;
    // The whole word must match, in any case, so "android" stays a name. A field called like a
    // keyword can be written in brackets, which never come through here.
    for (const auto &k : keywords)
        if (t.value.compare(QStringView(k.word), Qt::CaseInsensitive) == 0)
            t.kind = k.kind;
    // LIKE carries an operator as the signs from readOperator() do.
    if (t.kind == Tok::Like)
        t.op = Op::Like;
}
} // namespace filter

} // namespace vettrel
