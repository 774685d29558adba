#pragma once

// What a run or a search that ran short of memory or of the system's resources tells the user.
#include "base/Result.h"

#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <new>
#include <system_error>
#include <utility>

namespace combinations {

inline QString MemoryShortage()
{
    return QStringLiteral("не хватило памяти");
}

// A resource the system refused (a thread, a mapping), in its own words `reason`, which also
// go to the log under `what`.
inline QString ResourceShortage(const char* what, const char* reason)
{
    qWarning("%s failed: %s", what, reason);
    return QStringLiteral("системе не хватило ресурсов (%1)").arg(QString::fromLocal8Bit(reason));
}

// Runs `work`. When it runs out of memory, or the system refuses it a resource (a thread, a
// mapping), returns why in the user's words, with the system's own words also going to the
// log under `what`; returns an empty text when it ran to its end.
template <typename Work> QString ShortageOf(const char* what, Work&& work)
{
    try {
        std::forward<Work>(work)();
        return {};
    } catch (const std::bad_alloc&) {
        return MemoryShortage();
    } catch (const std::system_error& e) {
        return ResourceShortage(what, e.what());
    }
}

// The same for a failure told as a result: memory (ENOMEM with the system's reason) or a
// resource, in the system's own words.
inline QString ShortageText(const char* what, const Failure& failure)
{
    if (failure.error == ENOMEM && failure.reason.empty())
        return MemoryShortage();
    return ResourceShortage(what, failure.Message().c_str());
}

// What a run or a search went on without (a thread that did not start, the others doing its
// part): said on standard error, named as the program, and not in the window.
inline void TellOnStandardError(const Failure& failure)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, failure.Message().c_str());
}

} // namespace combinations
