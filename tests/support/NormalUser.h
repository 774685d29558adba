#pragma once

// Running part of a test as a user without root's rights: as root (as in CI) a forked child
// drops to "nobody"; as anyone else the child simply runs as that user.
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace combinations {

namespace normal_user {

constexpr uid_t Nobody = 65534;

inline bool IsRoot()
{
    return ::geteuid() == 0;
}

// Gives `path` to the user the child runs as (nothing to do unless root).
inline bool Own(const char* path)
{
    return !IsRoot() || ::chown(path, Nobody, Nobody) == 0;
}

// Runs `body` in a forked child; its result (0..125) is the child's exit status, returned
// here, or -1 when the child could not start or did not exit by itself.
inline int InChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(body());
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 126)
        return -1;
    return WEXITSTATUS(status);
}

// InChild() as that user; -1 also when the child could not drop its rights.
inline int Run(const std::function<int()>& body)
{
    return InChild([&] {
        if (IsRoot() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            return 126;
        return body();
    });
}

} // namespace normal_user

} // namespace combinations
