#pragma once
// Failures of the whole program. They are C++ exceptions that never cross a
// Qt frame: the outermost handler of an event catches them (controls/).
#include <QString>
#include <QByteArray>
#include <exception>
#include <optional>

namespace vettrel {

// Base of every failure the program raises; carries a UTF-16 message and,
// optionally, the failure it wraps (the default handler shows the innermost).
class Exception : public std::exception {
public:
    explicit Exception(QString message, std::exception_ptr inner = {});
    const QString &message() const noexcept { return message_; }
    std::exception_ptr inner() const noexcept { return inner_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
    std::exception_ptr inner_;
};

// The silent failure: the default handler reports nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Операция прервана")) {}
};

// The data-access components' own checks.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A refusal by a provider or the database behind it, with the driver's text.
class EOleException : public Exception {
public:
    explicit EOleException(QString message, QString source = {}, QString nativeCode = {})
        : Exception(std::move(message)), source_(std::move(source)), nativeCode_(std::move(nativeCode)) {}
    const QString &source() const noexcept { return source_; }
    const QString &nativeCode() const noexcept { return nativeCode_; }
    // Where the engine says the statement's text failed: a 0-based index
    // into the text as the component holds it (its CommandText or SQL).
    const std::optional<qsizetype> &position() const noexcept { return position_; }
    void setPosition(std::optional<qsizetype> position) { position_ = position; }

private:
    QString source_;
    QString nativeCode_;
    std::optional<qsizetype> position_;
};

} // namespace vettrel
