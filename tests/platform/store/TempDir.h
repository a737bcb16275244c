/*
 * Names the folder after the process id and the running test, so a test may hold only one at a
 * time: a second would empty the same folder.
 */
#pragma once
// A fresh temporary folder per test, removed afterwards.
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace taleon::testing {

class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info ? info->test_suite_name() : "t") + "_" + (info ? info->name() : "x");
        // A slash, as in parameterised test names, would split the name into nested folders.
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / ("taleon-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code a failed removal is ignored instead of throwing from the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace taleon::testing
