#include "screens/map_state.h"

#include "screens/map_window.h"
#include "screens/states.h"

namespace vh {

namespace {
MapState* live = nullptr;
}  // namespace

MapState::MapState() : session_(std::make_unique<LevelSession>(clock_)) {
    live = this;
}

MapState::~MapState() {
    if (live == this) live = nullptr;
}

MapState* MapState::instance() {
    return live;
}

void MapState::OnEntered() {
    GameState<MapUI>::OnEntered();
}

void MapState::xExit() {
    GameState<MapUI>::xExit();
}

void MapState::xTick() {}
void MapState::xresume() {}

CatchUpReport MapState::resumeGame(bool, bool) {
    return {};
}

void MapState::OnApplicationPaused(bool) {}
void MapState::Click(Point) {}
void MapState::OnTrainClick(Point) {}
void MapState::OnEntityClick(GameEntity*, Point) {}
void MapState::OnTutorial(OtherEntity&, const std::shared_ptr<std::vector<std::string>>&,
                          const std::optional<std::string>&) {}

}  // namespace vh
