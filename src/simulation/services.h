#pragma once
// What the level's systems share: the entity operations, the economy and the level layout.
#include "data/level_data.h"
#include "data/static_database.h"
#include "model/contexts.h"
#include "simulation/economic_service.h"
#include "simulation/entity_service.h"

namespace vh {

class Services {
  public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    void Init(Contexts& contexts, StaticDatabase* db, LevelData* level) {
        this->level = level;
        entity.Init(contexts, *this);
        economic.Init(contexts, db, *this);
    }
    void Deinit() {
        entity.Deinit();
        economic.Deinit();
    }

    EntityService entity;
    EconomicService economic;
    LevelData* level = nullptr;
};

}  // namespace vh
