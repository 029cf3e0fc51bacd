#pragma once
// The filter text read into tokens, each with its place in the text for
// the messages.
#include "data_access/filter/filter_clause.h"

#include <QString>

namespace vettrel {

namespace filter {

enum class Tok { End, Name, Bracketed, String, Number, Date, LParen, RParen, Op, And, Or, Like, Null, True, False };

struct Token {
    Tok kind = Tok::End;
    qsizetype pos = 0;  // 0-based index of the first character
    qsizetype end = 0;  // one past the last character
    QString value;      // name, decoded string, number or date text, operator
    Op op = Op::Eq;
};

// Throws the filter's EOleException for a fault at the 0-based `pos`.
[[noreturn]] void fail(qsizetype pos, const QString &why);

class Lexer {
public:
    explicit Lexer(const QString &text) : s_(text) {}

    Token next();

    const QString &text() const { return s_; }

private:
    // A character for a message: itself when it prints, its code otherwise.
    QString describe(qsizetype at) const;
    bool startsNumber(qsizetype at) const;
    void readString(Token &t);
    void readDelimited(Token &t, char16_t close, Tok kind, const QString &unclosed);
    void readOperator(Token &t);
    void readNumber(Token &t);
    void readName(Token &t);

    const QString &s_;
    qsizetype i_ = 0;
};

} // namespace filter

} // namespace vettrel
