/*
 * Builds design documents as XML text and puts the published design data back after a test. The
 * row helpers each return one row element, defaultTables joins such rows into a map from container
 * name to content, and designDocument wraps every entry in its container under the root. A test
 * usually swaps one table through designDocumentWith and hands the text to the code it checks.
 * Values go into the attributes unescaped, so callers must pass text that is already valid there.
 * A test that publishes its own data holds a PublishedDataGuard meanwhile.
 */
#pragma once
// A small but complete design document, assembled per test: every table has a sensible default
// that a test can replace, so each case shows only the rows it is about.
#include <map>
#include <string>

namespace vh::test {

// Starts from a full set of attributes and applies the overrides by name; a name not in the set is
// added. For example, {"money", "250"} changes one value and leaves the others at their defaults.
inline std::string configRow(const std::map<std::string, std::string>& overrides = {}) {
    std::map<std::string, std::string> a = {
        {"ad_interstitial_period_minutes", "3"},
        {"all_stations_purchase_tools_bonus", "5"},
        {"ascension_modifier", "2"},
        {"auto_save_game_minutes", "1"},
        {"dev_config_url", ""},
        {"dev_localization_url", ""},
        {"discord_url", "https://example.org/community"},
        {"google_last_version", ""},
        {"google_min_version", ""},
        {"hello", "fixture"},
        {"music_by_url", ""},
        {"initial_gold", "50"},
        {"initial_plates", "5"},
        {"initial_tools", "3"},
        {"initial_weed_tools", "1"},
        {"languages", "en,ru"},
        {"latest_ascension_ship_level", "0"},
        {"money", "100"},
        {"neib_effect", "0.1"},
        {"obstacle_tools", "3"},
        {"privacy_policy_url", ""},
        {"prod_config_url", ""},
        {"resume_ad_x", "2"},
        {"resume_show_minutes", "5"},
        {"science", "0"},
        {"show_right_panel", "true"},
        {"support_email", "support@example.org"},
        {"terms_of_service_url", ""},
        {"version", "7"},
        {"visual_level_divisor", "3"},
        {"wagon_levels", "3,6,10"},
        {"weed_first_spawn_hours", "0.5"},
        {"weed_grow_hours", "4"},
        {"weed_spawn_hours", "2"},
        {"weeds_ui_hidden", ""},
        {"upgrade_cost_split", "0"},
        {"reset_save_bonus_gold", "10"},
        {"refuel_cost_mult", "0.1"},
        {"single_station_purchase_gold", ""},
        {"local_notifications", "true"},
        {"split_test_single_level", ""},
    };
    for (const auto& [k, v] : overrides) {
        // The marker removes the attribute from the row, which is different from an empty value:
        // that one still writes the name with empty quotes.
        if (v == "<absent>")
            a.erase(k);
        else
            a[k] = v;
    }
    std::string row = "<row id=\"value\"";
    // The map is sorted, so the attributes come out in name order whatever order they are listed
    // in above.
    for (const auto& [k, v] : a) row += " " + k + "=\"" + v + "\"";
    return row + "/>";
}

// Cost and production are strings rather than numbers, so that a test can write an empty or
// malformed value. The default train row uses this for its empty cost.
inline std::string buildingRow(const std::string& id, const std::string& type, int tier,
                               const std::string& cost, const std::string& production = "1") {
    return "<row id=\"" + id + "\" _type=\"" + type + "\" tier=\"" + std::to_string(tier) +
           "\" base_warehouse=\"\" base_cost=\"" + cost +
           "\" value=\"0\" lifetime=\"10\" base_production=\"" + production +
           "\" size_x=\"1\" size_y=\"1\"/>";
}

// The value is the number that goes with the kind's id; the other attributes are present but
// empty.
inline std::string kindRow(const std::string& id, int value) {
    return "<row id=\"" + id + "\" value=\"" + std::to_string(value) +
           "\" unique=\"\" neighbour_bonus=\"\" icon=\"\" not_building=\"\"/>";
}

// buildings and prev name other rows by id, and an empty prev means that nothing has to come
// before. The currency is science unless a test asks for another.
inline std::string researchRow(const std::string& id, const std::string& cost, const std::string& buildings,
                               const std::string& prev, const std::string& currency = "science") {
    return "<row id=\"" + id + "\" base_cost=\"" + cost + "\" currency=\"" + currency + "\" buildings=\"" +
           buildings + "\" prev=\"" + prev + "\" ascension_level=\"0\"/>";
}

// buildings takes a comma-separated list of ids, as in the default "Energy1,Energy2". modifier_add
// stays empty, so these upgrades act through the multiplier alone.
inline std::string upgradeRow(const std::string& id, const std::string& buildings, const std::string& mult,
                              const std::string& costModifier, const std::string& cost,
                              const std::string& maxLevel = "10", const std::string& type = "production") {
    return "<row id=\"" + id + "\" buildings=\"" + buildings + "\" _type=\"" + type + "\" modifier_mult=\"" +
           mult + "\" modifier_add=\"\" base_cost=\"" + cost + "\" cost_modifier=\"" + costModifier +
           "\" max_level=\"" + maxLevel + "\"/>";
}

// An ordinary level gets an empty tutorial attribute, not the word "false".
inline std::string levelRow(const std::string& id, bool tutorial = false, const std::string& rewards = "") {
    return "<row id=\"" + id + "\" tutorial=\"" + (tutorial ? "true" : "") + "\" ascension=\"0\" rewards=\"" +
           rewards + "\"/>";
}

// The same text fills both text and text_en, so a test sees it whichever of the two is read.
inline std::string tutorialRow(const std::string& id, const std::string& thread, const std::string& mode,
                               const std::string& target, const std::string& text = "") {
    return "<row id=\"" + id + "\" thread_id=\"" + thread + "\" mode=\"" + mode + "\" target=\"" + target +
           "\" hole_radius=\"0\" dialog_pos=\"\" text=\"" + text + "\" text_en=\"" + text +
           "\" image=\"\" thread_id_next=\"\" delay=\"0\" param=\"\" value1=\"0\" value2=\"0\"/>";
}

// The rows of every container; replace an entry to change one table.
inline std::map<std::string, std::string> defaultTables() {
    // The default rows refer to each other by id: the goal and the reward Energy2 belong to
    // level1, the research opens Ship1, and the upgrade names both energy buildings. A test that
    // replaces the building table may therefore have to replace the tables that point to it as
    // well.
    return {
        {"building", buildingRow("Energy1", "Energy", 1, "10") + buildingRow("Energy2", "Energy", 2, "40") +
                         buildingRow("Ship1", "Ship", 1, "25") + buildingRow("train1", "train", 1, "")},
        {"building_type", kindRow("Energy", 0) + kindRow("Research", 1) + kindRow("Battery", 2) +
                              kindRow("Office", 3) + kindRow("OreConverter", 4) + kindRow("Ship", 5) +
                              kindRow("Refiller", 6) + kindRow("Engineers", 7) + kindRow("Train", 8) +
                              kindRow("Plate", 9)},
        {"config", configRow()},
        {"currency",
         "<row id=\"money\" money=\"true\" science=\"\" energy=\"\"/>"
         "<row id=\"energy\" money=\"\" science=\"\" energy=\"true\"/>"
         "<row id=\"science\" money=\"\" science=\"true\" energy=\"\"/>"},
        {"goal", "<row id=\"g1\" level=\"level1\" type=\"credits\" count=\"1e4\" value=\"\"/>"},
        {"level", levelRow("level0", true) + levelRow("level1", false, "Energy2")},
        {"modifier_type", ""},
        {"research", researchRow("Ship1", "50", "Ship1", "")},
        {"reward_type", ""},
        {"station",
         "<row id=\"alpha\" index=\"1\" opened=\"true\" base_cost_k=\"1\" fixed_cost=\"\" "
         "gold_price=\"0\" only_gold=\"\"/>"
         "<row id=\"beta\" index=\"10\" opened=\"\" base_cost_k=\"1.5\" fixed_cost=\"\" "
         "gold_price=\"20\" only_gold=\"\"/>"},
        {"station_cost", "<row id=\"1\" cost=\"500\" level0_cost=\"100\"/>"},
        {"store",
         "<row id=\"tools_3\" inapp=\"\" priority=\"1\" remove_ads=\"\" type=\"tools\" gold_price=\"10\" "
         "flags=\"\" value=\"3\" value_str=\"\" duration_minuts=\"0\" seller=\"1\" icon=\"tools\"/>"},
        {"tutorial", tutorialRow("b1", "begin", "N", "!CELL(1,0)", "Build [money] here")},
        {"upgrade", upgradeRow("u1", "Energy1,Energy2", "1.5", "2", "100")},
        {"upgrade_type",
         "<row id=\"production\" value=\"0\"/><row id=\"lifetime\" value=\"1\"/>"
         "<row id=\"warehouse\" value=\"2\"/>"},
    };
}

// The document: the declaration, the version marker, a root with the given attributes and every
// container of `tables` directly under it.
inline std::string designDocument(const std::map<std::string, std::string>& tables = defaultTables(),
                                  const std::string& rootAttributes = "timestamp=\"1700000000\"") {
    // Root attributes are inserted as given, so a test can leave out or spoil the timestamp
    // without touching the tables.
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- ###3### -->\n<data " + rootAttributes + ">\n";
    // Containers are written in name order. One with no rows, such as reward_type, still appears
    // as an empty element; to leave a container out, erase its entry from the map.
    for (const auto& [name, rows] : tables) doc += "<" + name + ">" + rows + "</" + name + ">\n";
    return doc + "</data>\n";
}

// Each call starts from fresh defaults, so replacements do not add up between calls. A table name
// that is not among the defaults adds a new container.
inline std::string designDocumentWith(const std::string& table, const std::string& rows) {
    auto tables = defaultTables();
    tables[table] = rows;
    return designDocument(tables);
}

}  // namespace vh::test

#include "data/design_data.h"

namespace vh::test {

// Restores the design data that was published before the test.
class PublishedDataGuard {
  public:
    // The guard must be created before the test publishes anything, because it remembers whatever
    // is current at this moment.
    PublishedDataGuard() : saved_(DesignData::currentShared()) {}
    // The destructor also runs when a failed ASSERT returns early, so later tests do not inherit
    // this test's data.
    ~PublishedDataGuard() { DesignData::publish(saved_); }
    // A copy would publish the saved data a second time when it ended, possibly over data that a
    // test had published since.
    PublishedDataGuard(const PublishedDataGuard&) = delete;
    PublishedDataGuard& operator=(const PublishedDataGuard&) = delete;

  private:
    // Sharing ownership keeps the earlier data alive while the test's own data is the current one.
    std::shared_ptr<DesignData> saved_;
};

}  // namespace vh::test
