// Saving a listing of N = 16 (185 MB) with the window's save, beside copying a file of the
// same size on the same disk, without and with a flush to the disk (the save flushes before
// it replaces the old file). Run it from a folder on the disk to measure; files are removed.
#include "BenchUtil.h"
#include "Combinations.h"
#include "FileSave.h"
#include "LineStore.h"

#include <QString>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

void Sync(const char* path)
{
    const int fd = ::open(path, O_RDONLY);
    ::fdatasync(fd);
    ::close(fd);
}

} // namespace

int main()
{
    StoreRun run(16);
    run.Run();
    const std::string_view text = run.Store().Text();
    namespace fs = std::filesystem;

    const double save = BestOf(3, [&] { SaveBytesToFile("bench_save.txt", text); });
    const double copy = BestOf(3, [&] {
        fs::copy_file("bench_save.txt", "bench_copy.txt", fs::copy_options::overwrite_existing);
    });
    const double copySync = BestOf(3, [&] {
        fs::copy_file("bench_save.txt", "bench_copy.txt", fs::copy_options::overwrite_existing);
        Sync("bench_copy.txt");
    });
    fs::remove("bench_save.txt");
    fs::remove("bench_copy.txt");

    const double mb = static_cast<double>(text.size()) / 1e6;
    std::printf("| %.0f MB (N = 16) | s | MB/s | save / this |\n|---|---|---|---|\n", mb);
    std::printf("| save (temporary file, flush, replace) | %.3f | %.0f | 1.00 |\n", save,
                mb / save);
    std::printf("| copy a file | %.3f | %.0f | %.2f |\n", copy, mb / copy, save / copy);
    std::printf("| copy a file and flush it | %.3f | %.0f | %.2f |\n", copySync, mb / copySync,
                save / copySync);
    return 0;
}
