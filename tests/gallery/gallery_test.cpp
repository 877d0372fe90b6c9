// The gallery: every screen of the catalogue drawn offscreen at one size in one language, written to
// <build>/gallery/<lang>/<width>x<height>/<screen>.png for review. The size and the language come
// from the command line (--size=1080x1920 --lang=ru; --only=name,name draws just those entries while
// a screen is being mended); each screen opens on a fresh harness, so one that fails to open does not
// spoil the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/localization.h"
#include "support/screen_catalogue.h"

namespace vh {
namespace {

int gWidth = 1080;
int gHeight = 1920;
std::string gLang = "en";
std::string gOnly;

bool wanted(const std::string& name) {
    if (gOnly.empty()) return true;
    return ("," + gOnly + ",").find("," + name + ",") != std::string::npos;
}

TEST(Gallery, EveryScreen) {
    const std::string size = std::to_string(gWidth) + "x" + std::to_string(gHeight);
    const std::filesystem::path dir = std::filesystem::path(VARNHOLT_GALLERY_DIR) / gLang / size;
    std::filesystem::create_directories(dir);
    for (const test::ScreenEntry& entry : test::screenCatalogue()) {
        if (!wanted(entry.name)) continue;
        SCOPED_TRACE(entry.name + " " + size + " " + gLang);
        test::ScreenHarness h(BackendKind::Offscreen, gWidth, gHeight);
        h.drawFrames = false;
        test::useLanguage(gLang);
        if (!entry.open(h)) {
            ADD_FAILURE() << "did not open";
            continue;
        }
        // The layout checks walk the widgets under the entry's root.
        if (!entry.root.empty()) {
            EXPECT_NE(test::screenRoot(h, entry), nullptr) << "no root " << entry.root;
        }
        h.engine.runFrame(0);
        const std::optional<std::vector<uint8_t>> png = h.engine.backend().screenshotPng();
        ASSERT_TRUE(png.has_value());
        std::ofstream out(dir / (entry.name + ".png"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        EXPECT_TRUE(out.good());
    }
    Localization::setLanguage("en");
}

}  // namespace
}  // namespace vh

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--size=", 0) == 0) {
            if (std::sscanf(arg.c_str() + 7, "%dx%d", &vh::gWidth, &vh::gHeight) != 2) {
                std::fprintf(stderr, "bad size: %s\n", arg.c_str());
                return 2;
            }
        } else if (arg.rfind("--lang=", 0) == 0) {
            vh::gLang = arg.substr(7);
        } else if (arg.rfind("--only=", 0) == 0) {
            vh::gOnly = arg.substr(7);
        }
    }
    return RUN_ALL_TESTS();
}
