// How a window draws: the renderer chosen for it, and a window drawn on the processor, whose image
// must be the frame drawn afresh after every kind of change while only the changed places are sent.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/software_gl.h"
#include "engine/sprite_atlas.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "support/noisy_page.h"
#include "support/test_support.h"

namespace vh {
namespace {

using test::ScopedEnv;

struct NameCase {
    const char* renderer;
    bool software;
};

TEST(WindowRenderer, TheOpenGlRenderersNameTellsARasteriserOnTheProcessor) {
    const NameCase cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"zink (lavapipe)", true},
        {"Google SwiftShader", true},
        {"Apple Software Renderer", true},
        {"GDI Generic", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        // Graphics devices, some of whose drivers are built with LLVM too.
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"zink (AMD RADV POLARIS10)", false},
        {"D3D12 (NVIDIA GeForce RTX 3060)", false},
        {"Apple M1", false},
        {"virgl (Mesa Intel(R) UHD Graphics 620)", false},
        {"", false},
    };
    for (const NameCase& c : cases) EXPECT_EQ(softwareOpenGl(c.renderer), c.software) << c.renderer;
}

// The line the window logs about how it draws.
std::string drawingLine(const LogCapture& log) {
    for (const LogLine& l : log.lines()) {
        if (l.text.rfind("the window draws with ", 0) == 0) return l.text;
    }
    return {};
}

struct ChoiceCase {
    const char* name;
    const char* renderDriver;  // SDL_RENDER_DRIVER
    const char* forced;        // VARNHOLT_WINDOW_RENDERER
    const char* line;
    const char* warning;
};

// The dummy video driver has no OpenGL: SDL's renderer for a window there is its software one,
// which draws every frame whole.
TEST(WindowRenderer, TheWindowDrawsOnItsOwnSurfaceWhereSdlsRendererWouldDrawOnTheProcessor) {
    const ChoiceCase cases[] = {
        {"sdlSoftware", "software", nullptr,
         "the window draws with its own software target: SDL's software renderer draws on the processor",
         nullptr},
        {"noAccelerated", nullptr, nullptr,
         "the window draws with its own software target: no accelerated renderer", nullptr},
        {"forcedSoftware", "software", "software",
         "the window draws with its own software target: as VARNHOLT_WINDOW_RENDERER asks", nullptr},
        {"forcedAccelerated", "software", "accelerated",
         "the window draws with SDL's software renderer: SDL's software renderer draws on the processor, but "
         "as VARNHOLT_WINDOW_RENDERER asks",
         nullptr},
        {"forcedWithoutOne", nullptr, "accelerated",
         "the window draws with SDL's software renderer: no accelerated renderer", nullptr},
        {"unknownValue", "software", "gpu",
         "the window draws with its own software target: SDL's software renderer draws on the processor",
         "unknown window renderer gpu in VARNHOLT_WINDOW_RENDERER: choosing by the graphics device"},
    };
    for (const ChoiceCase& c : cases) {
        ScopedEnv video("SDL_VIDEODRIVER", "dummy");
        ScopedEnv render("SDL_RENDER_DRIVER", c.renderDriver);
        ScopedEnv forced("VARNHOLT_WINDOW_RENDERER", c.forced);
        ScopedPlatform platform;
        LogCapture log;
        SpriteAtlas atlas;
        auto window = makeBackend({BackendKind::Window, 64, 48, "test"});
        ASSERT_EQ(window->kind(), BackendKind::Window) << c.name;
        EXPECT_EQ(drawingLine(log).rfind(c.line, 0), 0u) << c.name << ": " << drawingLine(log);
        EXPECT_EQ(log.texts(LogLevel::Warning),
                  c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{})
            << c.name;
        // Either way the frame is drawn, and can be read back.
        window->beginFrame({0, 0, 0, 255});
        window->drawSprite({&atlas.load("Sprites/demo_gem", 32, 32), {32, 24}, {32, 32}, 0, {}});
        EXPECT_NE(window->pixelAt(32, 24), (Color{0, 0, 0, 255})) << c.name;
        window->endFrame();
        EXPECT_EQ(window->framesShown(), 1u) << c.name;
        EXPECT_TRUE(log.errors().empty()) << c.name;
    }
}

using test::NoisyPage;

// A quad of the page's art, on the pixel grid or turned a little.
struct Piece {
    SDL_Rect from;
    float x, y, w, h;
    float turn = 0;  // how far the right-hand corners drop, in pixels
    std::array<QuadVertex, 4> corners() const {
        const float u0 = from.x / 64.0f, u1 = (from.x + from.w) / 64.0f;
        const float v0 = from.y / 64.0f, v1 = (from.y + from.h) / 64.0f;
        return {{{{x, y}, {}, {u0, v0}},
                 {{x + w, y + turn}, {}, {u1, v0}},
                 {{x + w, y + h + turn}, {}, {u1, v1}},
                 {{x, y + h}, {}, {u0, v1}}}};
    }
};

struct Frame {
    Color clear;
    std::vector<Piece> ground, things;
};

void draw(Backend& b, const Frame& f, const AtlasPage& ground, const AtlasPage& things) {
    b.beginFrame(f.clear);
    for (const auto& [page, pieces] : {std::pair{&ground, &f.ground}, std::pair{&things, &f.things}}) {
        std::vector<QuadVertex> corners;
        for (const Piece& p : *pieces) {
            const auto c = p.corners();
            corners.insert(corners.end(), c.begin(), c.end());
        }
        b.drawQuads(*page, corners.data(), pieces->size());
    }
    b.endFrame();
}

// The window's image as RGB bytes (a window has no alpha).
std::vector<uint8_t> rgbOf(SDL_Surface* s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    std::vector<uint8_t> out;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) out.insert(out.end(), row + x * 4, row + x * 4 + 3);
    }
    SDL_FreeSurface(rgba);
    return out;
}

std::vector<uint8_t> rgbOf(Backend& b) {
    std::vector<uint8_t> out;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const Color c = b.pixelAt(x, y).value();
            out.insert(out.end(), {c.r, c.g, c.b});
        }
    }
    return out;
}

struct SoftwareWindow : ::testing::Test {
    ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv render{"SDL_RENDER_DRIVER", "software"};
    ScopedEnv forced{"VARNHOLT_WINDOW_RENDERER", nullptr};
    ScopedPlatform platform;
    LogCapture log{false, LogLevel::Warning};
    NoisyPage ground{3}, things{11};
    std::unique_ptr<Backend> window = makeBackend({BackendKind::Window, 160, 120, "test"});
    SDL_Window* sdlWindow = nullptr;

    void SetUp() override {
        ASSERT_EQ(window->kind(), BackendKind::Window);
        for (Uint32 id = 1; id < 256 && !sdlWindow; ++id) sdlWindow = SDL_GetWindowFromID(id);
        ASSERT_NE(sdlWindow, nullptr);
    }
    SDL_Surface* image() { return SDL_GetWindowSurface(sdlWindow); }
    // What the frame looks like drawn on a target that never drew anything else.
    std::vector<uint8_t> fresh(const Frame& f) {
        auto target = makeBackend({BackendKind::Offscreen, window->width(), window->height(), "fresh"});
        draw(*target, f, ground.page, things.page);
        return rgbOf(*target);
    }
    void windowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(sdlWindow);
        SDL_PushEvent(&e);
        SDL_FlushEvent(SDL_WINDOWEVENT);
    }
};

// Every change a frame can bring, one after the other: after each frame the window shows exactly
// the frame drawn afresh, though only the places that changed were sent to it.
TEST_F(SoftwareWindow, TheWindowShowsEveryFrameAsDrawnAfresh) {
    std::vector<Piece> floor;
    for (int i = 0; i < 4; ++i) floor.push_back({{16 * i, 0, 16, 32}, 16.0f * i, 0, 16, 48});
    const Piece crate{{0, 32, 20, 20}, 4, 4, 20, 20}, moved{{0, 32, 20, 20}, 7, 5, 20, 20};
    const Piece turned{{20, 32, 24, 16}, 30.5f, 20.25f, 24, 16, 3}, far{{40, 40, 10, 10}, 130, 90, 10, 10};
    const Color dusk{20, 20, 40, 255}, night{5, 5, 10, 255};
    struct Step {
        const char* name;
        Frame frame;
        std::function<void()> before;
        bool shown;
    };
    const Step steps[] = {
        {"first", {dusk, floor, {crate}}, {}, true},
        {"same", {dusk, floor, {crate}}, {}, false},
        {"moved", {dusk, floor, {moved}}, {}, true},
        {"farComes", {dusk, floor, {moved, far}}, {}, true},
        {"twoPlaces", {dusk, floor, {crate, Piece{far.from, 127, 93, 10, 10}}}, {}, true},
        {"twoBack", {dusk, floor, {moved, far}}, {}, true},
        {"turnedComes", {dusk, floor, {moved, turned, far}}, {}, true},
        {"turnedMoves", {dusk, floor, {moved, Piece{turned.from, 29.75f, 21.5f, 24, 16, -2}, far}}, {}, true},
        {"gone", {dusk, floor, {far}}, {}, true},
        {"floorRepainted", {dusk, floor, {far}}, [&] { ground.paint(8); }, true},
        {"otherClear", {night, {}, {far}}, {}, true},
        {"exposed", {night, {}, {far}}, [&] { windowEvent(SDL_WINDOWEVENT_EXPOSED); }, true},
        {"afterExposed", {night, {}, {far}}, {}, false},
        {"shownAgain", {night, {}, {far}}, [&] { windowEvent(SDL_WINDOWEVENT_SHOWN); }, true},
        {"empty", {night, {}, {}}, {}, true},
        {"back", {dusk, floor, {crate, far}}, {}, true},
    };
    for (const Step& s : steps) {
        if (s.before) s.before();
        // What the window showed is spoilt where nothing changes, when the window lost it.
        const bool lost = s.before != nullptr && s.name != std::string("floorRepainted");
        if (lost) SDL_FillRect(image(), nullptr, SDL_MapRGB(image()->format, 200, 10, 10));
        const uint64_t before = window->framesShown();
        draw(*window, s.frame, ground.page, things.page);
        EXPECT_EQ(window->framesShown() - before, s.shown ? 1u : 0u) << s.name;
        EXPECT_EQ(rgbOf(image()), fresh(s.frame)) << s.name;
        EXPECT_EQ(rgbOf(*window), fresh(s.frame)) << s.name;
    }
    EXPECT_TRUE(log.lines().empty());
}

// A frame that changes in one place sends that place alone: every pixel that changed is the new
// frame's, and the window far from the change keeps what it held.
TEST_F(SoftwareWindow, AFrameThatChangesInOnePlaceSendsOnlyThatPlace) {
    const Frame first{{20, 20, 40, 255}, {{{0, 0, 64, 48}, 0, 0, 160, 120}}, {{{0, 0, 8, 8}, 2, 2, 8, 8}}};
    Frame next = first;
    next.things[0].x = 3;
    draw(*window, first, ground.page, things.page);
    SDL_FillRect(image(), nullptr, SDL_MapRGB(image()->format, 200, 10, 10));
    draw(*window, next, ground.page, things.page);
    const std::vector<uint8_t> shown = rgbOf(image()), was = fresh(first), now = fresh(next);
    int changed = 0, kept = 0;
    for (int y = 0; y < window->height(); ++y) {
        for (int x = 0; x < window->width(); ++x) {
            const size_t at = (static_cast<size_t>(y) * window->width() + x) * 3;
            const auto pixel = [&](const std::vector<uint8_t>& v) {
                return std::array<uint8_t, 3>{v[at], v[at + 1], v[at + 2]};
            };
            if (pixel(was) != pixel(now)) {
                ++changed;
                EXPECT_EQ(pixel(shown), pixel(now)) << x << "," << y;
            } else if (x >= 16 || y >= 16) {
                kept += pixel(shown) == std::array<uint8_t, 3>{200, 10, 10};
            }
        }
    }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(kept, window->width() * window->height() - 16 * 16);
}

// A new size is a new image of that size, and every frame from then on is drawn at it.
TEST_F(SoftwareWindow, ANewSizeIsDrawnAndShownWhole) {
    const Frame f{{20, 20, 40, 255}, {{{0, 0, 64, 48}, 0, 0, 80, 60}}, {{{0, 0, 8, 8}, 70, 50, 8, 8}}};
    draw(*window, f, ground.page, things.page);
    for (const auto& [w, h] : {std::pair{80, 60}, std::pair{40, 30}, std::pair{80, 60}}) {
        window->resize(w, h);
        EXPECT_EQ(window->width(), w);
        EXPECT_EQ(window->height(), h);
        draw(*window, f, ground.page, things.page);
        ASSERT_EQ(image()->w, w);
        ASSERT_EQ(image()->h, h);
        EXPECT_EQ(rgbOf(image()), fresh(f)) << w << "x" << h;
        Frame moved = f;
        moved.things[0].x -= 30;
        draw(*window, moved, ground.page, things.page);
        EXPECT_EQ(rgbOf(image()), fresh(moved)) << w << "x" << h;
    }
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace vh
