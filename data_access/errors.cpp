/*
 * Converts the message to UTF-8 once, so what() can return a lasting pointer.
 */
#include "data_access/errors.h"

namespace vettrel {

// message_ must stay declared before utf8_, which is built from it.
Exception::Exception(QString message, std::exception_ptr inner)
    : message_(std::move(message)), utf8_(message_.toUtf8()), inner_(std::move(inner)) {}

} // namespace vettrel
