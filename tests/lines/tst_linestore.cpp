#include "lines/LineStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

using namespace combinations;

using namespace std::string_view_literals;

TEST(LineStore, GivesBackEveryLineAndTheTextWithCrLf)
{
    LineStore store;
    const std::string zero("a\0b", 3);
    store.Add("(abc)");
    store.Add("");
    store.Add(zero);
    store.Add("\x98\xFF");
    ASSERT_EQ(store.Count(), 4u);
    EXPECT_EQ(store.Line(0), "(abc)");
    EXPECT_EQ(store.Line(1), "");
    EXPECT_EQ(store.Line(2), zero);
    EXPECT_EQ(store.Line(3), "\x98\xFF");
    EXPECT_EQ(store.Text(), "(abc)\r\n\r\na\0b\r\n\x98\xFF\r\n"sv);
    EXPECT_EQ(store.MemoryBytes(), store.Text().size() + 4 * 6);
}

TEST(LineStore, OffsetsAndTheLineAtEachByteAgreeWithTheText)
{
    LineStore store;
    for (const char* line : {"(ab)", "", "x", "((ab)c)"})
        store.Add(line);
    const LineSource& source = store;
    const std::string_view text = store.Text();
    ASSERT_EQ(source.TextBytes(), text.size());
    std::uint64_t line = 0;
    for (std::uint64_t offset = 0; offset < text.size(); ++offset) {
        EXPECT_EQ(source.LineAt(offset), line) << "byte " << offset;
        if (text[offset] == '\n')
            ++line;
    }
    std::string scratch;
    for (std::uint64_t i = 0; i < source.Count(); ++i)
        EXPECT_EQ(text.substr(source.Offset(i), source.Line(i, scratch).size() + 2),
                  std::string(source.Line(i, scratch)) + "\r\n");
}

TEST(LineStore, GrowsPastManyRegionSizesAndKeepsEveryLine)
{
    LineStore store;
    const std::uint64_t count = 300000; // some megabytes of text and index
    for (std::uint64_t i = 0; i < count; ++i)
        store.Add(std::to_string(i * 7919));
    ASSERT_EQ(store.Count(), count);
    for (std::uint64_t i = 0; i < count; i += 997)
        ASSERT_EQ(store.Line(i), std::to_string(i * 7919)) << i;
    EXPECT_EQ(store.Line(count - 1), std::to_string((count - 1) * 7919));

    const std::string big(3 << 20, 'x'); // one line larger than the first region
    store.Add(big);
    EXPECT_EQ(store.Line(count), big);
    EXPECT_EQ(store.Line(count - 1), std::to_string((count - 1) * 7919));
}

TEST(LineStore, ClearEmptiesItForANewRun)
{
    LineStore store;
    store.Add("one");
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.Text(), "");
    EXPECT_EQ(store.MemoryBytes(), 0u);
    store.Add("two");
    EXPECT_EQ(store.Line(0), "two");
    EXPECT_EQ(store.Text(), "two\r\n");
}

// Past some megabytes the pages ahead of the writer are faulted in on a helper thread while
// lines go on arriving; what was written must come back unchanged, across regrowths too.
TEST(LineStore, KeepsEveryByteWhilePagesAreFetchedAhead)
{
    const auto lineFor = [](std::uint64_t i) {
        char text[48];
        std::snprintf(text, sizeof text, "%020llu-%024llu",
                      static_cast<unsigned long long>(i * 2654435761u),
                      static_cast<unsigned long long>(i));
        return std::string(text);
    };
    LineStore store;
    const std::uint64_t count = 1'500'000; // about 70 MB of text and 9 MB of index
    for (std::uint64_t i = 0; i < count; ++i)
        store.Add(lineFor(i));
    ASSERT_EQ(store.Count(), count);
    for (std::uint64_t i = 0; i < count; ++i)
        ASSERT_EQ(store.Line(i), lineFor(i)) << i;
    EXPECT_EQ(store.Text().size(), count * 47);
}

// A listing left on screen must not keep a thread waking up behind it.
TEST(LineStore, EndsItsHelperThreadOnceLinesStopComing)
{
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    const auto before = threads();
    LineStore store;
    const std::string line(100, 'x');
    // 70 MB of text: its region has room for far more than is fetched ahead of the last line.
    for (int i = 0; i < 700'000; ++i)
        store.Add(line);
    for (int wait = 0; wait < 100 && threads() != before; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(threads(), before);
    EXPECT_EQ(store.Line(699'999), line);
}
