/*
 * Turns a design document into linked, derived tables and decides at start whether a stored copy
 * or the packed one supplies them. `init` checks the stored copy's marker, hands its text to
 * `build` and otherwise falls back to the packed resource. `build` fills a DesignData of its own,
 * so a throw leaves the published data as it was. `replaceData` runs the same `build` as a trial
 * and stores the text under the key that `init` reads at the next start. The steps inside `build`
 * depend on their order: base strings become numbers before the sorts and the cost split use them.
 */
#include "data/static_database.h"

#include <algorithm>
#include <cmath>

#include "data/loader.h"
#include "platform/destroy_list.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "values/utils.h"

namespace vh {

namespace {

// Sole owner of the database. `init` fills the slot as its last step and the DestroyList callback
// empties it, so a non-null `instance()` means a load that went through.
std::unique_ptr<StaticDatabase>& instanceSlot() {
    static std::unique_ptr<StaticDatabase> slot;
    return slot;
}

// Gives the fault as table, attribute and row, for example "building._type of row 'x': empty
// link". It never returns, so callers may dereference the link on the next line.
[[noreturn]] void emptyLink(const char* table, const std::string& row, const char* attribute) {
    throw DataLoadError(DataLoadError::Kind::EmptyLink,
                        std::string(table) + "." + attribute + " of row '" + row + "': empty link");
}

constexpr int kMaxCostSplitPasses = 30;

// Values between 0.99999 and 1.0001 count as a neutral factor of 1, so float rounding does not
// turn an upgrade without a multiplier into a multiplicative one. Zero and negative values do pass
// here and are turned away by the sign check in the split.
bool isMultiplicative(float modifierMult) {
    return modifierMult > 1.0001f || modifierMult < 0.99999f;
}

}  // namespace

StaticDatabase* StaticDatabase::instance() {
    return instanceSlot().get();
}

// The app version is part of the key, so a copy stored under one version is not picked up by
// another.
std::string StaticDatabase::contentKey() {
    return "DATA_CONTENT_" + platform().app().version;
}

// For "###12###..." the text between the marks is "12" and the result is Number 12. With no mark,
// or only one, the result is Missing; "######" has an empty middle and ends as Invalid.
VersionMarker StaticDatabase::getVersion(std::string_view data) {
    const size_t first = data.find("###");
    if (first == std::string_view::npos) return {};
    const size_t second = data.find("###", first + 3);
    if (second == std::string_view::npos) return {};
    const std::string_view inner = data.substr(first + 3, second - first - 3);
    try {
        if (inner.empty()) throw ConversionError(DataLoadError::Kind::BadNumber, "empty");
        return {VersionMarker::Kind::Number, GLoader::fnString2int(inner)};
    } catch (const ConversionError&) {
        return {VersionMarker::Kind::Invalid, -1};
    }
}

// Counts links until a row without prev or one whose depth is already known. For c -> b -> a with
// nothing computed, c takes two steps and returns 3; if b already holds 2, c returns 1 + 2. This
// makes the result independent of row order.
int StaticDatabase::getDeep(GResearch& research, size_t rowCount) {
    // Walks the chain instead of recursing, so a cycle in downloaded data ends in an error.
    int steps = 0;
    for (GResearch* r = &research;; r = r->prev) {
        if (!r->prev) return steps + 1;
        if (r->deep != 0) return steps + r->deep;
        // A chain without a cycle has fewer links than there are rows, so more steps than rows can
        // only mean a row was visited twice.
        if (static_cast<size_t>(++steps) > rowCount)
            throw DataLoadError(DataLoadError::Kind::Invalid, "research prev cycle " + research.id);
    }
}

std::shared_ptr<DesignData> StaticDatabase::build(std::string_view text, bool remote,
                                                  std::shared_ptr<const BuildingsDB> catalogue) {
    GLoader loader;
    loader.load(text);
    std::shared_ptr<DesignData> data = loader.data();
    DesignData& d = *data;
    d.buildings = std::move(catalogue);

    for (GTutorial* t : d.table<GTutorial>().items) {
        t->text = Utils::prepare4TmpSprite(t->text);
        t->textEn = Utils::prepare4TmpSprite(t->textEn);
    }

    GGlobal::init0(d);
    const GConfig& config = *d.global.config;

    Table<GBuilding>& buildings = d.table<GBuilding>();
    // Walks `rows` rather than `items`, because `items` is about to be sorted; the per-type
    // building lists therefore stay in row order.
    for (const auto& row : buildings.rows) {
        GBuilding& b = *row;
        // An empty base string leaves the default value in place instead of being converted.
        if (!b.baseCost.empty()) b.cost = EngNotation(b.baseCost);
        if (!b.baseProduction.empty()) b.production = EngNotation(b.baseProduction);
        if (!b.baseWarehouse.empty()) b.warehouse = EngNotation(b.baseWarehouse);
        b.size = Point(b.sizeX, b.sizeY);
        b.assetsNew = d.buildings ? d.buildings->_FindById(b.id) : nullptr;
        if (!b._type) emptyLink("building", b.id, "_type");
        b.type = static_cast<BuildingType>(b._type->value);
        b._type->buildings.push_back(&b);
    }
    // Stable, so rows of equal cost keep document order.
    std::stable_sort(buildings.items.begin(), buildings.items.end(),
                     [](const GBuilding* a, const GBuilding* b) { return a->cost < b->cost; });

    Table<GResearch>& research = d.table<GResearch>();
    for (const auto& row : research.rows) {
        GResearch& r = *row;
        r.cost = EngNotation(r.baseCost);
        if (!r.currency) emptyLink("research", r.id, "currency");
        r.deep = getDeep(r, research.rows.size());
        for (GBuilding* b : r.buildings) {
            if (!b) continue;
            // A building claimed by two researches is logged but accepted, and the later research
            // row becomes its link.
            if (b->research) Log::error("building " + b->id + " already has research " + b->research->id);
            b->research = &r;
        }
    }
    std::stable_sort(research.items.begin(), research.items.end(),
                     [](const GResearch* a, const GResearch* b) { return a->cost < b->cost; });

    for (const auto& row : d.table<GUpgrade>().rows) {
        GUpgrade& u = *row;
        u.cost = EngNotation(u.baseCost);
        if (!u._type) emptyLink("upgrade", u.id, "_type");
        u.type = static_cast<UpgradeType>(u._type->value);
        // Upgrades are appended in row order, so the front of a building's list is the first
        // upgrade row that names it.
        for (GBuilding* b : u.buildings)
            if (b) b->upgrades.push_back(&u);
        // -1 in the document means no practical limit. The large number lets level checks compare
        // without a special case.
        if (u.maxLevel == -1) u.maxLevel = 999999;
    }

    // Each pass turns one level step of a multiplicative upgrade into two finer ones. By thirty
    // passes the square roots are 1 in single precision and a pass only halves the cost: a larger
    // count is a broken document, and billions of passes would hang the start.
    const int passes = config.upgradeCostSplit;
    if (passes > kMaxCostSplitPasses)
        throw DataLoadError(DataLoadError::Kind::Invalid,
                            "config upgrade_cost_split out of range " + std::to_string(passes));
    for (const auto& row : d.table<GUpgrade>().rows) {
        GUpgrade& u = *row;
        if (passes <= 0 || !isMultiplicative(u.modifierMult)) continue;
        // Written as negated comparisons so that NaN is refused too, before any square root or
        // division.
        if (!(u.costModifier > 0.0f) || !(u.modifierMult > 0.0f)) {
            Log::error("upgrade " + u.id + " has a factor that is not positive, cost split skipped");
            continue;
        }
        // With cost 30 and a cost factor of 4, one pass gives factor 2 and cost 30 / (2 + 1) = 10,
        // so two steps of 10 and 20 add up to the old 30. A multiplier of 1.21 becomes 1.1, and
        // two such steps give 1.21 again. The new factor must be computed before the division.
        for (int i = 0; i < passes; ++i) {
            u.costModifier = std::sqrt(u.costModifier);
            u.cost = u.cost / (u.costModifier + 1.0f);
            u.modifierMult = std::sqrt(u.modifierMult);
        }
    }

    for (GTutorial* t : d.table<GTutorial>().items) {
        t->mode = asciiLower(t->mode);
        t->target = asciiLower(t->target);
    }

    const std::vector<GLevel*>& levels = d.table<GLevel>().items;
    // Writing the bound as `i + 1 < size` keeps an empty table from wrapping the unsigned size.
    // The first level keeps a null prev and the last a null next.
    for (size_t i = 0; i + 1 < levels.size(); ++i) {
        levels[i]->next = levels[i + 1];
        levels[i + 1]->prev = levels[i];
    }

    GGlobal::init(d);
    d.global.config->hello =
        config.hello + ", " + (remote ? std::string("remote") : "embedded" + config.version);
    return data;
}

StaticDatabase::InitResult StaticDatabase::init() {
    if (StaticDatabase* db = instance()) return {true, db->remote_, ""};

    // Leaves the slot empty, so a later `init` tries the whole load again.
    auto fail = [](const std::string& why) {
        Log::error("design data failed to load: " + why);
        return InitResult{false, false, why};
    };
    std::shared_ptr<BuildingsDB> catalogue;
    try {
        catalogue = std::make_shared<BuildingsDB>();
        catalogue->Init();
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    Log::info("Loading Data/data");

    SettingsStore& settings = platform().settings();
    const std::string key = contentKey();
    const std::string stored = settings.GetString(key);
    std::shared_ptr<DesignData> data;
    bool remote = false;
    if (!stored.empty()) {
        const VersionMarker marker = getVersion(stored);
        // A copy whose marker is invalid or of another version is passed over but stays in the
        // settings; only one that fails to load is deleted. A missing marker reaches the version
        // comparison as -1.
        if (marker.kind == VersionMarker::Kind::Invalid) {
            Log::warning("config version marker invalid");
        } else if (marker.value != Settings::CONFIG_VERSION) {
            Log::warningF("config version not compatible {0}, {1}", marker.value, Settings::CONFIG_VERSION);
        } else {
            try {
                // Thrown inside the try so an oversized copy is dropped the same way as a broken
                // one.
                if (stored.size() > kMaxDocumentBytes) throw std::runtime_error("document too large");
                data = build(stored, true, catalogue);
                remote = true;
            } catch (const std::exception& e) {
                // A broken copy would otherwise fail every start until the app is updated.
                Log::error(std::string("stored design data dropped: ") + e.what());
                settings.DeleteKey(key);
                settings.Save();
            }
        }
    }
    if (!data) {
        const std::optional<std::string> packed = platform().resources().readText("Data/data");
        if (!packed) return fail("packed Data/data not found");
        try {
            data = build(*packed, false, catalogue);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
    }

    std::unique_ptr<StaticDatabase> db(new StaticDatabase());
    // Keeps its own reference before the pointer is moved into `publish` below.
    db->data_ = data;
    db->buildings_ = catalogue;
    db->remote_ = remote;
    DesignData::publish(std::move(data));
    instanceSlot() = std::move(db);
    DestroyList::Register([] { instanceSlot().reset(); });
    Log::info("Loading Data/data done");
    return {true, remote, ""};
}

StaticDatabase::ReplaceResult StaticDatabase::replaceData(std::string_view text) {
    const VersionMarker marker = getVersion(text);
    switch (marker.kind) {
        case VersionMarker::Kind::Missing:
            return {ReplaceOutcome::NoMarker, -1, ""};
        case VersionMarker::Kind::Invalid:
            return {ReplaceOutcome::InvalidMarker, -1, ""};
        case VersionMarker::Kind::Number:
            break;
    }
    if (marker.value != Settings::CONFIG_VERSION) return {ReplaceOutcome::WrongVersion, marker.value, ""};
    try {
        if (text.size() > kMaxDocumentBytes) throw std::runtime_error("document too large");
        std::shared_ptr<const BuildingsDB> catalogue;
        if (instance()) {
            catalogue = instance()->buildings_;
        } else {
            auto fresh = std::make_shared<BuildingsDB>();
            fresh->Init();
            catalogue = fresh;
        }
        // The result is discarded on purpose: only the absence of an exception matters, and the
        // running level keeps the data it started with.
        build(text, true, catalogue);
    } catch (const std::exception& e) {
        Log::error(std::string("replaceData rejected: ") + e.what());
        return {ReplaceOutcome::FailedLoad, marker.value, e.what()};
    }
    Log::info("replaceData");
    SettingsStore& settings = platform().settings();
    settings.SetString(contentKey(), std::string(text));
    settings.Save();
    return {ReplaceOutcome::Stored, marker.value, ""};
}

}  // namespace vh
