/*
 * Turns an exception into the text of an error box. failureText drops aborts, walks the chain of
 * wrapped exceptions to its deepest message and ends it with a full stop; showDefaultFailure
 * displays what is left.
 */
#include "app/failure_report.h"

#include "controls/application_title.h"
#include "controls/message_dialogs.h"
#include "data_access/errors.h"

#include <QApplication>
#include <QWidget>

namespace vettrel {

QString withFullStop(const QString &message)
{
    // "!" (33) gets no stop, while letters and "?" (63) do: "Retry?" becomes "Retry?.".
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

namespace {

// The message of the failure or, when it wraps one, of the innermost one
// that has a message.
QString innermostMessage(std::exception_ptr failure)
{
    QString found;
    // The limit of 64 levels ends the walk even if the chain is circular.
    for (int depth = 0; failure && depth < 64; ++depth) {
        try {
            std::rethrow_exception(failure);
        } catch (const Exception &e) {
            // An empty inner message keeps the outer one: "Open failed" around "" stays "Open
            // failed".
            if (!e.message().isEmpty() || depth == 0)
                found = e.message();
            failure = e.inner();
        } catch (const std::exception &e) {
            const QString what = QString::fromUtf8(e.what());
            if (!what.isEmpty() || depth == 0)
                found = what;
            failure = nullptr;
        } catch (...) {
            failure = nullptr;
        }
    }
    return found;
}

bool isAbort(std::exception_ptr failure)
{
    // Looks at the outermost exception only; an EAbort wrapped in another failure is still shown.
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

std::optional<QString> failureText(std::exception_ptr failure)
{
    // Null is tested first, because isAbort rethrows and rethrowing a null pointer is undefined.
    if (!failure || isAbort(failure))
        return std::nullopt;
    return withFullStop(innermostMessage(failure));
}

void showDefaultFailure(std::exception_ptr failure)
{
    const std::optional<QString> text = failureText(failure);
    if (!text)
        return;
    MessageRequest request;
    request.parent = QApplication::activeWindow();
    request.caption = applicationTitle();
    request.text = *text;
    request.type = TMsgDlgType::mtError;
    request.buttons = {TMsgDlgBtn::mbOK};
    messageDialogs().show(request);
}

} // namespace vettrel
