#pragma once

#include "base/Result.h"
#include "enumeration/BlockSink.h"
#include "text/ListingFormat.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace combinations::cli_internal {

// Where the companion's bytes go: standard output or the output file.
class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    // Writes every byte, or fails (Stage::Write, with the errno).
    virtual Result<> Write(std::string_view bytes) = 0;
};

// Writes the listing to one output in its format: the run's blocks of lines as they come (each
// some hundred kilobytes, computed on every core), single lines buffered into large writes.
// The lines and the report line come as the listing's own bytes and go out encoded. After the
// first failed write it drops everything and asks the run to stop. What the run notes (a worker
// thread that did not start) goes to `notes`, as the companion's message.
class Writer : public BlockSink {
public:
    explicit Writer(ByteOutput& output, ListingFormat format = {}, std::ostream* notes = nullptr);

    void AddBlock(std::string_view text, std::uint64_t lines) override;
    void ProcessMessages() override {}
    bool StopRequested() override { return m_failure.has_value(); }
    void Note(const Failure& failure) override;

    // A single line, followed by CR LF: the report line.
    void Add(std::string_view line);
    // Bytes as they are, not the listing's: the usage text.
    void Write(std::string_view bytes) { WriteOut(bytes); }

    // Writes what is buffered; fails with the first failed write.
    Result<> Finish();

private:
    static constexpr std::size_t Capacity = std::size_t{1} << 20;

    // Writes out what is buffered.
    void Flush();
    void WriteOut(std::string_view bytes);
    // `text` in the format: itself, or encoded into m_encoded.
    std::string_view Encoded(std::string_view text);

    ByteOutput& m_output;
    ListingFormat m_format;
    std::ostream* m_notes;
    std::optional<Failure> m_failure;
    std::string m_buffer;
    // A block in the format, where that is not the listing's bytes.
    std::unique_ptr<char[]> m_encoded;
    std::size_t m_encodedRoom = 0;
};

// Standard output, or any descriptor the companion does not own.
class DescriptorOutput : public ByteOutput {
public:
    explicit DescriptorOutput(int fd) : m_fd(fd) {}
    Result<> Write(std::string_view bytes) override;

private:
    int m_fd;
};

} // namespace combinations::cli_internal
