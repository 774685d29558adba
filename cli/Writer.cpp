/*
 * Encodes the listing's lines and blocks and hands them to a ByteOutput, single lines gathered in
 * a buffer, blocks passed straight on. Output goes through WriteOut, which keeps the first failure
 * and writes nothing after it. Finish has to come last: the destructor does not flush, so lines
 * still buffered would be lost.
 */
#include "cli/Writer.h"

#include <cerrno>
#include <ostream>
#include <poll.h>
#include <unistd.h>

namespace combinations::cli_internal {

Writer::Writer(ByteOutput& output, ListingFormat format, std::ostream* notes)
    : m_output(output), m_format(format), m_notes(notes)
{
    m_buffer.reserve(Capacity);
}

void Writer::Note(const Failure& failure)
{
    if (m_notes != nullptr)
        *m_notes << "combinations-cli: " << failure.Message() << "\n";
}

void Writer::Add(std::string_view text)
{
    if (m_failure)
        return;
    const std::string_view line = Encoded(text);
    // The 2 is for CR LF: with 1048570 bytes held, a 5-byte line would make 1048577, one above
    // Capacity, so the buffer goes out first.
    if (m_buffer.size() + line.size() + 2 > Capacity)
        Flush();
    // Such a line also met the condition above, so the buffer is already empty and order holds.
    if (line.size() + 2 > Capacity) {
        WriteOut(line);
        WriteOut("\r\n");
        return;
    }
    m_buffer.append(line);
    m_buffer.append("\r\n");
}

void Writer::AddBlock(std::string_view text, std::uint64_t /*lines*/)
{
    Flush(); // keeps the order
    WriteOut(Encoded(text));
}

// The view may point into m_encoded, so it holds only until the next call.
std::string_view Writer::Encoded(std::string_view text)
{
    if (m_format.SingleByte())
        return text;
    const std::size_t room = ListingFormat::EncodedRoom(text.size());
    if (m_encodedRoom < room) {
        m_encoded.reset(new char[room]);
        m_encodedRoom = room;
    }
    const char* end = m_format.EncodeTo(text, m_encoded.get());
    return {m_encoded.get(), static_cast<std::size_t>(end - m_encoded.get())};
}

Result<> Writer::Finish()
{
    Flush();
    if (m_failure)
        return *m_failure;
    return {};
}

void Writer::Flush()
{
    WriteOut(m_buffer);
    m_buffer.clear();
}

void Writer::WriteOut(std::string_view bytes)
{
    if (m_failure || bytes.empty())
        return;
    if (Result<> written = m_output.Write(bytes); !written)
        m_failure = written.Error();
}

Result<> DescriptorOutput::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            // A descriptor left non-blocking by whoever handed it over: wait until it takes
            // more, as a blocking one would.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // An interrupted wait just leads back to write.
                pollfd ready{m_fd, POLLOUT, 0};
                if (::poll(&ready, 1, -1) < 0 && errno != EINTR)
                    return Failure{Stage::Write, errno, {}};
            } else if (errno != EINTR) {
                return Failure{Stage::Write, errno, {}};
            }
            continue;
        }
        // write may take only part: 4 of 10 bytes leaves 6 for the next round.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

} // namespace combinations::cli_internal
