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

// Runs `work`. When it runs out of memory, or the system refuses it a resource (a thread, a
// mapping), returns why in the user's words, with the system's own words also going to the
// log under `what`; returns an empty text when it ran to its end.
template <typename Work> QString ShortageOf(const char* what, Work&& work)
{
    try {
        std::forward<Work>(work)();
        return {};
    } catch (const std::bad_alloc&) {
        return QStringLiteral("не хватило памяти");
    } catch (const std::system_error& e) {
        qWarning("%s failed: %s", what, e.what());
        return QStringLiteral("системе не хватило ресурсов (%1)")
            .arg(QString::fromLocal8Bit(e.what()));
    }
}

// What a run or a search went on without (a thread that did not start, the others doing its
// part): said on standard error, named as the program, and not in the window.
inline void TellOnStandardError(const Failure& failure)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, failure.Message().c_str());
}

} // namespace combinations
