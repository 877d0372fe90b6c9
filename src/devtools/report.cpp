/*
 * Turns the collected run data into one JSON document and writes it to the report's path; each
 * update builds the whole document again from the public fields, so it can be called repeatedly
 * during a run.
 */
#include "devtools/report.h"

#include "platform/files.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

nlohmann::json Report::toJson() const {
    nlohmann::json j;
    j["level"] = level;
    // Takes the number of the last step added, not how many there are: steps numbered 1, 2 and 4
    // give 4, and no steps give 0.
    j["stepReached"] = steps.empty() ? 0 : steps.back().number;
    auto& stepList = j["steps"] = nlohmann::json::array();
    for (const Step& s : steps)
        stepList.push_back({{"step", s.number}, {"name", s.name}, {"beganAt", s.beganAt}});
    auto& goalList = j["goals"] = nlohmann::json::array();
    for (const Goal& g : goals) {
        // An unmet goal stays in the list with null as its time, so a reader can tell it from one
        // met at 0.
        goalList.push_back(
            {{"id", g.id}, {"completedAt", g.completedAt ? nlohmann::json(*g.completedAt) : nullptr}});
    }
    auto& sampleList = j["samples"] = nlohmann::json::array();
    for (const Sample& s : samples) {
        sampleList.push_back({{"at", s.at},
                              {"money", s.money},
                              {"science", s.science},
                              {"moneyValue", s.moneyValue},
                              {"scienceValue", s.scienceValue},
                              {"gold", s.gold}});
    }
    // The map becomes a JSON object with one key for each name.
    j["buildings"] = buildings;
    j["researches"] = researches;
    j["upgradeLevels"] = upgradeLevels;
    j["upgradesBought"] = upgradesBought;
    auto& catchUpList = j["catchUps"] = nlohmann::json::array();
    for (const CatchUp& c : catchUps) {
        catchUpList.push_back({{"wallMilliseconds", c.wallMilliseconds},
                               {"simulatedSeconds", c.simulatedSeconds},
                               {"steps", c.steps}});
    }
    auto& weedList = j["weeds"] = nlohmann::json::array();
    for (const Weed& w : weeds) weedList.push_back({{"at", w.at}, {"x", w.x}, {"y", w.y}});
    j["errors"] = errors;
    // Null until a total time is set.
    j["totalTimeMinutes"] = totalTimeMinutes ? nlohmann::json(*totalTimeMinutes) : nullptr;
    j["simulatedSeconds"] = simulatedSeconds;
    j["wallSeconds"] = wallSeconds;
    j["failed"] = failed;
    j["finished"] = finished;
    j["endReason"] = endReason;
    return j;
}

bool Report::update() {
    // Without a path nothing is built or written, and that counts as success.
    if (!path_) return true;
    // Texts from the game may hold bytes that are not UTF-8: replace them rather than throw.
    const std::string text = toJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (writeFileSafely(platform().files(), *path_, text)) return true;
    // Not through Log::error: this line would land in the error list it failed to write.
    Log::warning("bot report not written: " + path_->string());
    return false;
}

}  // namespace vh
