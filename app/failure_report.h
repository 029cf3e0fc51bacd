#pragma once
// The default failure handler: a failure that leaves an event is shown in a
// modal box captioned with the application title, with the error icon and
// one OK button; the window runs on afterwards. EAbort is not shown.
#include <QString>
#include <exception>
#include <optional>

namespace vettrel {

// A message as the box shows it: a full stop is added when the last
// character's code is above that of "." (46); the empty message stays empty.
QString withFullStop(const QString &message);

// The text the box shows for a failure: the message of the innermost failure
// that has one, with the full-stop rule; nullopt for a silent abort.
std::optional<QString> failureText(std::exception_ptr failure);

// Shows the failure over the main window.
void showDefaultFailure(std::exception_ptr failure);

} // namespace vettrel
