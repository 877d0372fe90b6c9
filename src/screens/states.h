#pragma once
// The game's screen stack: a singleton over FSM, made on first use and forgotten by the full
// reload. It owns the "Ticker" object through which the engine's fixed step reaches the current
// screen (and, through it, the simulation) and the frame update reaches its Update.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "screens/game_state.h"
#include "simulation/save/save_store.h"

namespace vh {

namespace presentation {
class MapView;
}  // namespace presentation

// Hands the engine's fixed step, frame update and disable to whoever set the actions.
class GameStatesTicker : public Component {
  public:
    explicit GameStatesTicker(Engine& engine) : engine_(&engine) {}

    std::function<void()> OnFixedUpdate;
    std::function<void()> OnUpdate;
    std::function<void()> OnDisabled;

  protected:
    void onCreate() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    Engine* engine_;
    Engine::HookId fixed_ = 0;
    Engine::HookId update_ = 0;
};

class States : public FSM {
  public:
    enum class Type { Initial = 0 };

    // The singleton; made (with its "Ticker") on first use. Needs the installed view services'
    // engine; without one there is no ticker.
    static States& Instance();
    static bool exists() { return _instance != nullptr; }
    // Forgets the singleton (what the full reload's reset action does).
    static void reset();

    using FSM::Push;

    static GameState<>* Current();
    template <typename T>
    static T* State() {
        return Instance().FSM::State<T>();
    }
    template <typename T>
    static void Push() {
        Instance().FSM::Push<T>();
    }
    static void Pop() { Instance().FSM::Pop(); }
    static void PopToMapState() { Instance().FlushToTop(); }
    static void Change(FSMState* to) { Instance().Switch(to); }
    template <typename T>
    static void Change() {
        if (T* s = State<T>()) Instance().Switch(s);
    }
    static void Flush() { Instance().FlushToTop(); }

    // Only the first call per instance does anything.
    void StartFrom(std::string_view name);
    void StartFrom(Type type);
    bool isStarted() const { return _isStarted; }

    Engine* engine() const { return engine_; }
    MapView* mapView = nullptr;

    // What the stack forwards for the screens: the save file's name and record, and the lookup.
    static std::string& SAVE_PATH() { return SaveStore::SAVE_PATH; }
    static std::shared_ptr<PlayerSave> Save() { return SaveStore::Save(); }
    static std::string Localize(std::string_view key);
    static std::string Localize(std::string_view key, std::string_view lang);

    ~States() override;

  private:
    explicit States(Engine* engine);

    static inline States* _instance = nullptr;
    Engine* engine_;
    bool _isStarted = false;
    Handle<GameStatesTicker> _ticker;
};

template <typename S>
S* StateUI::GetState() const {
    return States::State<S>();
}

// Starts the stack from the map screen once every screen UI of the scene has registered.
class StatesStarter : public Component {
  public:
    // The shell's start-up from the main scene, when it has installed one.
    static inline std::function<void()> initFromMain;

  protected:
    void onCreate() override;
    void onStart() override;
};

}  // namespace vh
