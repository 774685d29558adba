#pragma once

// Small file helpers for the Qt-free tests.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace combinations {

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in `folder`, sorted.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder name for one test: `prefix`, the process and the test's name. A parameterised
// test's name holds a slash ("Case/3"), which would make the folder a subfolder and leave
// its parent behind; it becomes an underscore.
inline std::filesystem::path TestFolderPath(const std::string& prefix, std::string testName)
{
    std::replace(testName.begin(), testName.end(), '/', '_');
    return std::filesystem::temp_directory_path() /
           (prefix + "-" + std::to_string(::getpid()) + "-" + testName);
}

} // namespace combinations
