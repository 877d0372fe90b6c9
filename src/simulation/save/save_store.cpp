#include "simulation/save/save_store.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <system_error>
#include <vector>

#include "data/design_data.h"
#include "data/records.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "values/split_tests.h"

namespace vh {

namespace {

constexpr const char* kDefaultSaveName = "save.json";

// "20261218-135100" for a tick count: sortable, and legal in file names everywhere.
std::string utcStamp(int64_t ticks) {
    const std::time_t secs = static_cast<std::time_t>((ticks - kUnixEpochTicks) / kTicksPerSecond);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool isBareFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

}  // namespace

std::filesystem::path SaveStore::savePath() {
    return platform().dataDir() / SAVE_PATH;
}

void SaveStore::useCustomSavePath() {
    const std::string name = platform().settings().GetString("CUSTOM_SAVE", kDefaultSaveName);
    if (isBareFileName(name)) {
        SAVE_PATH = name;
    } else {
        Log::error("save: custom save name is not a file name, using save.json: " + name);
        SAVE_PATH = kDefaultSaveName;
    }
}

void SaveStore::resetForTesting() {
    current_.reset();
    SAVE_PATH = kDefaultSaveName;
    onWriteFailed = nullptr;
}

std::shared_ptr<PlayerSave> SaveStore::createNewGame(const std::shared_ptr<PlayerSave>& lastSave,
                                                     bool fullReset) {
    const GConfig* config = GGlobal::config;
    auto s = std::make_shared<PlayerSave>();
    s->version = PlayerSave::SAVE_VERSION;
    s->configVersion = PlayerSave::CONFIG_VERSION;
    s->spawnWeedSecondsLeft = config ? static_cast<int>(config->weedFirstSpawnHours * 60.0f * 60.0f) : 0;
    s->economic.lastTime = platform().clock().utcTicks();
    s->economic.energy = EngNotation::zero;
    if (config) {
        s->economic.money = EngNotation(config->money, 0);
        s->economic.science = EngNotation(config->science, 0);
    }

    const PlayerSave* last = fullReset ? nullptr : lastSave.get();
    if (last) {
        s->tutorial = last->tutorial;
        s->shared = last->shared;
        if (config && last->shared.currentLevel3 == "level0") {
            s->shared.tools = std::max(s->shared.tools, config->initialTools);
            s->shared.weedTools = std::max(s->shared.weedTools, config->initialWeedTools);
        }
        std::vector<StoreItemSave> kept;
        for (const StoreItemSave& item : s->shared.storePurchases) {
            const GStore* row = GStore::find(item.id);
            if (row && row->flags.find('m') == std::string::npos) kept.push_back(item);
        }
        s->shared.storePurchases = std::move(kept);
        for (const StationSave& st : last->map.stations)
            if (st.isPaidWithHard) s->map.stations.push_back({st.id, true});
    } else {
        for (const GStation* st : GStation::items())
            if (st->opened) s->map.stations.push_back({st->id, true});
        s->shared = SharedSave::withDefaults(config);
        s->shared.currentLevel3 = SplitTests::singleLevel().isOn ? "level2" : "level0";
    }
    return s;
}

bool SaveStore::tryLoadSave(bool fixErrors) {
    const std::filesystem::path path = savePath();
    FileOps& ops = platform().files();
    if (!ops.exists(path)) {
        Log::info("File " + path.string() + " not exist.");
        return false;
    }
    const std::optional<std::string> text = ops.readWhole(path);
    if (!text) {
        Log::error("save: cannot read " + path.string());
        setAside(path, "it cannot be read");
        return false;
    }
    Log::info("File " + path.string() + " content:\n" + *text + "\n<end>");

    std::string reason;
    std::shared_ptr<PlayerSave> parsed = PlayerSave::FromJson(*text, GGlobal::config, &reason);
    if (!parsed) {
        Log::error("save: unreadable " + path.string() + ": " + reason);
        setAside(path, "it does not read as a save");
        return false;
    }
    current_ = parsed;
    if (parsed->version != PlayerSave::SAVE_VERSION) {
        Log::infoF("create new game {0}", parsed->version);
        // Whatever comes next, this file is replaced at the next save: keep the original.
        setAside(path, "its version is " + std::to_string(parsed->version));
        if (!fixErrors || parsed->version == 0) {
            current_.reset();
            return false;
        }
        if (GGlobal::config) parsed->shared.goldCoins += GGlobal::config->resetSaveBonusGold;
        current_ = createNewGame(parsed, false);
    } else if (!GLevel::items().empty() && GLevel::find(parsed->shared.currentLevel3) == nullptr) {
        // The design data no longer has the level: keep the shared half and start the first level
        // afresh, as for a record of another version.
        const std::string first = GLevel::items().front()->id;
        Log::error("save: unknown level " + parsed->shared.currentLevel3 + ", starting " + first);
        setAside(path, "its level " + parsed->shared.currentLevel3 + " is unknown");
        current_ = createNewGame(parsed, false);
        current_->shared.currentLevel3 = first;
    }
    return true;
}

std::shared_ptr<PlayerSave> SaveStore::Save() {
    if (current_) return current_;
    if (tryLoadSave(true) && current_) return current_;
    auto fresh = createNewGame(nullptr, false);
    SetPlayerSave(fresh);
    return fresh;
}

bool SaveStore::SetPlayerSave(std::shared_ptr<PlayerSave> s) {
    if (!s) {
        Log::error("save: no record to save");
        return false;
    }
    current_ = std::move(s);
    std::string json;
    try {
        json = current_->ToJson();
    } catch (const std::exception& e) {
        Log::error(std::string("save: cannot serialise the record: ") + e.what());
        if (onWriteFailed) onWriteFailed(e.what());
        return false;
    }
    Log::info("Save: " + json);
    return write(json);
}

bool SaveStore::SavePlayerProgress() {
    if (!current_) {
        Log::error("save: no current record");
        return false;
    }
    std::string json;
    try {
        json = current_->ToJson();
    } catch (const std::exception& e) {
        Log::error(std::string("save: cannot serialise the record: ") + e.what());
        if (onWriteFailed) onWriteFailed(e.what());
        return false;
    }
    return write(json);
}

bool SaveStore::write(const std::string& json) {
    const std::filesystem::path path = savePath();
    Log::info("Saving at: " + path.string());
    std::string failure;
    if (writeFileSafely(platform().files(), path, json, "_", &failure)) {
        try {
            if (!platform().settings().Save()) failure = "cannot store the settings";
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (failure.empty()) return true;

    Log::error("save failed: " + failure);
    try {
        if (onWriteFailed) onWriteFailed(failure);
    } catch (const std::exception& e) {
        Log::error(std::string("save: after a failed write: ") + e.what());
    }
    return false;
}

void SaveStore::setAside(const std::filesystem::path& path, const std::string& why) {
    try {
        FileOps& ops = platform().files();
        const std::string prefix = path.filename().string() + ".bad-";
        std::filesystem::path copy = path;
        copy += ".bad-" + utcStamp(platform().clock().utcTicks());
        for (int n = 2; ops.exists(copy); ++n) {
            copy = path;
            copy += ".bad-" + utcStamp(platform().clock().utcTicks()) + "-" + std::to_string(n);
        }
        if (!ops.copy(path, copy)) {
            Log::error("save: " + path.string() + " is kept in place but could not be copied aside; " + why);
            return;
        }
        Log::error("save: " + path.string() + " copied to " + copy.string() + " because " + why);

        std::vector<std::filesystem::path> copies;
        const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
        for (const std::filesystem::path& p : ops.list(dir).value_or(std::vector<std::filesystem::path>{}))
            if (p.filename().string().rfind(prefix, 0) == 0) copies.push_back(p);
        // Stamps sort by time; a same-second suffix sorts after its first copy.
        std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
            const std::string x = a.filename().string(), y = b.filename().string();
            return x.size() != y.size() &&
                           x.compare(0, std::min(x.size(), y.size()), y, 0, std::min(x.size(), y.size())) == 0
                       ? x.size() < y.size()
                       : x < y;
        });
        while (copies.size() > static_cast<size_t>(kKeptBadCopies)) {
            ops.remove(copies.front());
            copies.erase(copies.begin());
        }
    } catch (const std::exception& e) {
        Log::error(std::string("save: setting aside failed: ") + e.what());
    }
}

}  // namespace vh
