#pragma once
// Store purchases and station purchases: checks and takes the price, grants the item and tells the
// screens through a StorePurchasedEvent. Saved items come back through the same path as Restore
// commands while the level is built.
#include <array>
#include <string_view>

#include "simulation/systems/player_input_system.h"

namespace vh {

class Services;
class GStore;

// Flag letters of a store row.
struct StoreFlags {
    static constexpr std::string_view Permanent = "p";
    static constexpr std::string_view Collectible = "c";
    static constexpr std::string_view Map = "m";
    static constexpr std::string_view DisplayCount = "z";
    static constexpr std::string_view PCM = "pcm";
    static constexpr std::string_view PM = "pm";

    // True when flags has any one letter of set.
    static bool hasAny(std::string_view flags, std::string_view set);
    // Items with any of "p", "c", "m" last as a Store entity.
    static bool lasts(const GStore& item);
};

struct StoreItemTypes {
    static constexpr std::string_view Research = "research";
    static constexpr std::string_view RewindMoney = "rewind_money";
    static constexpr std::string_view RewindScience = "rewind_science";
    static constexpr std::string_view Tools = "tools";
    static constexpr std::string_view Pesticides = "pesticides";
    static constexpr std::string_view Boost = "boost";
    static constexpr std::string_view Gold = "gold";
    static constexpr std::string_view Transport = "transport";
    static constexpr std::string_view TrainSpeed = "train_speed";
    static constexpr std::string_view Chainsaw = "chainsaw";
    static constexpr std::string_view Plates = "plates";
    static constexpr std::string_view Premium = "premium";
    static constexpr std::string_view Income = "income";
    static constexpr std::string_view Driver = "driver";
    static constexpr std::string_view Upgrade = "upgrade";
};

struct StoreItemIDS {
    static constexpr std::string_view RemoveAllJunk = "remove_all_junk";
    static constexpr std::string_view AllStations = "all_stations";
    static constexpr std::string_view TrainSpeed = "train_speed";
    static constexpr std::string_view Pesticides = "pesticides";
    static constexpr std::string_view IncomeX = "income_x";
    static constexpr std::string_view IncomeAdX = "income_ad_x";
    static constexpr std::string_view DriverAd = "driver_ad";
    static constexpr std::string_view Tools3 = "tools_3";
    static constexpr std::string_view UpgradeAd = "upgrade_ad";
    static constexpr std::string_view Upgrade = "upgrade";

    // Every id above: the design data must have a row for each.
    static constexpr std::array<std::string_view, 10> all = {
        RemoveAllJunk, AllStations, TrainSpeed, Pesticides, IncomeX,
        IncomeAdX,     DriverAd,    Tools3,     UpgradeAd,  Upgrade};
};

class StoreSystem final : public PlayerInputSystem {
  public:
    StoreSystem(Contexts& contexts, Services& services);

  protected:
    bool Filter(InputEntity& entity) override {
        return entity.isEnabled() && entity.hasInputPurchasePrice() && entity.isApplyReward();
    }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    bool affordable(const InputEntity& command);
    // The absence record already shows this income multiplier as used.
    bool incomeUsed(const GStore& item);
    // False when the command turned out to have nothing to apply; it is then not charged.
    bool processProduct(InputEntity& command);
    void buyGStore(InputEntity& command, const GStore& item);
    void grantLasting(InputEntity& command, const GStore& item, bool restore);
    void sendAnalytics(const InputEntity& command);
    void takePrice(const InputEntity& command);

    Services& services_;
};

}  // namespace vh
