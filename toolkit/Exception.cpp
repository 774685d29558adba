/*
 * Stores the QString as UTF-8 bytes, which Message() decodes back.
 */
#include "toolkit/Exception.h"

namespace combinations {

Exception::Exception(const QString& message) : std::runtime_error(message.toStdString()) {}

} // namespace combinations
