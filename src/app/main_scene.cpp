#include "app/main_scene.h"

#include "app/startup_hooks.h"
#include "platform/log.h"
#include "platform/shell.h"
#include "screens/layout_helpers.h"
#include "screens/overlays.h"
#include "screens/states.h"
#include "simulation/save/save_store.h"

namespace vh {

namespace standin {

// Named as the map screen, which the stack starts from by name.
class MapState final : public GameState<> {
  public:
    void xEnter() override {
        if (SaveStore::Save() == nullptr) Log::error("map screen: no save to play");
        pauseListener_ = Shell::OnApplicationPaused().subscribe([](bool paused) {
            if (paused && SaveStore::getLastSave() != nullptr) SaveStore::SavePlayerProgress();
        });
        SceneTransition::fadeOut();
    }
    void xExit() override {
        Shell::OnApplicationPaused().unsubscribe(pauseListener_);
        pauseListener_ = 0;
    }
    ~MapState() override { Shell::OnApplicationPaused().unsubscribe(pauseListener_); }

  private:
    PauseEvent::Id pauseListener_ = 0;
};

}  // namespace standin

std::vector<std::function<void(Engine&)>>& mainSceneContent() {
    static std::vector<std::function<void(Engine&)>> content;
    return content;
}

void registerMapStateStandIn() {
    States& states = States::Instance();
    for (const auto& s : states.states()) {
        if (s->ToString() == "MapState") return;
    }
    states.AddState(std::make_unique<standin::MapState>());
}

void buildMainScene(Engine& engine) {
    SceneSetup::create(engine);
    // The update window, which a content server's minimum version opens.
    engine.scene().create("UpdateGameSimpleUI")->addComponent<UpdateGameSimpleUI>(engine);
    for (const auto& build : mainSceneContent()) build(engine);
    if (const auto& services = startupHooks().addMainSceneServices) services(engine);
    registerMapStateStandIn();
    engine.scene().create("StatesStarter")->addComponent<StatesStarter>();
}

}  // namespace vh
