#pragma once
// A folder of its own for one test: created empty under the test temporary folder with a unique
// name (so two builds or two test runs on one machine never share a file) and removed with all it
// holds when the test ends.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace zt::test {

class TempFolder {
  public:
    // `prefix` only makes the folder easy to recognise when a test leaves it behind after a crash.
    explicit TempFolder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::path(::testing::TempDir()) / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::filesystem::filesystem_error(
                "cannot create a temporary folder", pattern,
                std::error_code(errno, std::generic_category()));
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace zt::test
