#pragma once

#include <csignal>
#include <string>

namespace combinations {

// Named temporary files that a terminating signal must not leave behind. OutputFile registers
// the name of each temporary file it makes for as long as the name exists.
//
// InstallSignalCleanup() sets handlers for SIGTERM, SIGINT and SIGHUP that remove every
// registered name and then end the process by the same signal, so that its status is the
// conventional one (128 + the signal in a shell). It also ignores SIGXFSZ, so that a write
// beyond the file size limit fails with EFBIG. The program calls it once, at its start.
void InstallSignalCleanup();

// A registered name, removed from the list again when this goes away. Registration fails
// quietly (and the name is then only removed by its owner) when the list is full.
class TemporaryName {
public:
    TemporaryName() = default;
    explicit TemporaryName(const std::string& path) noexcept;
    ~TemporaryName() { Forget(); }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    TemporaryName(TemporaryName&& other) noexcept : m_slot(other.m_slot) { other.m_slot = -1; }
    TemporaryName& operator=(TemporaryName&& other) noexcept;

    // The name no longer needs removing (it was renamed or removed by its owner).
    void Forget() noexcept;

private:
    int m_slot = -1;
};

// Held while a temporary file is made and its name registered, so that no signal falls
// between the two: on this thread the signals wait until it ends, and a handler running on
// another thread meanwhile waits for it before it removes the names.
class TemporaryCreation {
public:
    TemporaryCreation() noexcept;
    ~TemporaryCreation();
    TemporaryCreation(const TemporaryCreation&) = delete;
    TemporaryCreation& operator=(const TemporaryCreation&) = delete;

private:
    sigset_t m_old;
};

} // namespace combinations
