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

// The most any file from outside is read to unless its reader sets a smaller cap.
inline constexpr size_t kReadCap = size_t{64} << 20;

// The individual steps, virtual so that tests can make any one of them fail.
class FileOps {
  public:
    virtual ~FileOps() = default;
    // False for a missing path and for one that cannot be looked at; errno tells them apart (0
    // for missing).
    virtual bool exists(const fs::path& path);
    // The whole of a regular file (a link to one is followed) of at most cap bytes. Anything else
    // (a folder, FIFO, device, socket, a file growing past the cap) is refused without blocking
    // and without reading past the cap: nullopt, with errno EINVAL or EFBIG and readRefusal() in
    // words.
    virtual std::optional<std::string> readWhole(const fs::path& path, size_t cap = kReadCap);
    // Creates or truncates the file, writes all data and flushes it to the disk.
    virtual bool writeWhole(const fs::path& path, std::string_view data);
    // Atomically renames from over to (replacing to when it exists).
    virtual bool replace(const fs::path& from, const fs::path& to);
    virtual bool copy(const fs::path& from, const fs::path& to);
    virtual bool remove(const fs::path& path);
    virtual bool createDirectories(const fs::path& path);
    // What the path names, links followed; not_found when nothing is there.
    virtual fs::file_type type(const fs::path& path);
    // Writes to a device, FIFO or socket as it is: no temporary file, no truncation, no flush.
    virtual bool writeDirect(const fs::path& path, std::string_view data);
    // The entries of a folder; nullopt when it cannot be listed.
    virtual std::optional<std::vector<fs::path>> list(const fs::path& dir);
};

FileOps& realFileOps();

// The system's words for errno ("Permission denied"), for a step that has just failed; "unknown
// reason" when the step left no error number (a failure injected by a test). After a read that
// readWhole refused, its own words ("it is not a regular file").
std::string systemReason();

// Writes one of the game's own files in the data folder: as writeFileSafely, except that nothing is
// ever written through a link or into anything but a regular file. A link in the file's place
// (to whatever it points) is moved aside to "<name>.link-<n>" and a new file written where it
// was; a folder, FIFO, device or socket is refused and left as it is; a link or other leftover
// where the temporary file goes is removed first.
bool writeDataFileSafely(FileOps& ops, const fs::path& named, std::string_view data,
                         std::string_view tempSuffix = ".tmp", std::string* failure = nullptr);

// Writes data to a file the user named (a report, a picture) through named + tempSuffix in the same folder:
// write and flush, then replace. On any failure, a throwing step included, the temporary file is removed, the
// old file is left as it was, and false is returned. Only a regular file (or nothing) is ever replaced: a
// link is followed to its file, a device, FIFO or socket (/dev/stdout) is written to directly, and
// anything else (a folder) is refused. The failed step goes to *failure when the caller takes
// it (and reports it in its own words), else to the error log.
bool writeFileSafely(FileOps& ops, const fs::path& named, std::string_view data,
                     std::string_view tempSuffix = ".tmp", std::string* failure = nullptr);

// Whether dir can hold the player's files: it is made when missing, listed, and a probe file is
// written and removed in it; probe files that runs no longer alive left behind (killed during
// the check) are removed first. Empty when it can, else what stands in the way in the system's words.
std::string checkDataDir(FileOps& ops, const fs::path& dir);

// The per-user data folder: the override when given, else $VARNHOLT_DATA_DIR, else
// $XDG_DATA_HOME/varnholt (an absolute one only, as the XDG rules say), else
// $HOME/.local/share/varnholt. Nullopt, with *why, when the override is empty or none of them
// names a folder.
std::optional<fs::path> resolveDataDir(const std::optional<fs::path>& override = std::nullopt,
                                       std::string* why = nullptr);

// A new empty folder of its own under the system's temporary folder, named prefix + six random
// characters (mkdtemp); throws std::runtime_error when none can be made.
fs::path makeTempFolder(const std::string& prefix);

}  // namespace vh
