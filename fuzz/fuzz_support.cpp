/*
 * Gives the fuzz targets a process that prints nothing, reports nothing and keeps its files in a
 * map. installQuietPlatform sets up a test platform with a null reporter and a null log sink. A
 * target that needs to see errors puts an ErrorCounter in the sink's place through CountErrors for
 * one scope. MemoryFiles answers the file interface from path strings to texts, so a loader's
 * input and a writer's output are both plain strings.
 */
#include "fuzz_support.h"

#include <cerrno>
#include <memory>
#include <string>

#include "platform/error_reporter.h"
#include "platform/platform.h"

namespace vh::fuzz {
namespace {

class NullSink : public LogSink {
  public:
    void write(LogLevel, std::string_view) override {}
};

class NullReporter : public ErrorReporter {
  public:
    void sendError(const std::string&) override {}
};

NullSink& nullSink() {
    static NullSink sink;
    return sink;
}

}  // namespace

// A repeated call returns before it touches the sink, so a counter installed in the meantime stays
// in place.
void installQuietPlatform() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::unique_ptr<Platform> p = Platform::makeForTests(VARNHOLT_ASSETS_DIR);
    p->setErrors(std::make_shared<NullReporter>());
    installPlatform(std::move(p));
    Log::setSink(&nullSink());
}

bool MemoryFiles::exists(const fs::path& path) {
    // Cleared so that a missing file is not mistaken for a failed query through an errno left by
    // an earlier call.
    errno = 0;
    return files.contains(path.string());
}

std::optional<std::string> MemoryFiles::readWhole(const fs::path& path, size_t cap) {
    const auto it = files.find(path.string());
    // A text of exactly cap bytes is read; a longer one is refused whole, not cut.
    if (it == files.end() || it->second.size() > cap) return std::nullopt;
    return it->second;
}

bool MemoryFiles::writeWhole(const fs::path& path, std::string_view data) {
    files[path.string()] = std::string(data);
    return true;
}

bool MemoryFiles::replace(const fs::path& from, const fs::path& to) {
    const auto it = files.find(from.string());
    if (it == files.end()) return false;
    // The text is taken out before erase destroys its entry. Erasing before storing also keeps the
    // text when both paths are the same.
    std::string text = std::move(it->second);
    files.erase(it);
    files[to.string()] = std::move(text);
    return true;
}

bool MemoryFiles::copy(const fs::path& from, const fs::path& to) {
    const auto it = files.find(from.string());
    if (it == files.end()) return false;
    files[to.string()] = it->second;
    return true;
}

bool MemoryFiles::remove(const fs::path& path) {
    return files.erase(path.string()) > 0;
}

bool MemoryFiles::createDirectories(const fs::path&) {
    return true;
}

fs::file_type MemoryFiles::type(const fs::path& path) {
    errno = 0;
    return files.contains(path.string()) ? fs::file_type::regular : fs::file_type::not_found;
}

bool MemoryFiles::writeDirect(const fs::path&, std::string_view) {
    return false;
}

std::optional<std::vector<fs::path>> MemoryFiles::list(const fs::path& dir) {
    std::vector<fs::path> out;
    // Direct children only: "/data/a/b.json" is not listed for "/data". An unknown directory gives
    // an empty list, not nullopt.
    for (const auto& entry : files)
        if (fs::path(entry.first).parent_path() == dir) out.emplace_back(entry.first);
    return out;
}

void ErrorCounter::write(LogLevel level, std::string_view text) {
    if (level != LogLevel::Error) return;
    ++errors;
    last_.assign(text);
}

// setSink returns the sink it replaces, so nested scopes unwind to the outer counter.
CountErrors::CountErrors(ErrorCounter& counter) : previous_(Log::setSink(&counter)) {}
CountErrors::~CountErrors() {
    Log::setSink(previous_);
}

}  // namespace vh::fuzz
