#pragma once
// A headless engine with the game's tweens, a recording sound port and the presentation's
// templates, installed as the view services for the test's lifetime.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/tween.h"
#include "platform/platform.h"
#include "presentation/presentation_templates.h"
#include "presentation/sound_port.h"
#include "presentation/view_services.h"

namespace vh::presentation::test {

struct Views {
    explicit Views(BackendKind kind = BackendKind::Null, int width = 540, int height = 960)
        : engine(makeBackend({kind, width, height, "views"})) {
        tweens.install(engine);
        registerPresentationTemplates(engine);
    }
    Engine engine;
    Tweens tweens;
    RecordingSound sound;
    ScopedViewServices services{engine, tweens, sound};
    Scene& scene = engine.scene();

    void frame(double seconds = 0.02) { engine.runFrame(seconds); }
    void frames(int n, double seconds = 0.02) {
        for (int i = 0; i < n; ++i) frame(seconds);
    }
};

struct ViewFixture : ::testing::Test {
    ScopedPlatform platform;
    Views views;
    Scene& scene = views.scene;

    void frame(double seconds = 0.02) { views.frame(seconds); }
    void frames(int n, double seconds = 0.02) { views.frames(n, seconds); }
};

}  // namespace vh::presentation::test
