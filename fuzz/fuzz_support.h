#pragma once
// What every fuzz target shares: a test platform over the packed assets whose logging and error
// reports go nowhere. A million runs of hostile input write millions of error lines; printed or
// kept, they would drown the fuzzer's output and grow without bound.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/log.h"

namespace vh::fuzz {

// Installs the quiet platform once per process.
void installQuietPlatform();

// Counts the error lines written while it is installed and drops every line.
class ErrorCounter : public LogSink {
  public:
    void write(LogLevel level, std::string_view text) override;
    size_t errors = 0;
    std::string_view lastError() const { return last_; }

  private:
    std::string last_;
};

// Makes counter the sink for its lifetime, then restores the quiet sink.
class CountErrors {
  public:
    explicit CountErrors(ErrorCounter& counter);
    ~CountErrors();
    CountErrors(const CountErrors&) = delete;
    CountErrors& operator=(const CountErrors&) = delete;

  private:
    LogSink* previous_;
};

// Files held in memory, so that a loader reads the input and a writer's text can be read back
// without a disk. Every path is a regular file when it holds text, else missing.
class MemoryFiles : public FileOps {
  public:
    std::map<std::string, std::string> files;

    bool exists(const fs::path& path) override;
    std::optional<std::string> readWhole(const fs::path& path, size_t cap) override;
    bool writeWhole(const fs::path& path, std::string_view data) override;
    bool replace(const fs::path& from, const fs::path& to) override;
    bool copy(const fs::path& from, const fs::path& to) override;
    bool remove(const fs::path& path) override;
    bool createDirectories(const fs::path& path) override;
    fs::file_type type(const fs::path& path) override;
    bool writeDirect(const fs::path& path, std::string_view data) override;
    std::optional<std::vector<fs::path>> list(const fs::path& dir) override;
};

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vh::fuzz
