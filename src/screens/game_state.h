#pragma once
// The pieces of a screen: its state on the stack (GameState<T>), the behaviour in the scene that
// registers the state and shows or hides the window (StateUI and its two kinds), and the window.
// A state holds its UI only between entry and exit; every pause, resume and exit tolerates a UI
// that is missing from the scene.
#include <functional>
#include <string>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "model/contexts.h"
#include "screens/fsm.h"
#include "ui/canvas.h"

namespace vh {

class MapLogic;
class States;
namespace presentation {
class MapView;
}  // namespace presentation
using MapView = presentation::MapView;

// GameState<> is the common base of every screen state (States::Current answers in it);
// GameState<T> is a screen with the UI behaviour T.
template <typename T = void>
class GameState;

template <>
class GameState<void> : public FSMState {
  public:
    void popThisState();
};

namespace screens_detail {
// The scene the screens live in; null when no engine is installed.
Scene* scene();
// "Invalid UI. Current level : <scene>, gui : <type>".
void warnMissingUI(const std::type_info& ui);
MapLogic* mapLogic();
// The contexts of the running level (the shared instance while no level runs): where commands
// go, what the widgets read and where listener carriers live.
Contexts& levelContexts();
bool hasLevelContexts();
void tickMapLogic();
MapView* mapView();
// The first component of type T in the scene, inactive objects included.
template <typename T>
T* findInScene() {
    Scene* s = scene();
    if (!s) return nullptr;
    for (GameObject* root : s->roots()) {
        if (root->destroying()) continue;
        if (T* t = root->getComponentInChildren<T>(true)) return t;
    }
    return nullptr;
}
}  // namespace screens_detail

class StateUI : public Component {
  public:
    virtual void Show() { _isActive = true; }
    virtual void Hide() { _isActive = false; }
    virtual void Pause() { _isActive = false; }
    virtual void Resume() { _isActive = true; }
    bool isActive() const { return _isActive; }

    template <typename S>
    S* GetState() const;

  protected:
    bool _isActive = false;
};

// Carriers of a screen's any-listeners: an empty entity per context of the running level, made on
// first use and destroyed with the screen's exit (the listeners on it go with it).
class ListenerCarriers {
  public:
    ~ListenerCarriers() { destroy(); }
    GameEntity& game();
    OtherEntity& other();
    EconomicEntity& economic();
    // Economic, then game, then other.
    void destroy();

  private:
    GameEntity* game_ = nullptr;
    OtherEntity* other_ = nullptr;
    EconomicEntity* economic_ = nullptr;
};

template <typename T>
class GameState : public GameState<void> {
  public:
    T* ui = nullptr;
    std::function<void()> postEnterActionOnce;
    bool initialized = false;

    void postEnter() override {
        if (postEnterActionOnce) {
            auto action = std::move(postEnterActionOnce);
            postEnterActionOnce = nullptr;
            action();
        }
    }
    void xEnter() override { OnEntered(); }
    void xExit() override {
        if (T* u = liveUI()) u->Hide();
        ui = nullptr;
        uiHandle_ = {};
    }
    void xExit0() override { carriers_.destroy(); }
    void Pause() override {
        if (T* u = liveUI()) u->Pause();
    }
    void Resume() override {
        xresume();
        if (T* u = liveUI()) u->Resume();
    }
    void Tick() override {
        xTick();
        screens_detail::tickMapLogic();
    }

    virtual void OnEntered() {
        ui = screens_detail::findInScene<T>();
        uiHandle_ = ui;
        if (!ui) {
            screens_detail::warnMissingUI(typeid(T));
        } else {
            ui->Show();
        }
        xOnEntered();
    }
    virtual void xOnEntered() {}

    MapLogic* Logic() const { return screens_detail::mapLogic(); }
    MapView* mapView() const { return screens_detail::mapView(); }
    GameEntity& gameEntityListener() { return carriers_.game(); }
    OtherEntity& otherEntityListener() { return carriers_.other(); }
    EconomicEntity& economicEntityListener() { return carriers_.economic(); }

    void initialize(const std::function<void()>& action) {
        if (initialized) return;
        initialized = true;
        action();
    }

  protected:
    // The UI while it still exists (a full reload may have taken it while the state was entered).
    T* liveUI() {
        if (ui && !uiHandle_) ui = nullptr;
        return ui;
    }

  private:
    Handle<T> uiHandle_;
    ListenerCarriers carriers_;
};

template <typename T>
class MapDerivedState : public GameState<T> {};

// A UI whose window is an object of the scene, shown and hidden with the screen. The window is a
// canvas of its own in the "windows" layer; its order is the screen's place in the stack, so a
// window pushed later draws and takes pointers above the ones under it.
template <typename W>
class IStateGUIWithWindow : public StateUI {
  public:
    static constexpr const char* kLayer = "windows";

    Handle<W> window;

    void Show() override {
        StateUI::Show();
        if (W* w = liveWindow()) {
            if (auto* c = w->gameObject().template getComponent<Canvas>()) c->setSortingOrder(stackPlace());
            w->gameObject().setActive(true);
        }
    }
    void Hide() override {
        StateUI::Hide();
        if (W* w = liveWindow()) w->gameObject().setActive(false);
    }

  protected:
    // Run by the concrete UI once its window is built: hidden, a canvas of its own.
    virtual void onWindowCreated() {
        W* w = liveWindow();
        if (!w) return;
        GameObject& o = w->gameObject();
        o.setActive(false);
        Canvas* c = o.template getComponent<Canvas>();
        if (!c) {
            c = o.template addComponent<Canvas>(screensCamera());
            rectOf(o).stretch();
        }
        c->setSortingLayer(kLayer);
    }
    W* liveWindow() const { return window.get(); }

  private:
    static int stackPlace();
    static const Camera& screensCamera();
};

// A UI whose window is made from a factory when shown and destroyed when hidden.
template <typename W>
class ProxyGUI : public StateUI {
  public:
    GameObject* content = nullptr;
    std::function<W*(GameObject* parent)> windowTemplate;
    Handle<W> window;

    void Show() override {
        StateUI::Show();
        if (windowTemplate) window = windowTemplate(content);
    }
    void Hide() override {
        StateUI::Hide();
        if (W* w = window.get()) w->gameObject().scene().destroy(&w->gameObject());
        window = {};
    }
};

namespace screens_detail {
int stackDepth();
const Camera& uiCamera();
}  // namespace screens_detail

template <typename W>
int IStateGUIWithWindow<W>::stackPlace() {
    return screens_detail::stackDepth();
}
template <typename W>
const Camera& IStateGUIWithWindow<W>::screensCamera() {
    return screens_detail::uiCamera();
}

}  // namespace vh
