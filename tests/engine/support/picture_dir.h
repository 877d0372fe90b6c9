#pragma once
// Where the engine and interface tests leave the pictures they render for a person to look at:
// beside the test program in the build tree, never in the system's shared temporary folder, where
// other trees' runs and other users would write the same names. Each picture's name belongs to one
// test, so tests running at once never write the same file.
#include <filesystem>
#include <system_error>

namespace vh::test {

inline std::filesystem::path pictureDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // CTest runs the tests in their build folder, so the working folder is the fallback.
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace vh::test
