/*
 * Runs the start-up sequence up to the load of the main scene. buildSplashScene puts up the
 * canvas, the clip player and the controller and links them; the controller's onCreate hides what
 * must not show yet, and onStart sets up the application before it starts coroLoad. That routine
 * waits first for the clip, then for the consent step. The clip's end event, a skip and a missing
 * player all end in playbackAlreadyCompleted, the flag that lets the sequence go on.
 */
#include "app/splash.h"

#include <utility>

#include "app/game_app.h"
#include "app/startup_hooks.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "presentation/art_names.h"
#include "presentation/sound_manager.h"
#include "screens/overlays.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/rect.h"

namespace vh {

// --- the clip player

void StillClipPlayer::SetDirectAudioMute(int track, bool mute) {
    // Mute and enable write the same flag with opposite sense, so the later call wins. Other
    // tracks are ignored.
    if (track == 0) audioEnabled_ = !mute;
}

void StillClipPlayer::EnableAudioTrack(int track, bool enabled) {
    if (track == 0) audioEnabled_ = enabled;
}

void StillClipPlayer::Play() {
    if (!prepared_) Prepare();
    played_ = 0;
    playing_ = true;
}

// Time adds up only while playing. With length 0 the first update already fails the "less than"
// test, so the end comes in that frame. A loop starts again from 0, drops the overshoot and sends
// no end event.
void StillClipPlayer::onUpdate(float /*dt*/) {
    if (!playing_) return;
    played_ += time().unscaledDeltaTime();
    if (played_ < length) return;
    if (isLooping) {
        played_ = 0;
        return;
    }
    // Cleared before the event, so a handler sees the player stopped and may call Play again
    // without having it undone here.
    playing_ = false;
    if (loopPointReached) loopPointReached();
}

// --- the controller

void Splash::onCreate() {
    instance_ = this;
    if (const auto& start = startupHooks().startLogCapture) start();
    if (GameObject* consent = GdprWindow.get()) consent->setActive(false);
    if (StillClipPlayer* player = VideoPlayer.get()) player->gameObject().setActive(false);
    if (UiText* version = TextVersion.get()) {
        std::string text;
        if (const auto& hook = startupHooks().versionText) text = hook();
        version->setText(text.empty() ? platform().app().version : text);
    }
    // The fade starts in this scene and loads the next one from its callback, so its object has to
    // outlive the splash scene.
    SceneTransition::prepare();
    if (SceneFade* fade = SceneTransition::instance()) {
        if (GameObject* o = fade->object()) o->keepAcrossSceneLoads();
    }
}

void Splash::onStart() {
    GameApp::initFromSplash();
    SdkStandIns::instance().hidePublisherDiagnostics();
    startRoutine(coroLoad());
}

void Splash::onDestroy() {
    // Only the registered controller clears the handle; one that has replaced it stays registered.
    if (instance_.get() == this) instance_ = {};
}

Routine Splash::coroLoad() {
    SettingsStore& settings = platform().settings();
    if (settings.GetInt(VIDEO_WATCHED3, 0) == 0) {
        if (StillClipPlayer* player = VideoPlayer.get()) {
            player->gameObject().setActive(true);
            // The mere presence of either key silences the clip; the stored value is not read.
            const bool audio = !settings.HasKey(presentation::SoundManager2::SOUND_MUTE) &&
                               !settings.HasKey(presentation::SoundManager2::MUSIC_MUTE);
            player->EnableAudioTrack(0, audio);
            // A looping clip never sends its end event, and the wait below would then last until a
            // skip.
            player->isLooping = false;
            player->loopPointReached = [this] { onPlaybackCompleted(); };
            player->Prepare();
            player->Play();
            co_await coroPlayerWait();
        }
        // Stored only after the wait, so a start broken off during the clip plays it again next
        // time. It is also stored when the scene has no player.
        settings.SetInt(VIDEO_WATCHED3, 1);
        if (StillClipPlayer* player = VideoPlayer.get()) player->gameObject().setActive(false);
    }
    if (GameApp* app = GameApp::instance()) app->loadRemoteData();
    co_await waitSeconds(quickStart ? 0 : kBeforeConsent);
    co_await coroGdprShow();
    Log::info("load main scene");
    // The callback takes a copy of the engine pointer rather than this, so it does not depend on
    // the controller still being there when the fade calls it.
    Engine* engine = engine_;
    SceneTransition::fadeIn([engine] { engine->loadScene(kMainScene); });
}

Routine Splash::coroPlayerWait() {
    co_await waitSeconds(quickStart ? 0 : kPlayerFirstWait);
    // The skip time counts from here, after the first wait: 1.5 s + 1.0 s makes 2.5 s from the
    // start of the wait. The clip itself runs on during both.
    const double noted = time().time();
    while (true) {
        // The one way out of the loop. A clip that ended during the first wait leaves here at
        // once; an end found further down leaves one frame later.
        if (playbackAlreadyCompleted) {
            Log::info("coroPlayerWait end");
            co_return;
        }
        const StillClipPlayer* player = VideoPlayer.get();
        // Covers the ends that send no event: a player that is gone, or one halted by Stop.
        // Without it the start would hang here.
        const bool ended = player == nullptr || !player->isPlaying();
        const bool skipped =
            time().time() - noted > (quickStart ? 0 : kSkipAfter) && skipInput_ && skipInput_();
        // A skip only sets the flag and leaves the player running; coroLoad then hides its object.
        if (ended || skipped) onPlaybackCompleted();
        co_await nextFrame();
    }
}

Routine Splash::coroGdprShow() {
    if (const auto& step = startupHooks().consentStep) co_await step(*this);
}

void Splash::onPlaybackCompleted() {
    Log::infoF("OnPlaybackCompleted playbackAlreadyCompleted={0}", playbackAlreadyCompleted);
    playbackAlreadyCompleted = true;
}

// --- the scene

namespace {

constexpr Color kBackdrop{42, 36, 56, 255};
constexpr Color kVersionInk{214, 218, 226, 255};
constexpr Color kTitleGold{242, 179, 61, 255};

GameObject* stretchedChild(Scene& scene, const char* name, GameObject* parent) {
    GameObject* o = scene.create(name, parent);
    rectOf(*o).stretch();
    return o;
}

}  // namespace

void buildSplashScene(Engine& engine, std::function<bool()> skipInput, std::optional<double> clipSeconds) {
    Scene& scene = engine.scene();
    scene.beginBuild();
    GameObject* root = scene.create("SplashCanvas");
    auto* canvas = root->addComponent<Canvas>(engine.uiCamera());
    canvas->setSortingLayer("hud");
    rectOf(*root).stretch();

    auto* backdrop = stretchedChild(scene, "Backdrop", root)->addComponent<Image>(engine.sprites());
    backdrop->setColor(kBackdrop);
    backdrop->setRaycastTarget(false);

    GameObject* logo = scene.create("Logo", root);
    rectOf(*logo).place({0.5f, 0.58f}, {720, 720});
    logo->addComponent<Image>(engine.sprites(), art::sprite("Sprites/ui/splash_logo"), 720, 720)
        ->setRaycastTarget(false);

    GameObject* titleObject = scene.create("Title", root);
    rectOf(*titleObject).place({0.5f, 0.3f}, {1000, 160});
    auto* title = titleObject->addComponent<UiText>(engine.text(), "VARNHOLT");
    title->setFontSize(120);
    title->setAlignment(TextAlign::Center, VerticalAlign::Middle);
    title->setColor(kTitleGold);
    title->setRaycastTarget(false);

    GameObject* versionObject = scene.create("TextVersion", root);
    rectOf(*versionObject).place({0.5f, 0.06f}, {900, 80});
    auto* version = versionObject->addComponent<UiText>(engine.text());
    version->setFontSize(40);
    version->setAlignment(TextAlign::Center, VerticalAlign::Middle);
    version->setColor(kVersionInk);
    version->setRaycastTarget(false);

    GameObject* playerObject = stretchedChild(scene, "VideoPlayer", root);
    playerObject->addComponent<Image>(engine.sprites(), art::sprite("Sprites/ui/splash_clip"), 1080, 1920)
        ->setRaycastTarget(false);
    auto* player = playerObject->addComponent<StillClipPlayer>();
    // Nobody watches a clip without a window.
    player->length = clipSeconds.value_or(
        engine.backend().kind() == BackendKind::Window ? StillClipPlayer::kLengthSeconds : 0.0);

    GameObject* controller = scene.create("Splash", root);
    auto* splash = controller->addComponent<Splash>(engine, std::move(skipInput));
    // onCreate and coroLoad reach the text and the player through these handles, so they are
    // filled before the build ends. An empty handle is skipped there without an error.
    splash->TextVersion = version;
    splash->VideoPlayer = player;
    scene.endBuild();
}

}  // namespace vh
