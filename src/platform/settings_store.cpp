/*
 * Keeps the settings in a map in memory, filled from a JSON file by the constructor and written
 * back as a whole by Save. Setters and deletions touch the map alone, so a change reaches the file
 * only with Save. When the file's place cannot be used, refuse records the reason and Save then
 * declines to write, leaving what is there untouched. Bad content takes another path: load tries
 * to move the file aside and the store starts empty.
 */
#include "platform/settings_store.h"

#include <cerrno>

#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"

namespace vh {

using nlohmann::json;

SettingsStore::SettingsStore(std::filesystem::path file, FileOps& ops) : file_(std::move(file)), ops_(&ops) {
    load();
}

void SettingsStore::refuse(std::string why) {
    refusal_ = std::move(why);
    Log::error("settings: " + file_.string() + " is kept in place: " + refusal_);
    values_.clear();
}

void SettingsStore::load() {
    // exists answers false both for a missing file and for a failed look; errno tells them apart,
    // so it is cleared first. A missing file is normal: the store starts empty and Save may create
    // it.
    errno = 0;
    if (!ops_->exists(file_)) {
        if (errno != 0) refuse("it cannot be looked at: " + systemReason());
        return;
    }
    // Only a file's content can be bad; anything else in its place is left alone.
    if (const fs::file_type type = ops_->type(file_); type != fs::file_type::regular) {
        refuse(type == fs::file_type::directory ? "it is a folder, not a file" : "it is not a regular file");
        return;
    }
    errno = 0;
    auto text = ops_->readWhole(file_);
    if (!text) {
        refuse("it cannot be read: " + systemReason());
        return;
    }
    bool ok = false;
    // With exceptions off, broken text yields a discarded value, which is no object; an array or a
    // bare number at the top counts as corrupt in the same way.
    json doc = json::parse(*text, nullptr, false);
    if (doc.is_object()) {
        ok = true;
        for (auto& [key, v] : doc.items()) {
            if (v.is_number_integer())
                values_[key] = v.get<int64_t>();
            else if (v.is_number_float())
                values_[key] = v.get<double>();
            else if (v.is_string())
                values_[key] = v.get<std::string>();
            else
                Log::warning("settings: skipped value of unknown type under " + key);
        }
    }
    if (ok) return;
    const std::string stamp = utcStamp(SystemClock().utcTicks());
    auto aside = file_;
    aside += ".corrupt-" + stamp;
    // Looks for a name not yet taken, so that an earlier corrupt file is kept: the stamp alone,
    // then with -2, -3 and so on.
    for (int n = 2; ops_->exists(aside); ++n) {
        aside = file_;
        aside += ".corrupt-" + stamp + "-" + std::to_string(n);
    }
    Log::error("settings file is unreadable, moved aside to " + aside.string());
    if (!ops_->replace(file_, aside)) Log::error("cannot move aside " + file_.string());
    values_.clear();
}

bool SettingsStore::HasKey(const std::string& key) const {
    return values_.contains(key);
}
void SettingsStore::DeleteKey(const std::string& key) {
    values_.erase(key);
}
void SettingsStore::DeleteAll() {
    values_.clear();
}

// The stored type must match in the getters, with no conversion: a number under the key gives def
// here, and GetFloat gives def for a stored integer 2 but not for 2.0.
std::string SettingsStore::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}

int SettingsStore::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int64_t>(&it->second)) return static_cast<int>(*i);
    return def;
}

float SettingsStore::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* d = std::get_if<double>(&it->second)) return static_cast<float>(*d);
    return def;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
}
void SettingsStore::SetInt(const std::string& key, int value) {
    values_[key] = int64_t{value};
}
void SettingsStore::SetFloat(const std::string& key, float value) {
    values_[key] = static_cast<double>(value);
}

bool SettingsStore::Save() {
    // Without file operations the store lives in memory only, and saving counts as done.
    if (!ops_) return true;
    if (!refusal_.empty()) {
        Log::error("settings save failed: " + file_.string() + " is kept in place: " + refusal_);
        return false;
    }
    json doc = json::object();
    // Not a structured binding: clang before 16 cannot capture one in the lambda.
    for (const auto& entry : values_) {
        const std::string& key = entry.first;
        // Each alternative becomes its own JSON type, so load puts the same type back.
        std::visit([&](const auto& x) { doc[key] = x; }, entry.second);
    }
    // Whole floats are written with ".0", so they read back as floats.
    std::string text = doc.dump(2);
    if (!writeDataFileSafely(*ops_, file_, text)) {
        Log::error("settings save failed");
        return false;
    }
    return true;
}

}  // namespace vh
