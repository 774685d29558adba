/*
 * Runs the block enumeration into sinks that record what they get, and compares the result with an
 * independent reference, or with a one-thread run on the portable path for a larger count. The
 * sink keeps its text, counts and notes on the calling test's side and fails the test itself when
 * blocks and event passes do not alternate. One group of tests repeats over kernel paths and
 * thread counts, since neither may change a byte; the tests after it cover workers that cannot
 * start, worker niceness, refused counts and the largest count. Small blocks make even short runs
 * hand over many times.
 */
#include "enumeration/BlockRun.h"
#include "reference/Reference.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NoNewThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace combinations;
using detail::BlockRun;

namespace {

// A block sink that keeps the text and checks that one event pass follows every block.
class TextSink : public BlockSink {
public:
    explicit TextSink(BlockRunOptions options) : m_options(options) {}

    // Sets passDue, which only ProcessMessages clears, so a second block before a pass fails here
    // and a second pass before a block fails there. The flag starts false: a pass ahead of the
    // first block fails too.
    void AddBlock(std::string_view block, std::uint64_t count) override
    {
        EXPECT_FALSE(passDue) << "two blocks without an event pass between them";
        EXPECT_GE(count, 1u);
        text.append(block);
        lines += count;
        ++blocks;
        passDue = true;
    }
    void ProcessMessages() override
    {
        EXPECT_TRUE(passDue) << "an event pass without a block before it";
        passDue = false;
    }
    // Takes the place of AddBlock when the text is discarded. It shares passDue, lines and blocks
    // with it, so the alternation and the stop work the same in both modes, while text stays
    // empty.
    void AddDiscarded(std::uint64_t count, std::uint64_t bytes) override
    {
        EXPECT_TRUE(m_options.discardsText) << "counts for a sink that keeps the text";
        EXPECT_FALSE(passDue) << "two blocks without an event pass between them";
        EXPECT_GE(count, 1u);
        discardedBytes += bytes;
        lines += count;
        ++blocks;
        passDue = true;
    }
    // Stays true once the limit is reached. The run has to ask after each block: the stop tests
    // expect exactly stopAfterBlocks blocks, so one more delivered after the request fails them.
    bool StopRequested() override { return stopAfterBlocks != 0 && blocks >= stopAfterBlocks; }
    void Note(const Failure& failure) override { notes.push_back(failure); }
    const BlockRunOptions& Options() const { return m_options; }

    std::string text;
    std::uint64_t discardedBytes = 0;
    std::uint64_t lines = 0;
    std::uint64_t blocks = 0;
    std::uint64_t stopAfterBlocks = 0; // 0: never stop
    std::vector<Failure> notes;
    bool passDue = false;

private:
    BlockRunOptions m_options;
};

// A clock that must not be read.
class UnreadTicks : public TickSource {
public:
    std::uint32_t GetTickCount() override
    {
        ADD_FAILURE() << "the clock was read";
        return 0;
    }
};

struct RunCase {
    KernelPath path;
    unsigned threads;
};

// Becomes part of the test's name, where GoogleTest accepts only letters, digits and underscores
// and wants each name once: 8 threads on the vector path give "vector_8_threads".
std::string Name(const RunCase& c)
{
    return std::string(c.path == KernelPath::Vector ? "vector" : "portable") + "_" +
           std::to_string(c.threads) + "_threads";
}

// Pairs each path with four thread counts: 8 cases, or 4 on a machine without the vector path,
// where its tests are left out rather than failed.
std::vector<RunCase> Cases()
{
    std::vector<RunCase> cases;
    for (KernelPath path : {KernelPath::Portable, KernelPath::Vector}) {
        if (path == KernelPath::Vector && !VectorPathAvailable())
            continue;
        for (unsigned threads : {1u, 2u, 3u, 8u})
            cases.push_back({path, threads});
    }
    return cases;
}

// Small blocks, so that small runs already go to several workers.
constexpr std::size_t SmallBlocks = 4096;

} // namespace

class BlockRuns : public testing::TestWithParam<RunCase> {};

TEST_P(BlockRuns, DeliverThePlainRecursionsTextInOrder)
{
    for (int n : {0, 1, 2, 3, 7, 8, 9, 12}) {
        TextSink sink({GetParam().threads, GetParam().path, SmallBlocks});
        BlockRun run(n, sink.Options());
        // Only from 9 on is the split into workers checked; for smaller counts the test leaves
        // open whether workers are used. Workers() is 0 when the calling thread does it all.
        if (n >= 9) {
            EXPECT_EQ(run.Workers() != 0, GetParam().threads > 1) << n;
        }
        // EXPECT_EQ takes its arguments by reference, so sink.lines is read after Run has
        // returned, whichever argument is evaluated first.
        EXPECT_EQ(run.Run(sink), sink.lines);
        EXPECT_EQ(sink.text, ReferenceText(n)) << "n = " << n;
        EXPECT_EQ(sink.lines, ReferenceLines(n).size());
        EXPECT_FALSE(sink.passDue);
    }
}

TEST_P(BlockRuns, LargerRunsAreByteIdenticalToOneThreadOnThePortablePath)
{
    // Made once and shared by all cases, on one thread with 4 KiB blocks. The runs compared with
    // it use 64 KiB blocks, so the text must not depend on the block size either.
    static const std::string expected = [] {
        TextSink one({1, KernelPath::Portable, SmallBlocks});
        BlockRun(14, one.Options()).Run(one);
        return one.text;
    }();
    TextSink sink({GetParam().threads, GetParam().path, std::size_t{1} << 16});
    BlockRun(14, sink.Options()).Run(sink);
    EXPECT_EQ(sink.lines, ListingIndex(14).Lines());
    // Not EXPECT_EQ, which would print both long texts on a mismatch.
    EXPECT_TRUE(sink.text == expected);
}

TEST_P(BlockRuns, AStopKeepsAnExactPrefix)
{
    const std::string all = ReferenceText(12);
    for (std::uint64_t stopAfter : {1u, 2u, 5u, 37u}) {
        TextSink sink({GetParam().threads, GetParam().path, SmallBlocks});
        sink.stopAfterBlocks = stopAfter;
        const std::uint64_t delivered = BlockRun(12, sink.Options()).Run(sink);
        EXPECT_EQ(sink.blocks, stopAfter);
        EXPECT_EQ(delivered, sink.lines);
        ASSERT_EQ(sink.text, all.substr(0, sink.text.size())) << "stop after " << stopAfter;
        // The offset of the first line not delivered is the size of what was delivered only if the
        // last block ended on a whole line.
        EXPECT_EQ(ListingIndex(12).Offset(sink.lines), sink.text.size());
    }
}

TEST_P(BlockRuns, RunBlocksDeliversTheRunAndTimesItAcrossATickCounterWrap)
{
    TextSink sink({GetParam().threads, GetParam().path, SmallBlocks});
    // The counter wraps between these readings: 0x00000100 - 0xFFFFFF00 is 0x200 in unsigned
    // 32-bit arithmetic, the 512 expected from RunBlocks. Taken in 64 bits the difference would be
    // negative.
    ScriptedTicks ticks(0xFFFFFF00u, 0x00000100u);
    EXPECT_EQ(RunBlocks(10, sink, ticks, sink.Options()), 512);
    EXPECT_EQ(sink.text, ReferenceText(10));
    EXPECT_FALSE(sink.passDue);
}

// A sink that only counts still gets every line, from text that was made: the bytes made are
// the listing's, in small blocks (one piece each) and in large ones (many pieces).
TEST_P(BlockRuns, ADiscardingSinkGetsTheCountsOfEveryLineAndByteMade)
{
    for (const auto& [n, blockBytes] :
         {std::pair{3, SmallBlocks}, std::pair{9, SmallBlocks}, std::pair{12, SmallBlocks},
          std::pair{14, std::size_t{1} << 20}}) {
        // The same options go to the run and to the sink, which fails on counts unless its own
        // copy says that the text is discarded.
        BlockRunOptions options{GetParam().threads, GetParam().path, blockBytes};
        options.discardsText = true;
        TextSink sink(options);
        EXPECT_EQ(BlockRun(n, options).Run(sink), sink.lines);
        EXPECT_EQ(sink.text, "");
        EXPECT_EQ(sink.lines, ListingIndex(n).Lines()) << n;
        EXPECT_EQ(sink.discardedBytes, ListingIndex(n).TextBytes()) << n;
        EXPECT_FALSE(sink.passDue);
        if (n == 14) { // handed over in blocks of about 1 MiB still, not piece by piece
            const std::uint64_t bytes = ListingIndex(n).TextBytes();
            // Every block but the last holds at least blockBytes: 10 MiB in 1 MiB blocks make at
            // most 11. The lower bound lets each block run over by up to one piece.
            EXPECT_LE(sink.blocks, bytes / blockBytes + 1);
            EXPECT_GE(sink.blocks, bytes / (blockBytes + DiscardedPieceBytes));
        }
    }
}

TEST_P(BlockRuns, ADiscardingSinkStoppedKeepsAnExactPrefix)
{
    for (std::uint64_t stopAfter : {1u, 2u, 5u}) {
        BlockRunOptions options{GetParam().threads, GetParam().path, SmallBlocks};
        options.discardsText = true;
        TextSink sink(options);
        sink.stopAfterBlocks = stopAfter;
        EXPECT_EQ(BlockRun(12, options).Run(sink), sink.lines);
        EXPECT_EQ(sink.blocks, stopAfter);
        // With no text to compare, the bytes made must equal the listing's offset after the lines
        // counted.
        EXPECT_EQ(sink.discardedBytes, ListingIndex(12).Offset(sink.lines));
    }
}

INSTANTIATE_TEST_SUITE_P(PathsAndThreads, BlockRuns, testing::ValuesIn(Cases()),
                         [](const auto& row) { return Name(row.param); });

TEST(BlockRun, WorkersThatCannotStartLeaveTheWholeRunToTheCallingThread)
{
    TextSink sink({8, KernelPath::Best, SmallBlocks});
    BlockRun run(12, sink.Options());
    // Asked before the run, this is the number of workers planned, not started. It shows that the
    // run below has threads to start and fail on.
    ASSERT_EQ(run.Workers(), 8u);
    {
        const NoNewThreads guard;
        EXPECT_EQ(run.Run(sink), ListingIndex(12).Lines());
    }
    EXPECT_EQ(sink.text, ReferenceText(12));
    // The sink is told, once, with the system's reason; the run itself writes nowhere.
    ASSERT_EQ(sink.notes.size(), 1u);
    EXPECT_EQ(sink.notes[0].stage, Stage::Thread);
    EXPECT_NE(sink.notes[0].error, 0);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // system's own wording open.
    EXPECT_EQ(sink.notes[0].Message().rfind("a worker thread did not start: ", 0), 0u)
        << sink.notes[0].Message();
}

// The nice value of each thread of this process, by thread id, as the kernel reports it.
std::map<pid_t, int> NiceByThread()
{
    std::map<pid_t, int> nice;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // After the name in parentheses: the state (field 3) and on to the nice value (19).
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        // The last ')' is searched for because a thread's name may contain one itself. The loop
        // drops fields 3 to 18, so the next read gets field 19.
        std::string field;
        for (int i = 3; i < 19; ++i)
            fields >> field;
        int value = 0;
        fields >> value;
        nice[static_cast<pid_t>(std::stoi(task.path().filename().string()))] = value;
    }
    return nice;
}

// At its first event pass, waits until every worker has the nice value `expected` (or 10 s
// have gone by) and keeps what each thread had then. A worker sets its own at its start, which
// can come after that of the block the pass follows.
class NiceSink : public TextSink {
public:
    NiceSink(BlockRunOptions options, int expected) : TextSink(options), m_expected(expected) {}
    void ProcessMessages() override
    {
        // The base class must clear passDue first, or the next block would fail its check.
        TextSink::ProcessMessages();
        if (!seen.empty())
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Looks at least once, and after a timeout keeps the last values seen, so the test can
        // report which thread was wrong. Five threads are the caller and its 4 workers; the caller
        // is exempt from the comparison because its value must not change.
        do {
            seen = NiceByThread();
            if (seen.size() == 5 && std::all_of(seen.begin(), seen.end(), [&](const auto& t) {
                    return t.first == gettid() || t.second == m_expected;
                }))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < deadline);
    }
    std::map<pid_t, int> seen;

private:
    int m_expected;
};

TEST(BlockRun, WorkersGiveWayByTheNicenessAskedAndTheCallingThreadKeepsItsOwn)
{
    const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    // At 19 no worker could be any nicer, and a niceness that was ignored would look the same as
    // one applied.
    ASSERT_LT(own, 19) << "this test needs a nice value below the largest";
    for (const int niceness : {0, 5, 40}) {
        BlockRunOptions options{4, KernelPath::Best, SmallBlocks};
        options.workerNiceness = niceness;
        // The kernel caps the nice value at 19: from 0, the three cases expect 0, 5 and 19.
        const int expected = std::min(own + niceness, 19);
        NiceSink sink(options, expected);
        BlockRun run(12, sink.Options());
        ASSERT_EQ(run.Workers(), 4u);
        run.Run(sink);
        ASSERT_EQ(sink.seen.size(), 5u) << "the calling thread and 4 workers";
        for (const auto& [thread, nice] : sink.seen) {
            if (thread == gettid())
                EXPECT_EQ(nice, own) << "the calling thread";
            else
                EXPECT_EQ(nice, expected) << "worker " << thread << ", niceness " << niceness;
        }
        EXPECT_EQ(sink.text, ReferenceText(12));
    }
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), own);
}

TEST(BlockRun, RefusesACountAboveTheLargest)
{
    EXPECT_THROW(BlockRun(MaxCount + 1, {}), CountTooLarge);
    TextSink sink({});
    // The refusal must come before the clock is read or a block delivered. INT32_MAX is there too
    // because adding 1 to it would overflow an int.
    UnreadTicks ticks;
    EXPECT_THROW(RunBlocks(MaxCount + 1, sink, ticks), CountTooLarge);
    EXPECT_THROW(RunBlocks(INT32_MAX, sink, ticks), CountTooLarge);
    EXPECT_EQ(sink.blocks, 0u);
}

TEST(BlockRun, TheLargestCountStartsWithTheEnumerationsLines)
{
    TextSink sink({0, KernelPath::Best, SmallBlocks});
    // The whole listing is out of reach at this count, so only its start is compared. The sink
    // runs first: the lines it got in three blocks set where the plain enumeration stops.
    sink.stopAfterBlocks = 3;
    BlockRun(MaxCount, sink.Options()).Run(sink);
    RecordingSink plain;
    plain.stopAfterLines = static_cast<std::size_t>(sink.lines);
    const std::string letters = LetterSequence(MaxCount);
    EnumerateBrackets(letters, 1, MaxCount, plain);
    std::string expected;
    for (const std::string& line : plain.lines)
        expected += line + "\r\n";
    EXPECT_TRUE(sink.text == expected);
}
