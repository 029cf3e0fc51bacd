#pragma once
// The filter text read into its OR of AND groups, each clause checked
// against its field and its value converted to the field's kind.
#include "data_access/filter/filter_clause.h"
#include "data_access/filter/filter_lexer.h"
#include "data_access/filter/row_filter.h"

#include <QList>
#include <QString>

namespace vettrel {

namespace filter {

class Parser {
public:
    Parser(const QString &text, const QList<FilterField> &fields) : lex_(text), fields_(fields) { advance(); }

    QList<Group> parseAll();

private:
    static constexpr int maxDepth = 64;

    void advance() { tok_ = lex_.next(); }

    QList<Group> parseOr(int depth);
    QList<Group> parseAnd(int depth);
    QList<Group> parseOperand(int depth);
    Clause parseClause();
    int resolve(const Token &t);
    void compileValue(Clause &c, const FilterField &f, const Token &opTok, const Token &v);
    QString dateAsText(const Token &v);
    [[noreturn]] void badDate(const Token &v);
    bool numericValue(Clause &c, const Token &v);
    // A quoted value given for a numeric field must read as the filter's own numbers do.
    static bool isNumberText(const QString &s);
    bool dateValue(Clause &c, const Token &v, bool timeOfDay);
    bool booleanValue(Clause &c, const Token &v);
    void compileLike(Clause &c, const FilterField &f, const Token &v);
    // Position in the filter text of the i-th character of a decoded string.
    qsizetype rawPosition(const Token &v, qsizetype decoded) const;

    Lexer lex_;
    const QList<FilterField> &fields_;
    Token tok_;
};

} // namespace filter

} // namespace vettrel
