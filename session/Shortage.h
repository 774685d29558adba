#pragma once

// What a run or a search that ran short of memory or of the system's resources tells the user.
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

// Runs `work`. When it runs out of memory, or the system refuses it a resource (a thread, a
// mapping), returns why; nothing when it ran to its end.
template <typename Work> std::optional<Shortage> ShortageOf(Work&& work)
{
    try {
        std::forward<Work>(work)();
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return Shortage{"не хватило памяти", {}};
    } catch (const std::system_error& e) {
        return Shortage{std::string("системе не хватило ресурсов (") + e.what() + ")", e.what()};
    }
}

} // namespace combinations
