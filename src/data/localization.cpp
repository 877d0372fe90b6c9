/*
 * Turns a localisation document into rows and answers text lookups by key. Data flows one way:
 * `loadTable` picks the stored override or the packed text, `GDLoader::load` builds a table of its
 * own from it, the sprite markers are prepared in that table, and `assignStaticInstances` puts it
 * into one static slot. `GDItem`'s static lookups, and through them `Localize`, read only that
 * slot. Until something is published they see an empty table, so a non-empty key comes back in its
 * missing form `$'key'`.
 */
#include "data/localization.h"

#include <pugixml.hpp>

#include "data/loader.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/text_format.h"
#include "values/utils.h"

namespace vh {

namespace {

// A function-local static is built on first use, so a lookup made during static initialisation
// still finds a valid, empty slot.
std::shared_ptr<LocalTable>& publishedSlot() {
    static std::shared_ptr<LocalTable> slot;
    return slot;
}

// Lets accessors that return references answer before any table exists.
const LocalTable& emptyTable() {
    static const LocalTable table;
    return table;
}

// The reference holds no share of the table: it is good only until the next publication.
const LocalTable& published() {
    const std::shared_ptr<LocalTable>& t = publishedSlot();
    return t ? *t : emptyTable();
}

// Rows read only text, so the reader never resolves a reference; it still needs tables to hold.
const DesignData& noTables() {
    // Static because `RowReader` keeps a reference to it rather than a copy.
    static const DesignData data;
    return data;
}

}  // namespace

// ---- GDItem ------------------------------------------------------------------------------------

void GDItem::init(RowReader& r) {
    // The order decides which fault is reported: a row lacking both `ru` and `de` names `ru`.
    static constexpr std::tuple kColumns{
        Column{"en", &GDItem::en},      Column{"ru", &GDItem::ru},      Column{"de", &GDItem::de},
        Column{"pt", &GDItem::pt},      Column{"pt_br", &GDItem::ptBr}, Column{"es", &GDItem::es},
        Column{"es_mx", &GDItem::esMx}, Column{"fr", &GDItem::fr},
    };
    r.columns(*this, kColumns);
}

const std::vector<GDItem*>& GDItem::items() {
    return published().items;
}
const std::unordered_map<std::string, GDItem*>& GDItem::itemsMap() {
    return published().itemsMap;
}
GDItem& GDItem::get(std::string_view id) {
    return published().get(id);
}

GDItem* GDItem::getOrDefault(std::string_view id, GDItem* def) {
    GDItem* row = published().find(id);
    return row ? row : def;
}

// The slot gives up its share of the old table. If nobody else holds one, the old rows are
// destroyed, and `GDItem` pointers taken from earlier lookups dangle.
void publishLocalTable(std::shared_ptr<LocalTable> table) {
    publishedSlot() = std::move(table);
}
// Holding the result keeps its rows alive across a later publication.
std::shared_ptr<const LocalTable> publishedLocalTable() {
    return publishedSlot();
}

// ---- GDLoader ----------------------------------------------------------------------------------

GDLoader::GDLoader() = default;

const std::vector<GDItem*>& GDLoader::listGDItem() const {
    return (table_ ? *table_ : emptyTable()).items;
}
const std::unordered_map<std::string, GDItem*>& GDLoader::mapGDItem() const {
    return (table_ ? *table_ : emptyTable()).itemsMap;
}

// Searches this loader's own table, so it finds rows that have not been published yet.
GDItem* GDLoader::fnString2GDItem(std::string_view text) const {
    return GLoader::utilGetItem(mapGDItem(), text, true);
}

int GDLoader::fnString2int(std::string_view text) {
    return GLoader::fnString2int(text);
}
float GDLoader::fnString2float(std::string_view text) {
    return GLoader::fnString2float(text);
}
bool GDLoader::fnString2bool(std::string_view text) {
    return GLoader::fnString2bool(text);
}
int64_t GDLoader::fnString2long(std::string_view text) {
    return GLoader::fnString2long(text);
}

void GDLoader::load(std::string_view text, const std::optional<std::string>& preset) {
    preset_ = preset;
    // Must outlive `root`, `container` and `nodes`, which are only handles into this document.
    pugi::xml_document doc;
    int64_t stamp = 0;
    const pugi::xml_node root = openDocument(text, doc, stamp);

    // Searches the whole tree below the root, so the container need not be a direct child.
    const pugi::xml_node container = root.find_node([](const pugi::xml_node& n) {
        return n.type() == pugi::node_element && std::string_view(n.name()) == GDItem::kContainer;
    });
    if (!container)
        throw DataLoadError(DataLoadError::Kind::MissingContainer,
                            std::string("missing container ") + GDItem::kContainer);

    auto table = std::make_shared<LocalTable>();
    std::vector<pugi::xml_node> nodes;
    for (const pugi::xml_node& child : container.children()) {
        if (child.type() != pugi::node_element) continue;
        const pugi::xml_attribute idAttr = child.attribute("id");
        // The number in the message counts from zero: a third row without an id is reported as #2.
        if (!idAttr)
            throw DataLoadError(
                DataLoadError::Kind::MissingAttribute,
                format("{0}.id of row #{1}: missing attribute", GDItem::kContainer, table->rows.size()));
        auto row = std::make_unique<GDItem>();
        row->id = idAttr.value();
        row->_indexInArray = static_cast<int>(table->rows.size());
        // Assignment overwrites: with ids "Gold" and then "gold" both rows stay in `items`, but
        // the key "gold" leads to the second.
        table->itemsMap[asciiLower(row->id)] = row.get();
        table->items.push_back(row.get());
        // Moving the pointer leaves the row where it is on the heap, so the raw pointers stored
        // just above stay valid.
        table->rows.push_back(std::move(row));
        nodes.push_back(child);
    }

    // A second pass, because an override row may stand below the row it overrides; by now every id
    // is in the map.
    for (size_t i = 0; i < table->rows.size(); ++i) {
        GDItem& row = *table->rows[i];
        pugi::xml_node presetNode;
        if (preset_) {
            // With preset "b", the row "hello" looks for "hello#b". `nodes` and `rows` grow in
            // step, so the row's index also finds its element.
            if (const GDItem* p = table->find(row.id + "#" + *preset_))
                presetNode = nodes[static_cast<size_t>(p->_indexInArray)];
        }
        RowReader reader(noTables(), nodes[i], presetNode, preset_, GDItem::kContainer, row.id);
        row.init(reader);
    }

    // Set only once every row has been read, so a throw above leaves the previous table and
    // timestamp in place.
    timestamp = stamp;
    table_ = std::move(table);
}

// Shares the table instead of handing it over, so the loader can still be queried afterwards.
// Without a loaded table the published one stays.
void GDLoader::assignStaticInstances() {
    if (table_) publishLocalTable(table_);
}

// ---- Localization ------------------------------------------------------------------------------

std::string Localization::Localize(std::string_view key, std::string_view lang) {
    if (key.empty()) return "";
    if (const GDItem* row = GDItem::getOrDefault(key)) return lang == "ru" ? row->ru : row->en;
    return "$'" + std::string(key) + "'";
}

std::string Localization::localizedWithFallback(std::string_view key, std::string_view fallbackKey) {
    std::string text = Localize(key);
    // The emptiness test guards `front()`. An existing but empty text is returned as it is,
    // without trying the fallback.
    if (!text.empty() && text.front() == '$') return Localize(fallbackKey);
    return text;
}

std::string Localization::LocalizeAndReplace(std::string_view id, std::string_view key,
                                             std::string_view value) {
    std::string text = Localize(id);
    // An empty key would match at every position without moving `from` forward, and the loop would
    // never end.
    if (key.empty()) return text;
    std::string out;
    size_t from = 0;
    // The search resumes behind the match in the source text, so inserted values are not scanned
    // again and a value containing the key cannot loop. For "a X b X" with X replaced by 5, the
    // pieces are "a ", "5", " b ", "5" and an empty tail.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, from)) {
        out.append(text, from, at - from);
        out.append(value);
        from = at + key.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string Localization::PlusPercent(int percent) {
    return format("+{0}%", percent);
}

const std::string& Localization::language() {
    return currentLanguage();
}
void Localization::setLanguage(std::string lang) {
    setCurrentLanguage(std::move(lang));
}

std::string Localization::resolveLanguage(const SettingsStore& settings, const AppInfo& app) {
    // A stored language is taken unchecked; with a code other than "ru", `Localize` gives English.
    if (settings.HasKey("lang")) return settings.GetString("lang");
    return app.systemLanguage == "Russian" ? "ru" : "en";
}

std::string Localization::overrideKey() {
    // The version is part of the key, so an override stored for one version is not picked up by
    // another.
    return "LOCAL_CONTENT_" + platform().app().version;
}

Localization::LoadResult Localization::loadTable() {
    Log::info("Loading Data/local");
    GDLoader loader;
    bool fromOverride = false;

    SettingsStore& settings = platform().settings();
    const std::string key = overrideKey();
    const std::string stored = settings.GetString(key);
    if (!stored.empty()) {
        try {
            loader.load(stored);
            fromOverride = true;
        } catch (const DataLoadError& e) {
            // Left in place, a broken override would take every later start down with it.
            Log::error(std::string("stored localization dropped: ") + e.what());
            settings.DeleteKey(key);
            settings.Save();
        }
    }
    if (!fromOverride) {
        // Both failure paths return through here before anything is published.
        auto fail = [](const std::string& why) {
            Log::error("localization failed to load: " + why);
            return LoadResult{false, false, why};
        };
        const std::optional<std::string> packed = platform().resources().readText("Data/local");
        if (!packed) return fail("packed Data/local not found");
        try {
            loader.load(*packed);
        } catch (const DataLoadError& e) {
            return fail(e.what());
        }
    }

    // Done before publication so that no lookup sees unprepared text. One of the two loads has
    // succeeded here, so `table()` is not null.
    for (const std::unique_ptr<GDItem>& row : loader.table()->rows) {
        row->ru = Utils::prepare4TmpSprite(row->ru);
        row->en = Utils::prepare4TmpSprite(row->en);
    }
    loader.assignStaticInstances();
    return {true, fromOverride, ""};
}

Localization::LoadResult Localization::init() {
    LoadResult result = loadTable();
    // Runs even when the table failed to load, so the language is set in either case.
    setLanguage(resolveLanguage(platform().settings(), platform().app()));
    return result;
}

}  // namespace vh
