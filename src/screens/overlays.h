#pragma once
// The game's global overlays over the toolkit's: the scene fade, the input-blocking overlay, the
// error dialog (which a failed save opens) and the dialog asking for an update of the app.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/tween.h"
#include "screens/base_window.h"
#include "ui/overlays.h"

namespace vh {

// The black fade between scenes. The fade is a scene object; until the shell keeps one across
// full reloads, prepare makes a new one whenever the old one went with its scene.
class SceneTransition {
  public:
    static void prepare();
    // Uncovers the screen: alpha 1 to 0 over 0.5 s, then hidden, then onDone.
    static void fadeOut(std::function<void()> onDone = nullptr);
    // Covers it: alpha 0 to 1 over 0.5 s, then onDone; the overlay stays up.
    static void fadeIn(std::function<void()> onDone = nullptr);
    static SceneFade* instance();
    static void reset() { instance_.reset(); }

  private:
    static inline std::unique_ptr<SceneFade> instance_;
};

class BlockingLoading : public Component {
  public:
    BlockingLoading(Engine& engine, Tweens& tweens) : engine_(&engine), tweens_(&tweens) {}
    static BlockingLoading* instance() { return instance_.get(); }

    void show();
    void hide();
    bool showing() const { return showing_; }
    OverlayFader* fader() const { return overlay_ ? overlay_->fader() : nullptr; }

  protected:
    void onCreate() override;

  private:
    static inline Handle<BlockingLoading> instance_;
    Engine* engine_;
    Tweens* tweens_;
    std::unique_ptr<BlockingOverlay> overlay_;
    bool showing_ = false;
};

class ErrorMessageWindow : public BaseWindow {
  public:
    Handle<UiText> descriptionText;
    Handle<ErrorDialog> errorDialog;

    void show(std::string_view title, std::string_view text);
    void hide();
    bool isShown() const;
    // Hides the window and saves the game at once.
    void OnCloseClick();
};

// Keeps the error dialog of the scene; a failed save opens it.
class ErrorMessageSimpleUI : public Component {
  public:
    explicit ErrorMessageSimpleUI(Engine& engine) : engine_(&engine) {}
    static ErrorMessageSimpleUI* instance() { return instance_.get(); }
    static void Show(std::string_view title, std::string_view text);

    ErrorMessageWindow* window() const { return window_.get(); }

  protected:
    void onCreate() override;
    void onDestroy() override;

  private:
    static inline Handle<ErrorMessageSimpleUI> instance_;
    Engine* engine_;
    Handle<ErrorMessageWindow> window_;
};

class UpdateGameWindow : public BaseWindow {
  public:
    Handle<SimpleButton2> ButtonUpdate;
    // The store page of the app, built from its identifier.
    static std::string storeAddress();
};

class UpdateGameSimpleUI : public Component {
  public:
    explicit UpdateGameSimpleUI(Engine& engine) : engine_(&engine) {}
    static UpdateGameSimpleUI* instance() { return instance_.get(); }
    // Shows the window when the dialog exists.
    static void Show();

    UpdateGameWindow* window() const { return window_.get(); }

  protected:
    void onCreate() override;

  private:
    static inline Handle<UpdateGameSimpleUI> instance_;
    Engine* engine_;
    Handle<UpdateGameWindow> window_;
};

}  // namespace vh
