#pragma once

// What a run or a search that ran short of memory or of the system's resources tells the user.
#include "base/Result.h"

#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace combinations {

// A work that ran short: why, in the user's words (UTF-8), and the system's own words for the
// log (empty when it ran out of memory).
struct Shortage {
    std::string text;
    std::string reason;
};

inline Shortage MemoryShortage()
{
    return Shortage{"не хватило памяти", {}};
}

// A resource the system refused (a thread, a mapping), in its own words `reason`.
inline Shortage ResourceShortage(std::string reason)
{
    return Shortage{"системе не хватило ресурсов (" + reason + ")", std::move(reason)};
}

// Runs `work`. When it runs out of memory, or the system refuses it a resource (a thread, a
// mapping), returns why; nothing when it ran to its end.
template <typename Work> std::optional<Shortage> ShortageOf(Work&& work)
{
    try {
        std::forward<Work>(work)();
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return MemoryShortage();
    } catch (const std::system_error& e) {
        return ResourceShortage(e.what());
    }
}

// The same for a failure told as a result: memory (ENOMEM with the system's reason) or a
// resource, in the system's own words.
inline Shortage ShortageFrom(const Failure& failure)
{
    if (failure.error == ENOMEM && failure.reason.empty())
        return MemoryShortage();
    return ResourceShortage(failure.Message());
}

} // namespace combinations
