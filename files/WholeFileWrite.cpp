/*
 * Writes a content to an OutputFile in chunks, on the calling thread and, for large contents, on
 * helper threads beside it. WriteWholeFile() opens the file, has ParallelWrite fill it and commits
 * it. The threads claim chunk numbers under one mutex, but read and write outside it, so chunks
 * may finish in any order. The first failure or exception is kept and stops further claims; Run()
 * hands it on once the helpers are joined. The WriteCancel is passed to its committed state before
 * the first byte when the file is rewritten in place, otherwise after the last.
 */
#include "files/WholeFileWrite.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace combinations {

namespace {

// Each thread reads and writes the content in pieces of this size.
constexpr std::uint64_t Chunk = std::uint64_t{8} << 20;
// Below this a single thread is as fast: the disk, not the copy, sets the pace.
constexpr std::uint64_t ParallelFrom = std::uint64_t{64} << 20;
constexpr unsigned DefaultThreads = 4;

// The chunks go to the threads in order; the file is complete up to the first chunk not yet
// written, which the caller's thread passes on to MarkWritten().
class ParallelWrite {
public:
    // The chunk count is rounded up: 20 MiB make three chunks, the last of 4 MiB. An empty content
    // makes none, and Work() then returns at its first claim.
    ParallelWrite(OutputFile& file, const FileContent& content, const WriteOptions& options)
        : m_file(file), m_content(content), m_options(options),
          m_done((content.Size() + Chunk - 1) / Chunk, false)
    {
    }

    Result<> Run(unsigned threads)
    {
        std::vector<std::thread> helpers;
        // Starts at 1 because the calling thread is one of the writers: 4 threads mean 3 helpers.
        for (unsigned t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back([this] { Work(false); });
            } catch (const std::system_error&) {
                break; // at a thread limit: the threads there are do the work
            }
        }
        Work(true);
        for (std::thread& helper : helpers)
            helper.join();
        // Read without the lock, as the joins above leave no other thread running.
        if (m_exception)
            std::rethrow_exception(m_exception);
        if (!m_failure && Cancelled())
            m_failure = Failure{Stage::Cancel, ECANCELED, {}}; // asked before the commit
        if (m_failure)
            return *m_failure;
        // The calling thread may run out of chunks while helpers still write theirs, so its last
        // report can fall short; this one covers the whole size.
        m_file.MarkWritten(m_content.Size());
        if (m_options.progress)
            m_options.progress(m_content.Size());
        return {};
    }

private:
    bool Cancelled() const { return m_options.cancel != nullptr && m_options.cancel->Cancelled(); }

    // Keeps the first problem only. Callers give either a failure or an exception, and Run()
    // rethrows the one or returns the other.
    void Fail(std::optional<Failure> failure, std::exception_ptr exception = nullptr)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_failure && !m_exception) {
            m_failure = std::move(failure);
            m_exception = exception;
        }
    }

    void Work(bool reporter)
    {
        std::unique_ptr<char[]> buffer;
        try {
            // Allocated before any chunk is claimed, so a helper that gives up here leaves no gap
            // in the file.
            buffer.reset(new char[Chunk]);
        } catch (const std::bad_alloc&) {
            // With one buffer fewer the others still do the work; without any it fails.
            if (reporter)
                Fail(Failure{Stage::Write, ENOMEM, {}});
            return;
        }
        const std::uint64_t size = m_content.Size();
        for (;;) {
            std::size_t index = 0;
            {
                const std::lock_guard lock(m_mutex);
                // A problem in one thread stops the others here, at their next claim; a chunk
                // already under way is still finished.
                if (m_failure || m_exception || m_next == m_done.size())
                    return;
                index = m_next++;
            }
            if (Cancelled()) {
                Fail(Failure{Stage::Cancel, ECANCELED, {}});
                return;
            }
            const std::uint64_t offset = index * Chunk;
            const auto length = static_cast<std::size_t>(std::min(Chunk, size - offset));
            try {
                // Runs outside the lock, so several threads call Read() on the same content at
                // once, and WriteAt() on the same file, each for a range of its own.
                m_content.Read(offset, buffer.get(), length);
            } catch (const std::bad_alloc&) {
                Fail(Failure{Stage::Write, ENOMEM, {}});
                return;
            } catch (...) {
                Fail({}, std::current_exception());
                return;
            }
            if (Result<> written = m_file.WriteAt(offset, {buffer.get(), length}); !written) {
                Fail(written.Error());
                return;
            }
            std::uint64_t complete = 0;
            std::uint64_t written = 0;
            {
                const std::lock_guard lock(m_mutex);
                m_done[index] = true;
                // If chunk 1 finishes before chunk 0, m_complete stays 0; when chunk 0 is done it
                // moves to 2 in one go.
                while (m_complete < m_done.size() && m_done[m_complete])
                    ++m_complete;
                m_written += length;
                // Capped because the last chunk may be short: three chunks of 8 MiB would be 24
                // MiB for a content of 20.
                complete = std::min(m_complete * Chunk, size);
                written = m_written;
            }
            // One thread alone reports, so neither figure ever goes backwards.
            if (reporter) {
                m_file.MarkWritten(complete);
                if (m_options.progress)
                    m_options.progress(written);
            }
        }
    }

    OutputFile& m_file;
    const FileContent& m_content;
    const WriteOptions& m_options;
    std::mutex m_mutex;
    // Guarded by m_mutex even though each thread sets a different element: vector<bool> packs its
    // elements into shared words.
    std::vector<bool> m_done;
    std::size_t m_next = 0;
    std::size_t m_complete = 0;
    // Counts finished chunks beyond a gap too, so it can run ahead of the complete part given to
    // MarkWritten().
    std::uint64_t m_written = 0;
    std::optional<Failure> m_failure;
    std::exception_ptr m_exception;
};

unsigned ThreadsFor(std::uint64_t size, unsigned asked)
{
    // A number asked for is used as it is, without the limit of DefaultThreads.
    if (asked != 0)
        return asked;
    if (size < ParallelFrom)
        return 1;
    // hardware_concurrency() may return 0 when it cannot tell; the clamp makes that 1, and 16
    // becomes 4.
    return std::clamp(std::thread::hardware_concurrency(), 1U, DefaultThreads);
}

} // namespace

Result<> WriteWholeFile(const std::string& path, const FileContent& content,
                        const WriteOptions& options)
{
    OutputFile file;
    if (Result<> opened = file.Open(path, content.Size()); !opened)
        return opened;
    // Commit() and Cancel() compete for one atomic state, so exactly one of them wins. After a
    // successful Commit(), Cancelled() stays false and the checks in ParallelWrite no longer stop
    // the write.
    const auto pointOfNoReturn = [&] {
        return options.cancel == nullptr || options.cancel->Commit();
    };
    const Failure cancelled{Stage::Cancel, ECANCELED, {}};
    // Rewritten in place, the old content goes with the first byte.
    if (file.InPlace() && !pointOfNoReturn())
        return cancelled;
    if (Result<> written =
            ParallelWrite(file, content, options).Run(ThreadsFor(content.Size(), options.threads));
        !written)
        return written;
    // A Cancel() can still arrive after the last check in Run(); this step settles it before the
    // file is committed.
    if (!file.InPlace() && !pointOfNoReturn())
        return cancelled;
    return file.Commit();
}

} // namespace combinations
