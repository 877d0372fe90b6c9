/*
 * Wraps the system's file calls in FileOps and builds whole-file writes and the data folder's
 * checks on them. FileOps reports failure by its return value, and systemReason turns errno into
 * text, so callers clear errno before a call and read it straight after a failure. writeFileSafely
 * fills a temporary file beside the target and renames it into place; writeDataFileSafely first
 * moves links out of the way, then hands over to it. resolveDataDir picks the data folder, and
 * checkDataDir tries it out by creating, listing, writing and removing.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/log.h"

namespace vh {

namespace {

// What readWhole refused last on this thread, for systemReason.
thread_local std::string readRefused;

// Keeps a plainer text for refusals decided here, beside an errno that tells systemReason the text
// applies.
std::optional<std::string> refuseRead(std::string why, int error) {
    readRefused = std::move(why);
    errno = error;
    return std::nullopt;
}

}  // namespace

bool FileOps::exists(const fs::path& path) {
    std::error_code ec;
    const bool found = fs::exists(path, ec);
    // A path that could not be looked at is not the same as a missing one: callers read errno.
    errno = ec ? ec.value() : 0;
    return found;
}

std::optional<std::string> FileOps::readWhole(const fs::path& path, size_t cap) {
    // Cleared first, so that an earlier refusal cannot explain a later failure.
    readRefused.clear();
    // Non-blocking, so that opening a FIFO with no writer returns at once; the type check follows.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct ::stat st {};
    if (::fstat(fd, &st) != 0) {
        // close may change errno, so the error that matters is saved and put back afterwards.
        const int err = errno;
        ::close(fd);
        errno = err;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuseRead(S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file",
                          EINVAL);
    }
    // Checked before the reservation below, so an oversized file costs no memory.
    if (static_cast<uintmax_t>(st.st_size) > cap) {
        ::close(fd);
        return refuseRead("it is larger than " + std::to_string(cap) + " bytes", EFBIG);
    }
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // Only a read of zero bytes ends the loop; st_size serves for the reservation and the
        // early check, since the file may change meanwhile.
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            errno = err;
            return std::nullopt;
        }
        // A file that grows while it is read is held to the same cap.
        if (out.size() + static_cast<size_t>(n) > cap) {
            ::close(fd);
            return refuseRead("it is larger than " + std::to_string(cap) + " bytes", EFBIG);
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

namespace {

// Writes all of data to fd, going on after interrupted writes. On an error fd is closed and false
// returned with errno still the write's, for the caller's report.
bool writeAllOrClose(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        // write may take fewer bytes than asked, so the rest goes out in the next round.
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool FileOps::writeWhole(const fs::path& path, std::string_view data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (!writeAllOrClose(fd, data)) return false;
    // The data must reach the disk before replace renames the file, or a crash could leave the new
    // name on missing content. close runs even when the sync fails, so the descriptor is not
    // leaked.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return synced && closed;
}

bool FileOps::replace(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    // Make the rename itself durable.
    const fs::path dir = to.has_parent_path() ? to.parent_path() : fs::path(".");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened here is no failure, as the rename has already happened.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

bool FileOps::copy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

bool FileOps::remove(const fs::path& path) {
    std::error_code ec;
    // A path that does not exist gives false too, because nothing was removed.
    return fs::remove(path, ec) && !ec;
}

bool FileOps::createDirectories(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // A call without an error is not taken as proof: if something other than a folder stands at
    // the path, the error becomes not_a_directory.
    if (!ec && !fs::is_directory(path, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    errno = ec ? ec.value() : 0;
    return !ec;
}

fs::file_type FileOps::type(const fs::path& path) {
    std::error_code ec;
    // status follows links, so a link to a regular file counts as regular and a dangling one as
    // not found.
    const fs::file_status st = fs::status(path, ec);
    errno = ec ? ec.value() : 0;
    return st.type() == fs::file_type::none ? fs::file_type::not_found : st.type();
}

bool FileOps::writeDirect(const fs::path& path, std::string_view data) {
    // Neither creates nor truncates, and there is no fsync, which pipes do not support. Opening a
    // FIFO waits here until a reader has it open.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (!writeAllOrClose(fd, data)) return false;
    return ::close(fd) == 0;
}

std::optional<std::vector<fs::path>> FileOps::list(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; it != end && !ec; it.increment(ec))
        out.push_back(it->path());
    // An error partway drops the names already gathered, so a caller never takes a partial list
    // for a whole one. The order is whatever the system gives.
    if (ec) return std::nullopt;
    return out;
}

std::string systemReason() {
    // The kept text counts only while errno is one of the two values that refuseRead is given; for
    // other errors the system's own message is used.
    if (!readRefused.empty() && (errno == EINVAL || errno == EFBIG)) return readRefused;
    return errno != 0 ? std::strerror(errno) : "unknown reason";
}

FileOps& realFileOps() {
    static FileOps ops;
    return ops;
}

bool writeFileSafely(FileOps& ops, const fs::path& named, std::string_view data, std::string_view tempSuffix,
                     std::string* failure) {
    const fs::file_type type = ops.type(named);
    // Renaming over a link would put a file in the link's place; the file it names is meant.
    std::error_code ec;
    const fs::path target =
        type == fs::file_type::regular && fs::is_symlink(named, ec) ? fs::canonical(named, ec) : named;
    // The temporary file sits in the target's own folder, because a rename cannot cross file
    // systems. With the suffix ".tmp", "a.dat" is written as "a.dat.tmp".
    fs::path tmp = target;
    tmp += std::string(tempSuffix);
    bool tmpMade = false;
    // Gives an empty text on success and the reason otherwise. It runs inside the try below, so
    // exceptions end up as a reason as well.
    const auto steps = [&]() -> std::string {
        switch (type) {
            case fs::file_type::not_found:
            case fs::file_type::regular:
                break;
            case fs::file_type::character:
            case fs::file_type::fifo:
            case fs::file_type::socket:
                // What --report /dev/stdout means: the stream it names, which no rename may replace.
                errno = 0;
                if (!ops.writeDirect(named, data))
                    return "cannot write " + named.string() + ": " + systemReason();
                // Leaves before tmpMade is set, so no clean-up follows for a stream.
                return {};
            default:
                return "will not replace " + named.string() + ": it is not a regular file";
        }
        if (target.has_parent_path() && !ops.createDirectories(target.parent_path()))
            return "cannot create folder " + target.parent_path().string() + ": " + systemReason();
        // Set before the write, since a failed write can leave a partial file to remove.
        tmpMade = true;
        errno = 0;
        if (!ops.writeWhole(tmp, data)) return "cannot write " + tmp.string() + ": " + systemReason();
        errno = 0;
        if (!ops.replace(tmp, target)) return "cannot replace " + target.string() + ": " + systemReason();
        return {};
    };
    std::string why;
    try {
        why = steps();
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unknown failure";
    }
    if (why.empty()) return true;
    if (tmpMade) {
        try {
            ops.remove(tmp);
        } catch (...) {
            // The old target is what matters; a stray temporary file is overwritten next time.
        }
    }
    // The reason goes either to the caller or to the log, not to both.
    if (failure != nullptr) {
        *failure = why;
    } else {
        Log::error(why);
    }
    return false;
}

bool writeDataFileSafely(FileOps& ops, const fs::path& named, std::string_view data,
                         std::string_view tempSuffix, std::string* failure) {
    const auto fail = [&](const std::string& why) {
        if (failure != nullptr) {
            *failure = why;
        } else {
            Log::error(why);
        }
        return false;
    };
    std::error_code ec;
    fs::path tmp = named;
    tmp += std::string(tempSuffix);
    // Whatever stands where the temporary file goes is a leftover; a link there would be followed.
    if (fs::is_symlink(tmp, ec)) ops.remove(tmp);
    if (fs::is_symlink(named, ec)) {
        fs::path aside = named;
        aside += ".link";
        // symlink_status looks at the entry itself, so even a dangling link counts as taken. The
        // names tried are ".link", then ".link-2", ".link-3" and so on.
        for (int n = 2; fs::symlink_status(aside, ec).type() != fs::file_type::not_found; ++n) {
            aside = named;
            aside += ".link-" + std::to_string(n);
        }
        errno = 0;
        // The rename moves the link and leaves the file it points to untouched.
        if (!ops.replace(named, aside))
            return fail("cannot move the link " + named.string() + " aside: " + systemReason());
        Log::warning("a link stood in place of " + named.filename().string() + ", moved aside to " +
                     aside.filename().string());
    }
    // Once a link is aside the name is normally free, and a new file is written. Streams and
    // devices, which writeFileSafely would write to directly, are refused here.
    const fs::file_type type = ops.type(named);
    if (type != fs::file_type::regular && type != fs::file_type::not_found)
        return fail("will not replace " + named.string() + ": it is not a regular file");
    return writeFileSafely(ops, named, data, tempSuffix, failure);
}

// Returns an empty text when the folder can be used, otherwise the reason it cannot.
std::string checkDataDir(FileOps& ops, const fs::path& dir) {
    errno = 0;
    if (!ops.createDirectories(dir)) return "cannot create it: " + systemReason();
    errno = 0;
    const std::optional<std::vector<fs::path>> entries = ops.list(dir);
    if (!entries) return "cannot read it: " + systemReason();
    // A run killed between writing its probe and removing it left the probe behind.
    constexpr std::string_view kProbe = ".write-probe-";
    for (const fs::path& entry : *entries) {
        const std::string name = entry.filename().string();
        if (name.rfind(kProbe, 0) != 0) continue;
        const std::string digits = name.substr(kProbe.size());
        // Nine digits at most keep the number within a 32-bit pid_t and stol from overflowing.
        // ".write-probe-4711" passes; ".write-probe-12a" is left alone.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // Signal 0 only asks whether the process exists. ESRCH means it is gone; a process of
        // another user gives EPERM, and its probe stays.
        if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) ops.remove(entry);
    }
    const fs::path probe = dir / (".write-probe-" + std::to_string(::getpid()));
    errno = 0;
    if (!ops.writeWhole(probe, "probe\n")) {
        std::string why = "cannot write in it: " + systemReason();
        // A failed write may still have created the probe.
        ops.remove(probe);
        return why;
    }
    errno = 0;
    if (!ops.remove(probe)) return "cannot remove a file in it: " + systemReason();
    return {};
}

std::optional<fs::path> resolveDataDir(const std::optional<fs::path>& override, std::string* why) {
    const auto fail = [why](const std::string& text) -> std::optional<fs::path> {
        if (why != nullptr) *why = text;
        return std::nullopt;
    };
    if (override) {
        // An empty override is an error and does not fall through to the environment.
        if (override->empty()) return fail("the data folder given is empty");
        return *override;
    }
    // Taken as it stands, relative or not; an empty value counts as unset.
    if (const char* env = std::getenv("VARNHOLT_DATA_DIR"); env && *env) return fs::path(env);
    // A relative XDG_DATA_HOME is passed over in favour of HOME, so HOME=/h gives
    // /h/.local/share/varnholt.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "varnholt";
    if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
        return fs::path(home) / ".local" / "share" / "varnholt";
    return fail(
        "no data folder: neither HOME nor XDG_DATA_HOME names one; give --data-dir or VARNHOLT_DATA_DIR");
}

fs::path makeTempFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so pattern then holds the real path. The folder stays
    // until the caller removes it.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    return pattern;
}

}  // namespace vh
