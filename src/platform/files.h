#pragma once
// File access for everything the game writes for the player. Writes go through a temporary file
// in the same folder that is flushed to disk and then renamed over the old file, so a crash or a
// failed step leaves either the old file or the new one, never a torn one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

namespace fs = std::filesystem;

// The individual steps, virtual so that tests can make any one of them fail.
class FileOps {
  public:
    virtual ~FileOps() = default;
    virtual bool exists(const fs::path& path);
    virtual std::optional<std::string> readWhole(const fs::path& path);
    // Creates or truncates the file, writes all data and flushes it to the disk.
    virtual bool writeWhole(const fs::path& path, std::string_view data);
    // Atomically renames from over to (replacing to when it exists).
    virtual bool replace(const fs::path& from, const fs::path& to);
    virtual bool copy(const fs::path& from, const fs::path& to);
    virtual bool remove(const fs::path& path);
    virtual bool createDirectories(const fs::path& path);
    // The entries of a folder; nullopt when it cannot be listed.
    virtual std::optional<std::vector<fs::path>> list(const fs::path& dir);
};

FileOps& realFileOps();

// Writes data to target through target + tempSuffix in the same folder: write and flush, then
// replace. On any failure, a throwing step included, the temporary file is removed, the old target
// is left as it was, and false is returned. The failed step goes to *failure when the caller takes
// it (and reports it in its own words), else to the error log.
bool writeFileSafely(FileOps& ops, const fs::path& target, std::string_view data,
                     std::string_view tempSuffix = ".tmp", std::string* failure = nullptr);

// The per-user data folder: the override when given, else $VARNHOLT_DATA_DIR, else
// $XDG_DATA_HOME/varnholt, else ~/.local/share/varnholt.
fs::path resolveDataDir(const std::optional<fs::path>& override = std::nullopt);

}  // namespace vh
