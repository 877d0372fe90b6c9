/*
 * Checks resource names and reads the files they stand for under the root folder; readText and
 * exists both go through isValidName first, so a rejected name never becomes a path.
 */
#include "platform/resources.h"

#include "platform/files.h"
#include "platform/log.h"

namespace vh {

bool Resources::isValidName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    size_t segmentStart = 0;
    // Runs one step past the end so that the last segment is checked like the others:
    // "Maps/level1" is cut at 4 into "Maps" and at 11 into "level1", while "Maps/" fails on an
    // empty last segment.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string_view seg = name.substr(segmentStart, i - segmentStart);
            if (seg.empty() || seg == "." || seg == ".." || seg.front() == '.') return false;
            segmentStart = i + 1;
            continue;
        }
        const char c = name[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> Resources::readText(std::string_view name) const {
    if (!isValidName(name)) {
        Log::error("bad resource name " + std::string(name));
        return std::nullopt;
    }
    auto text = realFileOps().readWhole(root_ / std::string(name));
    if (!text) Log::warning("resource not found " + std::string(name));
    return text;
}

bool Resources::exists(std::string_view name) const {
    return isValidName(name) && realFileOps().exists(root_ / std::string(name));
}

}  // namespace vh
