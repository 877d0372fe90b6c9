#pragma once
// The key-value settings store: text, int and float values under string keys, kept in one JSON
// file ("settings.json") in the per-user data folder. Changes stay in memory until save().
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace vh {

class FileOps;

class SettingsStore {
  public:
    using Value = std::variant<int64_t, double, std::string>;

    // An in-memory store that is never written (tests, tools).
    SettingsStore() = default;
    // A store backed by the file; reads it at once. A file whose content is not a settings
    // object is logged, moved aside as "<file>.corrupt-<date>", and the store starts empty. A file
    // that is there but cannot be read (permissions, I/O, not a file) is kept as it is: the store
    // starts empty, refusal() says why, and Save() never writes over it.
    SettingsStore(std::filesystem::path file, FileOps& ops);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Values of another type than asked read as the default, as the engine's store does.
    std::string GetString(const std::string& key, const std::string& def = "") const;
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.0f) const;

    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);

    // Writes the file through a temporary file. True when the file now holds every value; false
    // (with an error line) when a step failed, in which case the previous file is untouched.
    bool Save();

    const std::filesystem::path& file() const { return file_; }
    // Empty, unless the file is there but could not be read: then why, in the system's words.
    const std::string& refusal() const { return refusal_; }

  private:
    void load();
    void refuse(std::string why);

    std::map<std::string, Value> values_;
    std::filesystem::path file_;
    FileOps* ops_ = nullptr;
    std::string refusal_;
};

}  // namespace vh
