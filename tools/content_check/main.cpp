// content_check [--assets <folder>]: checks the packed content (by default the build's assets
// folder), prints every problem on a line of its own and exits with 1 when it found any.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "content_check.h"
#include "platform/log.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    std::filesystem::path assets = vh::defaultAssetsDir();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc) {
            assets = argv[++i];
        } else {
            std::cerr << "usage: content_check [--assets <folder>]\n";
            return 2;
        }
    }
    if (!std::filesystem::is_directory(assets)) {
        std::cerr << "content_check: no folder " << assets.string() << "\n";
        return 2;
    }
    // In-memory settings: the check reads packed content only and never writes a settings file.
    vh::ScopedPlatform scoped(vh::Platform::makeForTests(assets));
    std::vector<std::string> problems;
    {
        // The loaders log what they reject; each rejection comes back as a problem line instead.
        vh::LogCapture quiet;
        problems = vh::checkContent();
    }
    for (const std::string& p : problems) std::cout << p << "\n";
    std::cerr << "content_check: " << problems.size() << " problem(s) in " << assets.string() << "\n";
    return problems.empty() ? 0 : 1;
}
