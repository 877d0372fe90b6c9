#pragma once
// The level's economy: production rates recomputed on request, store boosts, and the ascension
// multiplier of production.
#include <memory>
#include <optional>
#include <vector>

#include "data/static_database.h"
#include "model/contexts.h"
#include "values/eng_notation.h"

namespace vh {

class DesignData;
class Services;

// What an absence produced, as the offline catch-up measured it: the welcome-back dialog shows it
// and the income multipliers multiply it (each applied multiplier raises it, so a second one
// multiplies the first one's result). Held for the running level only: every return measures anew.
struct AbsenceIncome {
    EngNotation credits = EngNotation::zero;
    EngNotation science = EngNotation::zero;
    double seconds = 0;  // simulated
};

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

    // The absence being shown to the player, if any: set by the catch-up, ended by the welcome-back
    // dialog's continue.
    std::optional<AbsenceIncome> absence;

  private:
    // A store row that moves a modifier, and which one. Read in every step, so the rows' types are
    // told apart once per published design data rather than compared as text each time.
    enum class StoreKind { Driver, Transport, Boost, Research, Premium };
    struct StoreRow {
        const GStore* row;
        StoreKind kind;
    };
    const std::vector<StoreRow>& storeRows();

    Contexts* contexts_ = nullptr;
    StaticDatabase* staticDatabase_ = nullptr;
    Services* services_ = nullptr;
    std::vector<GameEntity*> buffer_;
    std::vector<GameEntity*> protos_;
    std::vector<StoreRow> storeRows_;
    // The design data the rows were read from; while it lives its address is not reused.
    std::weak_ptr<DesignData> storeRowsOf_;
    const DesignData* storeRowsData_ = nullptr;
};

}  // namespace vh
