#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace combinations {

// What was being done when something failed, for the caller to word its message (a file that
// could not be created reads differently from one that could not be written).
enum class Stage {
    Arguments, // reading the program's arguments
    Open,      // opening or creating a file, and the checks before anything is written
    Reserve,   // reserving a file's space
    Write,
    Sync,   // putting the written data on the disk
    Rename, // giving a new file its name: linking it in, or renaming it over the old one
    Close,
    Cancel, // the caller asked to stop
    Thread, // starting a thread, or giving one its memory
    Search, // finding a text in a listing
};

// Why something failed: the stage, the system's errno (0 where the reason is none of the
// system's) and, where the failing code has its own words, the message.
struct Failure {
    Stage stage;
    int error = 0;
    std::string reason; // empty: the system's text for `error`

    // The reason, e.g. "No space left on device", or "cancelled" for a stop asked for.
    std::string Message() const;
};

// The failure a caught exception stands for: the errno of a std::system_error, ENOMEM for a
// std::bad_alloc, with `what` and the exception's own text as the reason, e.g. "a worker thread
// did not start: Resource temporarily unavailable". Without the memory for that text, the
// reason is the system's.
Failure FailureFrom(Stage stage, std::string_view what, const std::exception& exception) noexcept;

// A value, or the failure that stopped it. True on success, as a pointer is when it points at
// something: `if (auto opened = Open(...)) use(*opened); else tell(opened.Error());`.
template <typename T = void> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_value(std::in_place_index<1>, std::move(failure)) {}

    bool Ok() const noexcept { return m_value.index() == 0; }
    explicit operator bool() const noexcept { return Ok(); }

    // On success only.
    T& operator*() & { return std::get<0>(m_value); }
    const T& operator*() const& { return std::get<0>(m_value); }
    T&& operator*() && { return std::get<0>(std::move(m_value)); }
    T* operator->() { return &std::get<0>(m_value); }
    const T* operator->() const { return &std::get<0>(m_value); }

    // On failure only.
    const Failure& Error() const { return std::get<1>(m_value); }

private:
    std::variant<T, Failure> m_value;
};

// Success with nothing to give, or the failure.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool Ok() const noexcept { return !m_failure; }
    explicit operator bool() const noexcept { return Ok(); }

    // On failure only.
    const Failure& Error() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

} // namespace combinations
