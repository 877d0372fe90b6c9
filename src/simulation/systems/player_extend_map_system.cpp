#include "simulation/systems/player_extend_map_system.h"

namespace vh {

PlayerExtendMapSystem::PlayerExtendMapSystem(Contexts& contexts)
    : PlayerInputSystem(contexts, InputMatcher::InputExtendMap()) {}

namespace {

const GStation* stationAt(GameContext& game, Point pos) {
    const auto& at = GetEntitiesWithPosition(game, pos);
    return at.empty() ? nullptr : at[0]->position().station;
}

}  // namespace

void PlayerExtendMapSystem::Execute(std::vector<InputEntity*>& entities) {
    GameContext& game = gameContext();
    int plates = game.hasPlates() ? game.plates().value : 0;
    for (InputEntity* command : entities) {
        const auto& positions = command->inputExtendMap().positions;
        if (positions == nullptr) continue;
        for (const Point position : *positions) {
            if (plates <= 0) break;
            // The new cell joins the station of the first neighbour that has one.
            const GStation* station = nullptr;
            for (const Point& d : Point::directions8) {
                station = stationAt(game, position + d);
                if (station != nullptr) break;
            }
            GameEntity& cell = game.CreateEntity();
            cell.AddPosition(position, station);
            cell.AddCell(true);
            --plates;
        }
    }
    // One change of the plate count for the whole step.
    if (game.hasPlates()) game.ReplacePlates(plates);
}

}  // namespace vh
