#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace vh {

bool FileOps::exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::optional<std::string> FileOps::readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(ss).str();
}

bool FileOps::writeWhole(const fs::path& path, std::string_view data) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return synced && closed;
}

bool FileOps::replace(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    // Make the rename itself durable.
    const fs::path dir = to.has_parent_path() ? to.parent_path() : fs::path(".");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    return fs::remove(path, ec) && !ec;
}

bool FileOps::createDirectories(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return !ec && fs::is_directory(path, ec);
}

std::optional<std::vector<fs::path>> FileOps::list(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; it != end && !ec; it.increment(ec))
        out.push_back(it->path());
    if (ec) return std::nullopt;
    return out;
}

FileOps& realFileOps() {
    static FileOps ops;
    return ops;
}

bool writeFileSafely(FileOps& ops, const fs::path& target, std::string_view data, std::string_view tempSuffix,
                     std::string* failure) {
    fs::path tmp = target;
    tmp += std::string(tempSuffix);
    bool tmpMade = false;
    const auto steps = [&]() -> std::string {
        if (target.has_parent_path() && !ops.createDirectories(target.parent_path()))
            return "cannot create folder " + target.parent_path().string();
        tmpMade = true;
        if (!ops.writeWhole(tmp, data)) return "cannot write " + tmp.string();
        if (!ops.replace(tmp, target)) return "cannot replace " + target.string();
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
    if (failure != nullptr) {
        *failure = why;
    } else {
        Log::error(why);
    }
    return false;
}

fs::path resolveDataDir(const std::optional<fs::path>& override) {
    if (override && !override->empty()) return *override;
    if (const char* env = std::getenv("VARNHOLT_DATA_DIR"); env && *env) return fs::path(env);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "varnholt";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "varnholt";
    return fs::path(".varnholt");
}

}  // namespace vh
