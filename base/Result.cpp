/*
 * Words a failure from its own reason, its stage or its errno, in that order, and builds failures
 * out of caught exceptions.
 */
#include "base/Result.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace combinations {

std::string Failure::Message() const
{
    if (!reason.empty())
        return reason;
    if (stage == Stage::Cancel)
        return "cancelled";
    return std::strerror(error);
}

Failure FailureFrom(Stage stage, std::string_view what, const std::exception& exception) noexcept
{
    // ENOMEM stays for every exception that is not a std::system_error.
    Failure failure{stage, ENOMEM, {}};
    if (const auto* system = dynamic_cast<const std::system_error*>(&exception))
        failure.error = system->code().value();
    try {
        failure.reason.append(what).append(": ").append(exception.what());
    } catch (const std::bad_alloc&) {
        // An append may have left half the text; emptied, Message() falls back to strerror.
        failure.reason.clear();
    }
    return failure;
}

} // namespace combinations
