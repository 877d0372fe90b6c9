#pragma once
// The localisation table: one row per text key with a column per language, read from the packed
// document "Data/local" or from a text override in the settings store. Only two columns are ever
// shown: Russian when the game language is exactly "ru", English for every other language.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/design_data.h"

namespace vh {

class RowReader;
class SettingsStore;
struct AppInfo;

// One row of the localisation table.
class GDItem {
  public:
    static constexpr const char* kClassName = "GDItem";
    static constexpr const char* kContainer = "Item";

    std::string id;  // the key as written
    std::string en;  // English; inline sprite markers are prepared when the shell loads the table
    std::string ru;  // Russian; likewise prepared
    // Loaded so that a document with them stays valid; never shown.
    std::string de, pt, ptBr, es, esMx, fr;
    int _indexInArray = 0;

    std::string ToString() const { return id; }
    void init(RowReader& r);

    // The published rows in document order (empty before the first publication).
    static const std::vector<GDItem*>& items();
    // Lower-cased key to row; the last row wins for keys that differ only in letter case.
    static const std::unordered_map<std::string, GDItem*>& itemsMap();
    // The row for id in any letter case; throws NotFoundError "not found element in GDItem <id>".
    static GDItem& get(std::string_view id);
    // The row for id, or def when id is empty or unknown.
    static GDItem* getOrDefault(std::string_view id, GDItem* def = nullptr);
};

using LocalTable = Table<GDItem>;

// Reads a localisation document. The document rules are the design document's: a root of any name
// with a 64-bit "timestamp", the rows under the first element named "Item", every column present.
class GDLoader {
  public:
    GDLoader();

    // Reads the document into a fresh table; throws DataLoadError on the first fault and then
    // keeps the table of the previous successful load.
    void load(std::string_view text, const std::optional<std::string>& preset = std::nullopt);
    // Makes the table of the last successful load the one GDItem's lookups read.
    void assignStaticInstances();

    const std::optional<std::string>& preset() const { return preset_; }
    int64_t timestamp = 0;
    // The table of the last successful load (nullptr before it). Rows may be edited before
    // publication; the shell prepares the sprite markers that way.
    const std::shared_ptr<LocalTable>& table() const { return table_; }
    const std::vector<GDItem*>& listGDItem() const;
    const std::unordered_map<std::string, GDItem*>& mapGDItem() const;

    // A row named by text in any letter case; nullptr for the empty text; an unknown key throws
    // ConversionError.
    GDItem* fnString2GDItem(std::string_view text) const;
    // The conversions of the design document.
    static int fnString2int(std::string_view text);
    static float fnString2float(std::string_view text);
    static bool fnString2bool(std::string_view text);
    static int64_t fnString2long(std::string_view text);
    static std::string fnString2string(std::string_view text) { return std::string(text); }

  private:
    std::optional<std::string> preset_;
    std::shared_ptr<LocalTable> table_;
};

// Replaces the published table (nullptr empties it). For tests and tools that bring their own.
void publishLocalTable(std::shared_ptr<LocalTable> table);
// The published table, or nullptr.
std::shared_ptr<const LocalTable> publishedLocalTable();

class Localization {
  public:
    Localization() = delete;

    // What the shell's start-up step reports.
    struct LoadResult {
        bool ok = false;
        bool fromOverride = false;  // the settings override was loaded
        std::string error;          // why the packed document failed (ok false)
    };

    // The text of key in lang: "" for an empty key; the row's `ru` when lang is exactly "ru",
    // else its `en` (an empty text is returned as it is); "$'<key>'" for a key with no row.
    static std::string Localize(std::string_view key, std::string_view lang);
    // The same in the current language; localized and get are the same lookup.
    static std::string Localize(std::string_view key) { return Localize(key, language()); }
    static std::string localized(std::string_view key) { return Localize(key); }
    static std::string get(std::string_view key) { return Localize(key); }
    // The text of key, or of fallbackKey when that text begins with "$" (the missing form, or a
    // real text that happens to begin with it).
    static std::string localizedWithFallback(std::string_view key, std::string_view fallbackKey);
    // The text of id with every occurrence of key (exact, case-sensitive) replaced by value.
    static std::string LocalizeAndReplace(std::string_view id, std::string_view key, std::string_view value);
    // "+15%" for 15.
    static std::string PlusPercent(int percent);

    // The current game language ("ru", "en", or another code of the configuration's languages).
    static const std::string& language();
    static void setLanguage(std::string lang);
    // The language a start takes: the settings text under "lang" when that key exists, else "ru"
    // when the system language is Russian, else "en".
    static std::string resolveLanguage(const SettingsStore& settings, const AppInfo& app);

    // The settings key of the text override for this app version.
    static std::string overrideKey();
    // Loads and publishes the table as the shell's start-up does: the override when it is stored
    // and non-empty, else the packed "Data/local"; sprite markers prepared in `ru` and `en`. An
    // override that fails to load is logged, deleted from the settings store, and the packed
    // document is used; only a failing packed document fails, leaving the published table as it was.
    static LoadResult loadTable();
    // loadTable, then the language from the settings store and the device.
    static LoadResult init();
};

}  // namespace vh
