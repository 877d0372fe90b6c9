/*
 * Holds the player's current record in memory and moves it between there and one JSON file in the
 * data folder. Save() returns the held record, or else loads the file, or else creates a new game
 * and writes it. tryLoadSave and setAside leave the outcome in lastOpen_, and Save() reads it to
 * decide whether a new game may be written at all. A file whose content cannot be used is copied
 * aside before anything replaces it, and one that cannot be read or copied is left alone. Both
 * saving methods end in write, which stores the settings as well.
 */
#include "simulation/save/save_store.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>
#include <vector>

#include "data/design_data.h"
#include "data/records.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "values/split_tests.h"

namespace vh {

// Describes the latest attempt to open the file. tryLoadSave resets it at its start, and Save()
// relies on it straight afterwards.
SaveStore::OpenResult SaveStore::lastOpen_;

namespace {

constexpr const char* kDefaultSaveName = "save.json";

}  // namespace

// Accepts a bare file name: 1 to 64 ASCII letters, digits, '_' or '-', then ".json". Slashes and
// further dots are refused, so "../a.json" fails and the path stays inside the data folder.
bool SaveStore::isSaveName(std::string_view name) {
    constexpr std::string_view kExtension = ".json";
    // The length test comes first because the subtraction is unsigned and would wrap for a short
    // name. With `<=`, a bare ".json" is refused too.
    if (name.size() <= kExtension.size() || name.substr(name.size() - kExtension.size()) != kExtension)
        return false;
    const std::string_view stem = name.substr(0, name.size() - kExtension.size());
    if (stem.size() > 64) return false;
    if (!std::all_of(stem.begin(), stem.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-';
        }))
        return false;
    // Read as a save, any of these would be set aside and started over at every start.
    constexpr std::string_view kOtherFiles[] = {"settings.json", "notifications.json",
                                                "analytics_queue.json"};
    return std::find(std::begin(kOtherFiles), std::end(kOtherFiles), name) == std::end(kOtherFiles);
}

// Built anew on each call, so a change of SAVE_PATH takes effect at once.
std::filesystem::path SaveStore::savePath() {
    return platform().dataDir() / SAVE_PATH;
}

// Returns an empty string when the file can be read or does not exist, otherwise the reason for
// showing. It does not parse the text and changes nothing but errno.
std::string SaveStore::checkSaveFile() {
    // errno is set on failure and not cleared on success, so a stale value would be taken for this
    // lookup's result.
    errno = 0;
    FileOps& ops = platform().files();
    switch (ops.type(savePath())) {
        case std::filesystem::file_type::regular:
            errno = 0;
            if (!ops.readWhole(savePath(), kMaxSaveBytes))
                return SAVE_PATH + " cannot be read: " + systemReason();
            return {};
        case std::filesystem::file_type::not_found:
            // ENOENT, or the folder cannot be looked into.
            return errno == 0 || errno == ENOENT ? std::string()
                                                 : SAVE_PATH + " cannot be looked at: " + systemReason();
        case std::filesystem::file_type::directory:
            return SAVE_PATH + " is a folder";
        default:
            return SAVE_PATH + " is not a regular file";
    }
}

// Changes the name only. A record already held in current_ stays and would be written under the
// new name, so call this before the first Save().
void SaveStore::useCustomSavePath() {
    const std::string name = platform().settings().GetString("CUSTOM_SAVE", kDefaultSaveName);
    if (isSaveName(name)) {
        SAVE_PATH = name;
    } else {
        Log::error("save: custom save name is not a save file name, using save.json: " + name);
        SAVE_PATH = kDefaultSaveName;
    }
}

void SaveStore::resetForTesting() {
    current_.reset();
    lastOpen_ = {};
    SAVE_PATH = kDefaultSaveName;
    onWriteFailed = nullptr;
    lastWriteFailure_.clear();
}

// Builds a record without touching current_ or the disk. With a last record, the tutorial, the
// shared part and the hard-paid stations carry over, while the economy and the rest of the map
// start again. Without one, or on a full reset, everything comes from the configuration.
std::shared_ptr<PlayerSave> SaveStore::createNewGame(const std::shared_ptr<PlayerSave>& lastSave,
                                                     bool fullReset) {
    const GConfig* config = GGlobal::config;
    auto s = std::make_shared<PlayerSave>();
    s->version = PlayerSave::SAVE_VERSION;
    s->configVersion = PlayerSave::CONFIG_VERSION;
    // Hours to whole seconds: 0.5 gives 1800.
    s->spawnWeedSecondsLeft = config ? static_cast<int>(config->weedFirstSpawnHours * 60.0f * 60.0f) : 0;
    // The default of 0 ticks would mean the year 1, so a new game is stamped with the present.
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
        // Coming from "level0", the tools are raised to at least the starting amount: with 5
        // configured, 2 becomes 5 and 7 stays 7.
        if (config && last->shared.currentLevel3 == "level0") {
            s->shared.tools = std::max(s->shared.tools, config->initialTools);
            s->shared.weedTools = std::max(s->shared.weedTools, config->initialWeedTools);
        }
        std::vector<StoreItemSave> kept;
        for (const StoreItemSave& item : s->shared.storePurchases) {
            // Drops purchases whose id is no longer in the store table, and those whose row has
            // 'm' among its flags.
            const GStore* row = GStore::find(item.id);
            if (row && row->flags.find('m') == std::string::npos) kept.push_back(item);
        }
        s->shared.storePurchases = std::move(kept);
        for (const StationSave& st : last->map.stations)
            if (st.isPaidWithHard) s->map.stations.push_back({st.id, true});
    } else {
        // Stations open from the start are marked as hard-paid, which makes them pass the filter
        // above when a later new game is made from this record.
        for (const GStation* st : GStation::items())
            if (st->opened) s->map.stations.push_back({st->id, true});
        s->shared = SharedSave::withDefaults(config);
        // Has to follow withDefaults, which replaces the whole shared part, level included.
        s->shared.currentLevel3 = SplitTests::singleLevel().isOn ? "level2" : "level0";
    }
    return s;
}

// A new game plus the reset bonus: 50 coins kept and a bonus of 100 give 150. With nullptr the
// bonus is added to the default gold. The caller still has to make the result current.
std::shared_ptr<PlayerSave> SaveStore::startOver(const std::shared_ptr<PlayerSave>& kept) {
    std::shared_ptr<PlayerSave> fresh = createNewGame(kept, false);
    if (GGlobal::config) fresh->shared.goldCoins += GGlobal::config->resetSaveBonusGold;
    return fresh;
}

// True means current_ was set, either to the file's record or to one started over from it. On
// false current_ is untouched and lastOpen_ tells why. The file itself is not rewritten here.
bool SaveStore::tryLoadSave(bool fixErrors) {
    const std::filesystem::path path = savePath();
    FileOps& ops = platform().files();
    lastOpen_ = {};
    errno = 0;
    if (!ops.exists(path)) {
        // exists() also answers false when the lookup fails. Only errno 0 or ENOENT counts as no
        // file; treating other errors so would let Save() write a new game over existing progress.
        if (errno != 0 && errno != ENOENT) {
            lastOpen_ = {Opened::Refused, {}, "it cannot be looked at: " + systemReason()};
            Log::error("save: " + path.string() + " is kept as it is: " + lastOpen_.why);
            return false;
        }
        Log::info("File " + path.string() + " not exist.");
        lastOpen_.opened = Opened::NoFile;
        return false;
    }
    errno = 0;
    const std::optional<std::string> text = ops.readWhole(path, kMaxSaveBytes);
    if (!text) {
        // Not the content's fault: the next run may well read it, so nothing may replace it.
        lastOpen_ = {Opened::Refused, {}, "it cannot be read: " + systemReason()};
        Log::error("save: " + path.string() + " is kept as it is: " + lastOpen_.why);
        return false;
    }
    Log::info("File " + path.string() + " content:\n" + *text + "\n<end>");

    std::string reason;
    std::shared_ptr<PlayerSave> parsed = PlayerSave::FromJson(*text, GGlobal::config, &reason);
    if (!parsed) {
        Log::error("save: unreadable " + path.string() + ": " + reason);
        // The result can be ignored: setAside leaves StartedOver or Refused in lastOpen_, and
        // Save() acts on that.
        setAside(path, "it does not read as a save");
        return false;
    }
    // Any other version, older or newer, is not used as it stands.
    if (parsed->version != PlayerSave::SAVE_VERSION) {
        Log::infoF("create new game {0}", parsed->version);
        // Whatever comes next, this file is replaced at the next save: keep the original.
        if (!setAside(path, "its version is " + std::to_string(parsed->version))) return false;
        // Version 0 is also what a record without the key reads as. Nothing is kept from it:
        // Save() then finds StartedOver and begins from defaults with the bonus. A version 2
        // record goes on to keep its shared part.
        if (!fixErrors || parsed->version == 0) return false;
        current_ = startOver(parsed);
    } else if (!GLevel::items().empty() && GLevel::find(parsed->shared.currentLevel3) == nullptr) {
        // The design data no longer has the level: keep the shared half and start the first level
        // afresh, as for a record of another version.
        const std::string first = GLevel::items().front()->id;
        Log::error("save: unknown level " + parsed->shared.currentLevel3 + ", starting " + first);
        if (!setAside(path, "its level " + parsed->shared.currentLevel3 + " is unknown")) return false;
        current_ = startOver(parsed);
        // startOver copied the unknown level along with the shared part, so it is overwritten
        // afterwards.
        current_->shared.currentLevel3 = first;
    } else {
        current_ = parsed;
        lastOpen_.opened = Opened::Record;
    }
    return true;
}

// May return nullptr, when the existing file could not be read or copied aside; callers must
// handle that.
std::shared_ptr<PlayerSave> SaveStore::Save() {
    if (current_) return current_;
    if (tryLoadSave(true) && current_) return current_;
    if (lastOpen_.opened == Opened::Refused) return nullptr;
    // The reset bonus goes to a player whose file was set aside, not to one who had no file.
    auto fresh = lastOpen_.opened == Opened::StartedOver ? startOver(nullptr) : createNewGame(nullptr, false);
    // The result is not checked: the record becomes current before it is written, so play can go
    // on after a failed write.
    SetPlayerSave(fresh);
    return fresh;
}

// Copies the file aside first and returns nullptr if that fails, leaving current_ and the file as
// they were. With no file there is nothing to copy, and with no current record the new one starts
// from defaults.
std::shared_ptr<PlayerSave> SaveStore::startOverOnFirstLevel(const std::string& why) {
    const std::filesystem::path path = savePath();
    if (platform().files().exists(path) && !setAside(path, why)) return nullptr;
    std::shared_ptr<PlayerSave> fresh = startOver(current_);
    if (!GLevel::items().empty()) fresh->shared.currentLevel3 = GLevel::items().front()->id;
    SetPlayerSave(fresh);
    return fresh;
}

bool SaveStore::SetPlayerSave(std::shared_ptr<PlayerSave> s) {
    if (!s) {
        Log::error("save: no record to save");
        return false;
    }
    // Replaced before serialising, so even when the save fails the new record is the current one
    // and the old one is released. A null argument leaves the old one in place.
    current_ = std::move(s);
    std::string json;
    try {
        json = current_->ToJson();
    } catch (const std::exception& e) {
        Log::error(std::string("save: cannot serialise the record: ") + e.what());
        lastWriteFailure_ = e.what();
        if (onWriteFailed) onWriteFailed(e.what());
        return false;
    }
    Log::info("Save: " + json);
    return write(json);
}

// Writes the held record again as it now stands, for changes made to it in place. Unlike
// SetPlayerSave it does not log the JSON.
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
        lastWriteFailure_ = e.what();
        if (onWriteFailed) onWriteFailed(e.what());
        return false;
    }
    return write(json);
}

// Succeeds only if both the record and the settings are stored. The settings come second, so when
// they fail the result is false although the record is already on disk.
bool SaveStore::write(const std::string& json) {
    const std::filesystem::path path = savePath();
    Log::info("Saving at: " + path.string());
    std::string failure;
    if (writeDataFileSafely(platform().files(), path, json, "_", &failure)) {
        try {
            if (!platform().settings().Save()) failure = "cannot store the settings";
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    // Also assigned on success, which clears the message of an earlier failure.
    lastWriteFailure_ = failure;
    if (failure.empty()) return true;

    Log::error("save failed: " + failure);
    // An exception from the handler is logged and goes no further, so the caller still gets false.
    try {
        if (onWriteFailed) onWriteFailed(failure);
    } catch (const std::exception& e) {
        Log::error(std::string("save: after a failed write: ") + e.what());
    }
    return false;
}

// Copies the file instead of moving it, so the original stays until the next save replaces it.
// lastOpen_ becomes StartedOver on success and Refused on failure, and callers must not go on to
// replace the file after false.
bool SaveStore::setAside(const std::filesystem::path& path, const std::string& why) {
    try {
        FileOps& ops = platform().files();
        const std::string prefix = path.filename().string() + ".bad-";
        std::filesystem::path copy = path;
        copy += ".bad-" + utcStamp(platform().clock().utcTicks());
        // Looks for a free name, so an earlier copy is not overwritten: a second copy within the
        // same stamp ends in "-2", the next in "-3".
        for (int n = 2; ops.exists(copy); ++n) {
            copy = path;
            copy += ".bad-" + utcStamp(platform().clock().utcTicks()) + "-" + std::to_string(n);
        }
        errno = 0;
        if (!ops.copy(path, copy)) {
            lastOpen_ = {Opened::Refused, {}, why + ", and it could not be copied aside: " + systemReason()};
            Log::error("save: " + path.string() + " is kept in place but could not be copied aside; " + why);
            return false;
        }
        Log::error("save: " + path.string() + " copied to " + copy.string() + " because " + why);
        lastOpen_ = {Opened::StartedOver, copy, why};

        std::vector<std::filesystem::path> copies;
        const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
        // A folder that cannot be listed counts as empty, so nothing is pruned. The prefix holds
        // the save's own name, which keeps copies of other saves out of the count.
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
        // Removes from the oldest end: with a limit of 3 and 5 copies, the first 2 go. The entry
        // leaves the vector whether or not the file could be deleted, so the loop ends.
        while (copies.size() > static_cast<size_t>(kKeptBadCopies)) {
            ops.remove(copies.front());
            copies.erase(copies.begin());
        }
        return true;
    } catch (const std::exception& e) {
        Log::error(std::string("save: setting aside failed: ") + e.what());
        lastOpen_ = {Opened::Refused, {}, why + ", and setting it aside failed: " + e.what()};
        return false;
    }
}

}  // namespace vh
