#pragma once
// The level's economy: production rates recomputed on request, store boosts, and the ascension
// multiplier of production.
#include <vector>

#include "data/static_database.h"
#include "model/contexts.h"
#include "values/eng_notation.h"

namespace vh {

class Services;

class EconomicService {
  public:
    EconomicService() = default;
    ~EconomicService();
    EconomicService(const EconomicService&) = delete;
    EconomicService& operator=(const EconomicService&) = delete;

    static EconomicService* instance;

    // Claims `instance` (a full reload's reset forgets it). The other services of the level are
    // reached through `services`.
    void Init(Contexts& contexts, StaticDatabase* staticDatabase, Services& services);
    void Deinit();

    // The rates are recomputed in this step when asked before the statistics system runs, else
    // in the next one.
    void setNeedSyncStats();
    void SyncStatsNow();
    void updateStoreModifiers();

    static EngNotation AscensionModifiedProduction(int ascensionValue, const EngNotation& production);

  private:
    Contexts* contexts_ = nullptr;
    StaticDatabase* staticDatabase_ = nullptr;
    Services* services_ = nullptr;
    std::vector<GameEntity*> buffer_;
    std::vector<GameEntity*> protos_;
};

}  // namespace vh
