#pragma once
// What one run of the automatic player did, as a JSON document: the script steps and when each
// began, the goals and when each was met, balances over time, what stands on the map, the
// catch-ups it ran, the weeds that appeared, the error lines logged meanwhile, and how it ended. Written only
// to the path it was given (none: no file), always through a temporary file, so a reader never sees half.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vh {

class Report {
  public:
    struct Step {
        int number = 0;
        std::string name;
        double beganAt = 0;  // simulated seconds
    };
    struct Goal {
        std::string id;
        std::optional<double> completedAt;  // simulated seconds
    };
    struct Sample {
        double at = 0;  // simulated seconds
        std::string money;
        std::string science;
        double moneyValue = 0;
        double scienceValue = 0;
        int gold = 0;
    };
    // A weed that appeared on the map while the bot ran, where and when (the cell's own
    // coordinates on its station).
    struct Weed {
        double at = 0;  // simulated seconds
        int x = 0;
        int y = 0;
    };
    struct CatchUp {
        double wallMilliseconds = 0;
        double simulatedSeconds = 0;
        int steps = 0;
    };

    Report() = default;
    explicit Report(std::optional<std::filesystem::path> path) : path_(std::move(path)) {}

    const std::optional<std::filesystem::path>& path() const { return path_; }

    // Writes the document now; true when written, and when there is no path to write to.
    bool update();
    nlohmann::json toJson() const;

    std::string level;
    std::vector<Step> steps;
    std::vector<Goal> goals;
    std::vector<Sample> samples;
    std::map<std::string, int> buildings;
    int researches = 0;
    int upgradeLevels = 0;
    int upgradesBought = 0;
    std::vector<CatchUp> catchUps;
    std::vector<Weed> weeds;
    std::vector<std::string> errors;
    std::optional<double> totalTimeMinutes;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    bool failed = false;
    bool finished = false;
    std::string endReason;

  private:
    std::optional<std::filesystem::path> path_;
};

}  // namespace vh
