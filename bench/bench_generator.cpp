// Prints, for N = 12 to 17, what producing a run's listing costs a line: the generator
// storing every line in the listing's store, the plain transcription of the recursion (a
// string copy and two inserts per call, one string per line), and two floors: filling the
// same bytes once into fresh memory, and that plus writing them once to a file.
#include "BenchUtil.h"
#include "Combinations.h"
#include "LineStore.h"
#include "Reference.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const int last = argc > 1 ? std::atoi(argv[1]) : 17;
    std::printf("| N | lines | bytes | generator ns/line | GB/s | plain transcription ns/line | "
                "fill ns/line | fill + write ns/line | generator / fill + write |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (int n = 12; n <= last; ++n) {
        StoreRun run(n);
        const int repeats = n <= 15 ? 5 : 2;
        const double fast = BestOf(repeats, [&] { run.Run(); });
        const LineStore& store = run.Store();
        const double lines = static_cast<double>(store.Count() - 1);
        const double bytes = static_cast<double>(store.Text().size());

        const double plain = BestOf(n <= 15 ? 3 : 1, [&] {
            std::vector<std::string> result = ReferenceLines(n);
            if (result.empty())
                std::abort();
        });

        const double floor = BestOf(repeats, [&] {
            GrowableRegion copy;
            std::memcpy(copy.Extend(store.Text().size()), store.Text().data(), store.Text().size());
        });
        const double floorWrite = BestOf(repeats, [&] {
            GrowableRegion copy;
            char* p = copy.Extend(store.Text().size());
            std::memcpy(p, store.Text().data(), store.Text().size());
            std::FILE* f = std::fopen("bench_generator.out", "wb");
            if (f == nullptr || std::fwrite(p, 1, copy.Size(), f) != copy.Size())
                std::abort();
            std::fclose(f);
        });
        std::remove("bench_generator.out");

        std::printf("| %d | %.0f | %.0f | %.1f | %.2f | %.1f | %.1f | %.1f | %.2f |\n", n, lines,
                    bytes, fast / lines * 1e9, bytes / fast / 1e9, plain / lines * 1e9,
                    floor / lines * 1e9, floorWrite / lines * 1e9, fast / floorWrite);
        std::fflush(stdout);
    }
}
