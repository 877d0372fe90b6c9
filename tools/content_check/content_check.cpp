#include "content_check.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "data/building_catalogue.h"
#include "data/level_data.h"
#include "data/loader.h"
#include "data/localization.h"
#include "data/static_database.h"
#include "engine/backend.h"
#include "engine/clip.h"
#include "engine/engine.h"
#include "engine/rich_text.h"
#include "engine/templates.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "presentation/art_names.h"
#include "presentation/building_view_proxy.h"
#include "presentation/global.h"
#include "presentation/presentation_templates.h"
#include "presentation/sound_names.h"
#include "simulation/systems/store_system.h"
#include "values/cell_position_utils.h"
#include "values/station_cell.h"
#include "values/utils.h"

namespace vh {

namespace {

// The keys that code names outright rather than building them from design rows.
constexpr const char* kFixedKeys[] = {
    "Error.Title",       // the error dialog
    "Error.DiskFull",    // the save file could not be written
    "UpdateGame.Title",  // the update window, when the content server asks for a newer version
    "UpdateGame.Text",
    "UpdateGame.Button",
    "Consent.Title",  // the consent window before the first game of a version
    "Consent.Text",
    "Consent.Accept",
    // the settings menu and the rate dialog
    "Menu.Title",
    "Menu.Sound",
    "Menu.Music",
    "Menu.Vibration",
    "Menu.On",
    "Menu.Off",
    "Menu.Language",
    "Menu.RateGame",
    "Menu.Support",
    "Menu.PrivacyPolicy",
    "Menu.Community",
    "Menu.MusicBy",
    "Menu.ResetProgress",
    "Menu.ResetProgress1",
    "Menu.ResetProgress2",
    "Menu.RateTitle",
    "Menu.RateText",
    "Menu.RateButton",
    // the store's price buttons and cards
    "purchased",
    "Activated",
    "Select",
    "Selected",
    "you_have",
    "store.WatchAD",
    "store.NoAds",
    // the station purchase dialog
    "open_station",
    "BuyStation.Tooltip",
    "BuyStation.Tooltip_tutorial",
    // the welcome-back dialog
    "resumegame.title",
    "resumegame.continue",
    "resumegame.offers",
    "resumegame.timepassed",
    "income_x",
    "remove_all_weeds",
    // the world map
    "world.title",
    // the map's bars, task panel and tutorial dialog
    "hud.sell",
    "hud.build",
    "hud.erase",
    "hud.store",
    "hud.menu",
    "hud.map",
    "hud.tasks",
    "hud.level_info",
    "tutorial.next",
    // the build panel
    "bus.title",
    "build",
    "built",
    "research",
    "upgrade",
    "Level",
    "you_have_plates",
    // the map's edit modes
    "edit.ok",
    "edit.cancel",
    "build.help",
    "extend.help",
    "erase.help",
    "Build.SingleBuilding",
    // the level info and the level-completed panel
    "levelinfo.title",
    "levelinfo.goals",
    "levelinfo.rewards",
    "levelinfo.next",
    "levelcompleted.title",
    "levelcompleted.next",
};

// The map popups' texts, each key with the placeholders the popups fill in.
const std::map<std::string, std::set<std::string>>& popupKeys() {
    static const std::map<std::string, std::set<std::string>> keys = {
        {"obstaclepopup.title", {}},
        {"weedpopup.title", {}},
        {"weedpopup.remove", {"{count}"}},
        {"weedpopup.use_tool", {}},
        {"obstaclepopup.hp", {"{hp}", "{total}"}},
        {"obstaclepopup.use_tool", {}},
        {"obstaclepopup.engineers", {}},
        {"popup.watch_video", {}},
        {"driverpopup.title", {}},
        {"Upgrade_dialog.title", {}},
        {"Upgrade_dialog.desc.ad", {"{levels}"}},
        {"Upgrade_dialog.desc.gold", {"{levels}"}},
        {"EconomyWarning.Title", {}},
        {"EconomyWarning.Description", {"{warehouse}", "{lose}"}},
        {"AscensionDialog.Title", {}},
        {"AscensionDialog.Description", {"{procent}", "{level}"}},
        {"AscensionDialog.Button", {"{procent}"}},
    };
    return keys;
}

// The building info's warning boxes, each key with the placeholders the popup fills in.
const std::map<std::string, std::set<std::string>>& warningKeys() {
    static const std::map<std::string, std::set<std::string>> keys = {
        {"InfoWarning.warehouse.sparks.title", {}},
        {"InfoWarning.warehouse.sparks", {"{lose}"}},
        {"InfoWarning.office.zzz.title", {}},
        {"InfoWarning.office.zzz", {"{percent}", "{prod}", "{max_prod}"}},
        {"InfoWarning.office.sparks.title", {}},
        {"InfoWarning.office.sparks", {"{percent}", "{prod}", "{max_prod}"}},
        {"infowarning.overflow.title", {}},
        {"InfoWarning.office.zzz.overflow", {"{credits}"}},
        {"InfoWarning.Factory.sparks.title", {}},
        {"InfoWarning.Factory.sparks", {"{percent}", "{prod}", "{max_prod}"}},
        {"InfoWarning.Factory.zzz.title", {}},
        {"InfoWarning.Factory.zzz.ships", {}},
        {"InfoWarning.Factory.zzz", {"{percent}", "{prod}", "{max_prod}"}},
        {"infoWarning.NotEnoughResources.Caption", {}},
        {"InfoWarning.ship.zzz.money", {"{credits}"}},
        {"infoWarning.NoFactory.Caption", {}},
        {"infoWarning.NoFactory.Description", {}},
        {"InfoWarning.ship.zzz.overflow", {"{credits}"}},
        {"InfoWarning.ship.zzz.title", {}},
        {"InfoWarning.ship.zzz.unprofitable", {"{prod}", "{cost}", "{lifetime}"}},
        {"advice", {}},
        {"InfoWarning.ship.refiller", {}},
    };
    return keys;
}

// The consent text marks its two links, the terms of service and the privacy policy, each between
// two occurrences of its marker.
constexpr const char* kConsentKey = "Consent.Text";
constexpr const char* kConsentMarkers[] = {"<1>", "<2>"};

// The skin every new game owns; it has no store row.
constexpr const char* kDefaultSkin = "skin_0";

// The store tabs that exist whether or not a row names their seller: gold and bought skins.
constexpr int kFixedStoreTabs[] = {4, 5};

// The scene part of a level's map: present, with an area (the root's box collider) that covers
// the whole of every cell, so the path grid and the camera's tap area reach them all. Only the
// area is checked here; the presentation's loader reads the rest and fails loudly on it.
std::vector<std::string> checkMapScene(const std::string& name, const std::string& text,
                                       const LevelMap& map) {
    const std::string where = "Maps/" + name + ": ";
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("scene") || !doc["scene"].is_object())
        return {where + "no scene part"};
    const nlohmann::json& scene = doc["scene"];
    const auto pair = [](const nlohmann::json& v) {
        return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
    };
    if (!scene.contains("area") || !scene["area"].is_object() || !scene["area"].contains("center") ||
        !scene["area"].contains("size") || !pair(scene["area"]["center"]) || !pair(scene["area"]["size"]))
        return {where + "the scene has no area (center and size)"};
    const double cx = scene["area"]["center"][0].get<double>(), cy = scene["area"]["center"][1].get<double>();
    const double hw = scene["area"]["size"][0].get<double>() / 2,
                 hh = scene["area"]["size"][1].get<double>() / 2;
    constexpr double kRow = CellPositionUtils::CELL_HEIGHT_UNITS;
    for (const LevelMap::Station& s : map.stations) {
        for (const StationCell& c : s.cells) {
            const double x = c.x, y = c.y * kRow;
            if (x - 0.5 < cx - hw || x + 0.5 > cx + hw || y - kRow / 2 < cy - hh || y + kRow / 2 > cy + hh)
                return {where + "the scene's area leaves out cell " + c.pos().ToString()};
        }
    }
    return {};
}

class Checker {
  public:
    std::vector<std::string> run() {
        loadCatalogue();
        loadDesign();
        loadLocalization();
        loadMaps();
        checkCodeArt();
        if (design_) {
            checkDesignRows();
            checkCatalogueAgainstDesign();
            checkMaps();
            checkGoldForGoals();
            checkTiersReachable();
            checkTutorialTargets();
            checkStore();
            if (local_) checkImpliedKeys();
        }
        if (local_) checkLocalizationRows();
        if (design_) checkBuildingArt();
        checkTextSprites();
        checkSvgDashes();
        return std::move(problems_);
    }

  private:
    void problem(std::string line) { problems_.push_back(std::move(line)); }

    std::optional<std::string> read(const std::string& name) {
        std::optional<std::string> text = platform().resources().readText(name);
        if (!text) problem(name + ": missing");
        return text;
    }

    // ---- loading -------------------------------------------------------------------------------

    void loadCatalogue() {
        const std::optional<std::string> text = read("NewBuildings");
        if (!text) return;
        try {
            LogCapture quiet;
            catalogue_ = NewBuildings::parse(*text);
        } catch (const std::exception& e) {
            problem(std::string("NewBuildings: ") + e.what());
        }
    }

    void loadDesign() {
        const std::optional<std::string> text = read("Data/data");
        if (!text) return;
        auto db = std::make_shared<BuildingsDB>(catalogue_.value_or(NewBuildings{}));
        db->Init();
        LogCapture log;
        try {
            design_ = StaticDatabase::build(*text, false, db);
        } catch (const std::exception& e) {
            problem(std::string("Data/data: ") + e.what());
        }
        // The build logs what it tolerates but a player would notice (a building claimed twice...).
        for (const std::string& line : log.errors()) problem("Data/data: " + line);
    }

    void loadLocalization() {
        const std::optional<std::string> text = read("Data/local");
        if (!text) return;
        try {
            GDLoader loader;
            loader.load(*text);
            local_ = loader.table();
        } catch (const std::exception& e) {
            problem(std::string("Data/local: ") + e.what());
        }
    }

    void loadMaps() {
        // Every map file, whether or not a level names it, so that a stray or misnamed map shows.
        std::set<std::string> names;
        const std::filesystem::path dir = platform().resources().root() / "Maps";
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.is_regular_file()) names.insert(entry.path().filename().string());
        if (design_)
            for (const GLevel* level : design_->table<GLevel>().items) names.insert(level->id);
        for (const std::string& name : names) {
            const std::string resource = "Maps/" + name;
            if (!Resources::isValidName(resource) || !platform().resources().exists(resource)) {
                problem(resource + ": missing (level " + name + ")");
                continue;
            }
            const std::optional<std::string> text = platform().resources().readText(resource);
            std::string error;
            std::optional<LevelMap> map = text ? LevelMap::parse(*text, &error) : std::nullopt;
            if (!map) {
                problem(resource + ": " + (text ? error : std::string("unreadable")));
                continue;
            }
            for (std::string& p : checkMapScene(name, *text, *map)) problem(std::move(p));
            const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
            if (doc.is_object() && doc.contains("scene") && doc["scene"].is_object())
                scenes_[name] = doc["scene"];
            maps_.emplace(name, std::move(*map));
        }
    }

    // ---- the design document on its own -------------------------------------------------------

    void checkDesignRows() {
        const DesignData& d = *design_;
        for (const GLevel* level : d.table<GLevel>().items)
            if (std::count(level->rewards.begin(), level->rewards.end(), nullptr) > 0)
                problem("Data/data: level " + level->id + " has an empty rewards entry");
        for (const GResearch* r : d.table<GResearch>().items)
            if (std::count(r->buildings.begin(), r->buildings.end(), nullptr) > 0)
                problem("Data/data: research " + r->id + " has an empty buildings entry");
        for (const GUpgrade* u : d.table<GUpgrade>().items)
            if (std::count(u->buildings.begin(), u->buildings.end(), nullptr) > 0)
                problem("Data/data: upgrade " + u->id + " has an empty buildings entry");

        // The purchase dialog offers an only-gold area for its gold price alone; without one the
        // area cannot be bought at all.
        for (const GStation* s : d.table<GStation>().items)
            if (s->onlyGold && s->goldPrice <= 0)
                problem("Data/data: station " + s->id + " is sold for gold only but has no gold price");

        // Amounts below a thousand show as whole numbers, so a rate under one a second reads as 0
        // on every panel that shows it.
        for (const GBuilding* b : d.table<GBuilding>().items)
            if (b->production > EngNotation::zero && b->production < EngNotation(1, 0))
                problem("Data/data: building " + b->id + " makes " + b->baseProduction +
                        " a second, which the game shows as 0");

        for (const GGoal* g : d.table<GGoal>().items) {
            const std::string where = "Data/data: goal " + g->id;
            if (!g->level) problem(where + " has no level");
            if (g->type == "credits" || g->type == "all_stations") continue;
            const bool kind = g->type == "buildings_type";
            if (!kind && g->type != "buildings") {
                problem(where + " has the unknown type '" + g->type + "'");
                continue;
            }
            if (kind ? !d.table<GBuildingType>().find(g->value) : !d.table<GBuilding>().find(g->value))
                problem(where + " names no " + (kind ? "building type" : "building") + " '" + g->value + "'");
            try {
                GLoader::fnString2int(g->count);
            } catch (const ConversionError&) {
                problem(where + " has a count that is not an integer: '" + g->count + "'");
            }
        }
    }

    // ---- the store's rows and art ---------------------------------------------------------------

    void needArt(const std::string& sprite, const std::string& because) {
        // One line per file, naming the first thing that needs it.
        const std::string resource = sprite + ".svg";
        if (!checkedArt_.insert(resource).second) return;
        if (!Resources::isValidName(resource) || !platform().resources().exists(resource))
            problem(resource + ": missing (" + because + ")");
    }

    void checkStore() {
        const DesignData& d = *design_;
        // Screens sell these rows by id; a download without one would leave a button with nothing.
        for (std::string_view id : StoreItemIDS::all)
            if (!d.table<GStore>().find(id)) problem("Data/data: the store has no row " + std::string(id));
        std::set<std::string> skins = {kDefaultSkin};
        for (const GStore* s : d.table<GStore>().items) {
            if (s->type == StoreItemTypes::Premium) skins.insert(s->valueStr.begin(), s->valueStr.end());
            if (s->icon.empty()) {
                problem("Data/data: store item " + s->id + " has no icon");
                continue;
            }
            needArt("Sprites/store/" + s->icon, "store item " + s->id);
        }
        std::set<int> tabs(std::begin(kFixedStoreTabs), std::end(kFixedStoreTabs));
        for (const GStore* s : d.table<GStore>().items)
            if (s->seller != 0) tabs.insert(s->seller);
        for (int tab : tabs)
            needArt(std::string(art::kStoreTabIcons) + std::to_string(tab),
                    "store tab " + std::to_string(tab));
        for (const std::string& skin : skins) {
            if (skin.empty()) continue;
            needArt(std::string(art::kSkinPreviews) + skin, "skin " + skin);
            for (std::string_view tile : art::kSkinTiles)
                if (!tile.empty())
                    needArt(std::string(art::kSkins) + skin + "/" + std::string(tile), "skin " + skin);
        }
        for (const GTutorial* step : d.table<GTutorial>().items)
            if (!step->image.empty())
                needArt(std::string(art::kTutorialPictures) + step->image, "tutorial " + step->id);
        // The research list shows a research's price with its currency's inline sprite.
        for (const GResearch* r : d.table<GResearch>().items)
            if (r->currency)
                needArt(std::string(art::kTextSpritePrefix) + r->currency->id,
                        "research " + r->id + "'s currency");
    }

    // ---- the art, clips and sounds the code names ------------------------------------------------

    void checkCodeArt() {
        const std::string because = "named by the game";
        for (std::string_view sprite : art::kSprites) needArt(std::string(sprite), because);
        for (const art::Numbered* family : art::kNumbered)
            for (int n = family->first; n <= family->last; ++n) needArt(family->name(n), because);
        for (std::string_view sprite : art::kTextSprites)
            needArt(std::string(art::kTextSpritePrefix) + std::string(sprite), "an inline sprite " + because);
        for (std::string_view icon : art::kNotificationIcons)
            needArt(std::string(art::kTextSpritePrefix) + std::string(icon),
                    "a notification icon " + because);
        for (std::string_view name : art::kClips) checkClip(std::string(name));
        auto sound = [&](std::string_view name) {
            for (const char* folder : {"Sounds/", "Sounds2/"})
                for (const char* suffix : {".ogg", ".wav"})
                    if (platform().resources().exists(folder + std::string(name) + suffix)) return;
            problem("Sounds/" + std::string(name) + ".ogg: missing (played by the game)");
        };
        for (std::string_view name : presentation::sounds::kEffects) sound(name);
        for (std::string_view name : presentation::sounds::kMusicTracks) sound(name);
    }

    // A clip the code plays: it loads, and every sprite it shows is packed.
    void checkClip(const std::string& name) {
        const std::string resource = "Clips/" + name;
        if (!platform().resources().exists(resource)) {
            problem(resource + ": missing (named by the game)");
            return;
        }
        std::shared_ptr<const Clip> clip;
        {
            LogCapture log;
            clip = Clip::load(name);
            if (!clip) {
                problem(resource + ": does not load" +
                        (log.errors().empty() ? std::string() : ": " + log.errors().front()));
                return;
            }
        }
        std::set<std::string> sprites;
        for (const ClipPart& part : clip->parts()) sprites.insert(part.sprite);
        for (const ClipSequence& sequence : clip->sequences())
            for (const ClipTrack& track : sequence.tracks)
                for (const ClipKey<std::string>& key : track.sprite) sprites.insert(key.value);
        for (const std::string& sprite : sprites)
            if (!sprite.empty()) needArt(sprite, "clip " + name);
    }

    // ---- every building's view templates and icons ---------------------------------------------

    void checkBuildingArt() {
        const DesignData& d = *design_;
        // The templates as the game registers them, on an engine that draws nothing.
        BackendConfig config;
        config.kind = BackendKind::Null;
        Engine engine(makeBackend(config));
        const presentation::Global* global = nullptr;
        {
            LogCapture quiet;
            presentation::registerPresentationTemplates(engine);
            if (GameObject* o = engine.templates().instantiate(engine.scene(), "GlobalObject"))
                global = o->getComponent<presentation::Global>();
        }
        if (!global) problem("the game's templates: no GlobalObject");
        checkSceneArt(engine.templates());
        for (const GBuilding* b : d.table<GBuilding>().items) {
            if (!b->_type) continue;
            const std::string because = "building " + b->id;
            if (!b->_type->notBuilding) {
                const std::string* fixed = global ? presentation::fixedTemplate(*global, b->type) : nullptr;
                if (fixed) {
                    if (!engine.templates().has(*fixed))
                        problem("the game's templates: " + *fixed + " is not registered (" + because + ")");
                } else if (const NewBuildingData* entry = b->assetsNew) {
                    for (const std::string& t : entry->prefabs)
                        if (!engine.templates().has(t))
                            problem("NewBuildings: entry " + entry->id + " names the template " + t +
                                    ", which the game does not register");
                }
            }
            if (b->type == BuildingType::Energy) needArt(art::kMinerAccents.name(b->tier), because);
            if (b->_type->icon.empty()) {
                problem("Data/data: building type " + b->_type->id + " has no icon");
                continue;
            }
            for (int stage = 1; stage <= art::kBuildingIconStages; ++stage)
                needArt(std::string(art::kBuildingIcons) +
                            presentation::Global::formatTierUpgradeName(b->_type->icon, b->tier, stage),
                        because);
        }
    }

    // The sprites and templates a level's scene part names: the backdrop, the parallax, the
    // drivers, the sellers and the train.
    void checkSceneArt(const Templates& templates) {
        for (const auto& [name, scene] : scenes_) {
            const std::string because = "Maps/" + name;
            auto sprite = [&](const nlohmann::json& o) {
                if (o.is_object() && o.contains("sprite") && o["sprite"].is_string())
                    needArt(o["sprite"].get<std::string>(), because);
            };
            auto registered = [&](const nlohmann::json& o) {
                if (!o.is_object() || !o.contains("template") || !o["template"].is_string()) return;
                const std::string t = o["template"].get<std::string>();
                if (!templates.has(t))
                    problem(because + ": the scene names the template " + t +
                            ", which the game does not register");
            };
            if (scene.contains("background")) sprite(scene["background"]);
            if (scene.contains("parallax") && scene["parallax"].is_array())
                for (const nlohmann::json& p : scene["parallax"]) sprite(p);
            if (scene.contains("drivers") && scene["drivers"].is_object() &&
                scene["drivers"].contains("driver"))
                registered(scene["drivers"]["driver"]);
            if (scene.contains("sellers") && scene["sellers"].is_array())
                for (const nlohmann::json& s : scene["sellers"]) registered(s);
            if (scene.contains("train")) registered(scene["train"]);
        }
    }

    // ---- the inline sprites of the texts ---------------------------------------------------------

    // Every sprite a shown text puts inline ("[name]" as the texts write it, prepared the way
    // the game prepares it) is packed: the localisation table's texts and the tutorial's.
    void needTextSprites(const std::string& text, const std::string& because) {
        if (text.find('[') == std::string::npos && text.find("<sprite") == std::string::npos) return;
        for (const RichRun& run : parseRichText(Utils::prepare4TmpSprite(text)).runs)
            if (run.kind == RichRun::Kind::Sprite)
                needArt(std::string(art::kTextSpritePrefix) + run.text, because);
    }

    void checkTextSprites() {
        if (local_)
            for (const GDItem* r : local_->items)
                for (const std::string* text : {&r->en, &r->ru}) needTextSprites(*text, "key " + r->id);
        if (design_)
            for (const GTutorial* step : design_->table<GTutorial>().items)
                for (const std::string* text : {&step->text, &step->textEn})
                    needTextSprites(*text, "tutorial " + step->id);
    }

    // The SVG rasteriser that loads the art reads memory it never set while it dashes a stroke, so a
    // stroke-dasharray can come out differently from one load to the next. Every picture packed,
    // named or not, draws its dashes as separate strokes instead (tools/art_shared/dashes.py).
    void checkSvgDashes() {
        const std::filesystem::path& root = platform().resources().root();
        std::vector<std::string> names;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".svg")
                names.push_back(it->path().lexically_relative(root).generic_string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::optional<std::string> text = platform().resources().readText(name);
            if (text && text->find("stroke-dasharray") != std::string::npos)
                problem(name +
                        ": uses stroke-dasharray, which the SVG rasteriser does not draw the same on "
                        "every load; draw the dashes as separate strokes");
        }
    }

    // ---- the catalogue against the design document ---------------------------------------------

    void checkCatalogueAgainstDesign() {
        if (!catalogue_) return;
        const std::pair<const char*, const std::vector<NewBuildingData>*> lists[] = {
            {"energy", &catalogue_->energy},       {"research", &catalogue_->research},
            {"batteries", &catalogue_->batteries}, {"oreSales", &catalogue_->oreSales},
            {"factories", &catalogue_->factories}, {"robots", &catalogue_->robots},
            {"refillers", &catalogue_->refillers}, {"engineers", &catalogue_->engineers},
        };
        std::unordered_map<std::string, std::string> seen;  // lower-cased id -> list
        for (const auto& [list, entries] : lists) {
            for (const NewBuildingData& e : *entries) {
                const std::string where = std::string("NewBuildings: entry ") + e.id + " (" + list + ")";
                if (!design_->table<GBuilding>().find(e.id)) problem(where + " names no building");
                if (e.prefabs.empty()) problem(where + " has no templates");
                const auto [it, fresh] = seen.emplace(asciiLower(e.id), list);
                if (!fresh) problem(where + " repeats the entry in " + it->second + ", which hides it");
            }
        }
    }

    // ---- the maps against the design document --------------------------------------------------

    void checkMaps() {
        const DesignData& d = *design_;
        for (const auto& [name, map] : maps_) {
            const std::string where = "Maps/" + name + ": ";
            if (!d.table<GLevel>().find(name)) problem(where + "no level row " + name);
            std::set<std::string> stations;
            std::set<std::pair<int, int>> cells;
            bool opened = false;
            int tablePriced = 0;
            for (const LevelMap::Station& s : map.stations) {
                const GStation* row = d.table<GStation>().find(s.id);
                if (!parseStationId(s.id)) problem(where + "station '" + s.id + "' is not a station name");
                if (!row) problem(where + "station '" + s.id + "' has no station row");
                if (!stations.insert(s.id).second) problem(where + "station " + s.id + " appears twice");
                if (s.cells.empty()) problem(where + "station " + s.id + " has no cells");
                for (const StationCell& c : s.cells)
                    if (!cells.insert({c.x, c.y}).second)
                        problem(where + "cell " + c.pos().ToString() + " appears twice (station " + s.id +
                                ")");
                if (!row) continue;
                opened = opened || row->opened;
                if (row->fixedCost.empty()) ++tablePriced;
            }
            if (!opened) problem(where + "no opened station");
            // Buying the last table-priced station reads price row (held table-priced stations - 1).
            const int rows = static_cast<int>(d.table<GStationCost>().items.size());
            if (tablePriced - 1 > rows)
                problem(where + std::to_string(tablePriced) + " table-priced stations need " +
                        std::to_string(tablePriced - 1) + " station_cost rows, the table has " +
                        std::to_string(rows));
        }
    }

    // ---- what the goals and the tiers ask of the economy ----------------------------------------

    // Gold comes only from the starting stock, advertisements and purchases. Every area a goal
    // asks for that is sold for gold alone must be within reach of the starting gold, also after
    // the first featured store card (the lowest positive priority that costs gold) was bought with
    // it. Gold is held across levels, so the areas of every level's goals add up.
    void checkGoldForGoals() {
        const DesignData& d = *design_;
        const GConfig* config = d.global.config;
        if (!config) return;
        const GStore* featured = nullptr;
        for (const GStore* s : d.table<GStore>().items)
            if (s->priority > 0 && s->goldPrice > 0 && (!featured || s->priority < featured->priority))
                featured = s;
        int needed = 0;
        std::string areas;
        for (const GLevel* level : d.table<GLevel>().items) {
            bool allAreas = false;
            for (const GGoal* g : d.table<GGoal>().items)
                allAreas = allAreas || (g->level == level && g->type == "all_stations");
            const auto map = maps_.find(level->id);
            if (!allAreas || map == maps_.end()) continue;
            for (const LevelMap::Station& s : map->second.stations) {
                const GStation* row = d.table<GStation>().find(s.id);
                if (!row || !row->onlyGold) continue;
                needed += row->goldPrice;
                areas += (areas.empty() ? "" : ", ") + s.id + " on " + level->id;
            }
        }
        const int left = config->initialGold - (featured ? featured->goldPrice : 0);
        if (needed > left)
            problem("Data/data: the all-areas goals need " + std::to_string(needed) + " gold (" + areas +
                    "), but a player who buys nothing has " + std::to_string(config->initialGold) +
                    (featured ? ", " + std::to_string(left) + " after the first featured store item " +
                                    featured->id
                              : std::string()));
    }

    // Whether a row is offered on a level: a reward of the level locks its tier and all above.
    static bool offered(const GBuilding& b, const GLevel& level) {
        for (const GBuilding* reward : level.rewards)
            if (reward && reward->_type == b._type && reward->tier <= b.tier) return false;
        return true;
    }

    // How long the science of a research may take on the level that needs it: a tenth of the
    // level's cells filled with the best laboratory that level lets the player open, without
    // upgrades, for two days.
    static constexpr double kScienceHours = 48;
    static constexpr double kLabShare = 0.1;

    // Every tier of every kind is offered on some level where research can open it: the research
    // rows form chains that the currencies at hand can pay (credits always, science once a
    // laboratory is open), and each science price is earned within the bound above.
    void checkTiersReachable() {
        const DesignData& d = *design_;
        std::set<const GBuilding*> offeredSomewhere, opened;
        std::set<const GResearch*> neededSomewhere, affordable;
        for (const GLevel* level : d.table<GLevel>().items) {
            const auto map = maps_.find(level->id);
            if (map == maps_.end()) continue;  // reported with the maps
            size_t cells = 0;
            for (const LevelMap::Station& s : map->second.stations) cells += s.cells.size();
            std::set<const GBuilding*> open;
            for (const GBuilding* b : d.table<GBuilding>().items)
                if (!b->research) open.insert(b);
            std::set<const GResearch*> bought;
            for (bool more = true; more;) {
                more = false;
                bool science = false;
                for (const GBuilding* b : open)
                    science = science || (b->type == BuildingType::Research && offered(*b, *level));
                for (const GResearch* r : d.table<GResearch>().items) {
                    if (bought.count(r) || (r->prev && !bought.count(r->prev)) || !r->currency) continue;
                    if (!r->currency->money && !(r->currency->science && science)) continue;
                    bought.insert(r);
                    for (const GBuilding* b : r->buildings)
                        if (b) open.insert(b);
                    more = true;
                }
            }
            double lab = 0;
            for (const GBuilding* b : open)
                if (b->type == BuildingType::Research && offered(*b, *level))
                    lab = std::max(lab, b->production.toDouble());
            const double budget = lab * kLabShare * static_cast<double>(cells) * kScienceHours * 3600;
            for (const GBuilding* b : d.table<GBuilding>().items) {
                if ((b->_type && b->_type->notBuilding) || !offered(*b, *level)) continue;
                offeredSomewhere.insert(b);
                if (open.count(b)) opened.insert(b);
                // The research that opens it and the chain before it, priced for this level.
                for (const GResearch* r = b->research; r; r = r->prev) {
                    neededSomewhere.insert(r);
                    if (!r->currency || !r->currency->science || r->cost.toDouble() <= budget)
                        affordable.insert(r);
                }
            }
        }
        for (const GBuilding* b : d.table<GBuilding>().items) {
            if (b->_type && b->_type->notBuilding) continue;
            if (!offeredSomewhere.count(b))
                problem("Data/data: building " + b->id + " is locked on every level");
            else if (!opened.count(b))
                problem("Data/data: building " + b->id +
                        " is offered on no level where research can open it");
        }
        for (const GResearch* r : d.table<GResearch>().items)
            if (neededSomewhere.count(r) && !affordable.count(r))
                problem("Data/data: research " + r->id + " costs " + r->cost.ToString() +
                        " science, more than a tenth of the cells of any level that offers it earn in " +
                        std::to_string(static_cast<int>(kScienceHours)) + " hours with its best laboratory");
    }

    // "!cell(x,y)" with integers, blanks allowed around them.
    static std::optional<std::pair<int, int>> cellTarget(std::string_view t) {
        constexpr std::string_view prefix = "!cell(";
        if (t.substr(0, prefix.size()) != prefix || t.empty() || t.back() != ')') return std::nullopt;
        t = t.substr(prefix.size(), t.size() - prefix.size() - 1);
        const size_t comma = t.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        auto number = [](std::string_view s) -> std::optional<int> {
            s = trimAscii(s);
            int v = 0;
            const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
            if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
            return v;
        };
        const auto x = number(t.substr(0, comma));
        const auto y = number(t.substr(comma + 1));
        if (!x || !y) return std::nullopt;
        return std::pair{*x, *y};
    }

    void checkTutorialTargets() {
        const DesignData& d = *design_;
        for (const GTutorial* step : d.table<GTutorial>().items) {
            const std::string where = "Data/data: tutorial " + step->id;
            const std::string& target = step->target;
            if (target.rfind("building:", 0) == 0) {
                if (!d.table<GBuilding>().find(target.substr(9)))
                    problem(where + " targets no building: " + target);
                continue;
            }
            if (target.rfind("!cell(", 0) != 0) continue;
            const auto cell = cellTarget(target);
            if (!cell) {
                problem(where + " has a malformed target " + target);
                continue;
            }
            for (const GLevel* level : d.table<GLevel>().items) {
                if (!level->tutorial) continue;
                auto it = maps_.find(level->id);
                if (it == maps_.end()) continue;  // reported with the maps
                bool found = false;
                for (const LevelMap::Station& s : it->second.stations)
                    for (const StationCell& c : s.cells)
                        found = found || (c.x == cell->first && c.y == cell->second);
                if (!found) problem(where + " targets " + target + ", which is no cell of Maps/" + level->id);
            }
        }
    }

    // ---- keys the design rows imply ------------------------------------------------------------

    // One key that some content needs, and what needs it.
    void need(const std::string& key, const std::string& because) { needed_.emplace_back(key, because); }
    // The first key, unless the second one stands in for it (a lookup with fallback).
    void needEither(const std::string& key, const std::string& fallback, const std::string& because) {
        either_.push_back({key, fallback, because});
    }

    void collectImpliedKeys() {
        const DesignData& d = *design_;
        for (const char* key : kFixedKeys) need(key, "named by the game");
        for (const auto& [key, filled] : warningKeys()) need(key, "the building info's warnings");
        for (const auto& [key, filled] : popupKeys()) need(key, "the map popups");

        for (const GBuilding* b : d.table<GBuilding>().items) {
            need("building." + b->id, "building " + b->id);
            need("building." + b->id + ".description", "building " + b->id);
        }
        for (const GBuildingType* t : d.table<GBuildingType>().items) {
            if (t->buildings.empty()) continue;
            need("building." + t->id + ".line", "building type " + t->id);
            const auto type = static_cast<BuildingType>(t->value);
            if (type != BuildingType::Plate && !buildingTypeName(type).empty()) {
                need("building." + std::string(buildingTypeName(type)) + ".info", "building type " + t->id);
                need("building." + std::string(buildingTypeName(type)) + ".info2", "building type " + t->id);
            }
        }
        for (const GUpgrade* u : d.table<GUpgrade>().items) {
            if (!u->_type) continue;
            std::set<std::string> kinds;
            for (const GBuilding* b : u->buildings)
                if (b && b->_type) kinds.insert(b->_type->id);
            for (const std::string& kind : kinds) {
                const std::string base = "upgrade." + kind + "." + u->_type->id;
                need(base + ".line1", "upgrade " + u->id);
                need(base + ".line2", "upgrade " + u->id);
            }
        }
        for (const GStation* s : d.table<GStation>().items) need("station." + s->id, "station " + s->id);

        std::set<int> tabs(std::begin(kFixedStoreTabs), std::end(kFixedStoreTabs));
        std::set<std::string> skins = {kDefaultSkin};
        for (const GStore* s : d.table<GStore>().items) {
            if (s->seller != 0) tabs.insert(s->seller);
            if (s->type == "premium") skins.insert(s->valueStr.begin(), s->valueStr.end());
            if (s->seller == 0 && s->priority == 0) continue;  // never gets a card
            const std::string because = "store item " + s->id;
            needEither("store." + s->type, "store." + s->id, because);
            needEither("store." + s->type + ".desc", "store." + s->id + ".desc", because);
        }
        for (int tab : tabs) need("storetab." + std::to_string(tab), "store tab " + std::to_string(tab));
        for (const std::string& skin : skins)
            if (!skin.empty()) need(skin, "skin " + skin);

        for (const GGoal* g : d.table<GGoal>().items) {
            const std::string because = "goal " + g->id;
            if (g->type == "credits") {
                need("task.collect_credits", because);
            } else if (g->type == "all_stations") {
                need("task.all_stations", because);
            } else if (g->type == "buildings_type") {
                need("task.buildings_any_tier", because);
                if (const GBuildingType* t = d.table<GBuildingType>().find(g->value))
                    need("building_type." + t->id, because);
            } else if (g->type == "buildings") {
                need("task.buildings", because);
                if (const GBuilding* b = d.table<GBuilding>().find(g->value)) {
                    need("building." + b->id, because);
                    if (b->type == BuildingType::Office || b->type == BuildingType::OreConverter ||
                        b->type == BuildingType::Ship)
                        need("building_type." + std::string(buildingTypeName(b->type)), because);
                }
            }
        }
        if (const GConfig* config = d.global.config)
            for (const std::string& lang : config->languages) need("Menu.Lang." + lang, "language " + lang);
    }

    const GDItem* row(const std::string& key) const { return local_->find(key); }

    // Empty when the row holds both shown texts; else what is wrong with it.
    std::string fault(const std::string& key) const {
        const GDItem* r = row(key);
        if (!r) return "missing key " + key;
        if (r->en.empty() && r->ru.empty()) return "key " + key + " has neither en nor ru text";
        if (r->en.empty()) return "key " + key + " has no en text";
        if (r->ru.empty()) return "key " + key + " has no ru text";
        return "";
    }

    void checkImpliedKeys() {
        collectImpliedKeys();
        std::set<std::string> reported;  // one line per key, naming the first row that needs it
        for (const auto& [key, because] : needed_) {
            const std::string f = fault(key);
            if (!f.empty() && reported.insert(asciiLower(key)).second)
                problem("Data/local: " + f + " (" + because + ")");
        }
        for (const Either& e : either_) {
            std::string missing;
            for (const bool ru : {false, true}) {
                if (!shownWithFallback(e.key, e.fallback, ru)) missing += ru ? " ru" : " en";
            }
            if (missing.empty() || !reported.insert(asciiLower(e.key + "|" + e.fallback)).second) continue;
            problem("Data/local: neither " + e.key + " nor " + e.fallback + " gives a text in" + missing +
                    " (" + e.because + ")");
        }
    }

    // Whether a lookup of key with fallbackKey shows a text in the language, as the lookup decides:
    // the key's own text unless it is missing or begins with "$", then the fallback's.
    bool shownWithFallback(const std::string& key, const std::string& fallback, bool ru) const {
        auto text = [&](const std::string& k) -> std::optional<std::string> {
            const GDItem* r = row(k);
            if (!r) return std::nullopt;
            return ru ? r->ru : r->en;
        };
        std::optional<std::string> own = text(key);
        if (!own || (!own->empty() && own->front() == '$')) own = text(fallback);
        return own && !own->empty();
    }

    // ---- the localisation table on its own -----------------------------------------------------

    // The "{name}" placeholders of a text, as a set. The forms of a counted word, "{name|one|other}",
    // stand for the count they follow: "{name}".
    static std::set<std::string> placeholders(std::string_view text) {
        std::set<std::string> out;
        for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
            const size_t close = text.find('}', open);
            if (close == std::string_view::npos) break;
            std::string_view inside = text.substr(open + 1, close - open - 1);
            inside = inside.substr(0, inside.find('|'));
            out.insert("{" + asciiLower(inside) + "}");
        }
        return out;
    }

    // Each list of a counted word's forms gives as many as its language has: English one and
    // other, Russian one, few and many. A list short of one shows a wrong word for some counts.
    void checkCountedWords(const GDItem& r) {
        for (const auto& [language, text, forms] :
             {std::tuple{"en", &r.en, size_t{2}}, std::tuple{"ru", &r.ru, size_t{3}}}) {
            const std::string_view t = *text;
            for (size_t open = t.find('{'); open != std::string_view::npos; open = t.find('{', open + 1)) {
                const size_t close = t.find('}', open);
                if (close == std::string_view::npos) break;
                const std::string_view inside = t.substr(open + 1, close - open - 1);
                const size_t bars = static_cast<size_t>(std::count(inside.begin(), inside.end(), '|'));
                if (bars != 0 && bars != forms)
                    problem("Data/local: key " + r.id + ": the " + language + " text gives " +
                            std::to_string(bars) + " forms of a counted word where its language has " +
                            std::to_string(forms));
            }
        }
    }

    static bool hasCyrillic(std::string_view text) {
        // The Russian letters are U+0400..U+04FF: lead bytes 0xD0..0xD3.
        return std::any_of(text.begin(), text.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b >= 0xD0 && b <= 0xD3;
        });
    }

    // The placeholders the code fills in for a key, or none when the key is not one whose
    // placeholders are known here. Anything else in braces would show to the player as written.
    static std::optional<std::set<std::string>> filledPlaceholders(const std::string& key) {
        const std::string k = asciiLower(key);
        auto starts = [&](std::string_view p) { return k.rfind(p, 0) == 0; };
        auto ends = [&](std::string_view s) {
            return k.size() >= s.size() && k.compare(k.size() - s.size(), s.size(), s) == 0;
        };
        using Set = std::set<std::string>;
        if (starts("upgrade.") && ends(".line1")) return Set{};
        if (starts("upgrade.") && ends(".line2")) return Set{"{prod}", "{warehouse}", "{lifetime}"};
        if (starts("store.") && !starts("store.watchad"))
            return Set{"{value}", "{duration}", "{duration_hours}", "{duration_days}", "{duration_minutes}"};
        if (k == "task.buildings") return Set{"{type}", "{name}"};
        if (k == "task.buildings_any_tier") return Set{"{name}"};
        if (k == "open_station") return Set{"{name}"};
        if (k == "level") return Set{"{level}"};
        if (k == "you_have_plates") return Set{"{plates}"};
        if (k == "build.singlebuilding") return Set{"{}"};
        for (const auto& [warning, filled] : warningKeys())
            if (k == asciiLower(warning)) return filled;
        for (const auto& [popup, filled] : popupKeys())
            if (k == asciiLower(popup)) return filled;
        static const std::map<std::string, Set> info = {
            {"energy", {"{prod}"}},
            {"research", {"{prod}"}},
            {"battery", {"{warehouse}"}},
            {"office", {"{prod}"}},
            {"oreconverter", {"{prod}", "{prod2}", "{warehouse}", "{max_prod}"}},
            {"ship", {"{prod}", "{max_prod}", "{lefttime}", "{lifetime}", "{cost}"}},
            {"refiller", {}},
            {"engineers", {"{free}", "{max}"}},
            {"train", {"{warehouse}", "{duration}"}},
        };
        for (const auto& [kind, set] : info)
            if (k == "building." + kind + ".info" || k == "building." + kind + ".info2") return set;
        return std::nullopt;
    }

    // Every "{" closes with a "}" before the next "{" opens, and no "}" stands alone: a brace
    // left open swallows the rest of the line into a placeholder no code fills.
    static bool bracesMatch(std::string_view text) {
        bool open = false;
        for (char c : text) {
            if (c == '{') {
                if (open) return false;
                open = true;
            } else if (c == '}') {
                if (!open) return false;
                open = false;
            }
        }
        return !open;
    }

    // The engineers' first line shows both counts, the free engineers and all of them.
    void checkEngineersCounts(const GDItem& r) {
        if (asciiLower(r.id) != "building.engineers.info") return;
        for (const auto& [language, text] : {std::pair{"en", &r.en}, std::pair{"ru", &r.ru}}) {
            if (text->empty()) continue;
            const std::set<std::string> used = placeholders(*text);
            for (const std::string p : {"{free}", "{max}"})
                if (!used.count(p))
                    problem("Data/local: key " + r.id + ": the " + language + " text lacks " + p +
                            ", the engineers' count");
        }
    }

    // Each marker of the consent text stands exactly twice around a span of text, and the two
    // spans neither cross nor enclose one another; the window makes no link of a pair that breaks
    // this.
    void checkConsentMarkers(const GDItem& r) {
        if (asciiLower(r.id) != asciiLower(kConsentKey)) return;
        for (const auto& [language, text] : {std::pair{"en", &r.en}, std::pair{"ru", &r.ru}}) {
            if (text->empty()) continue;
            const std::string where = "Data/local: key " + r.id + ": the " + language + " text ";
            std::vector<std::pair<size_t, size_t>> spans;
            for (const std::string_view marker : kConsentMarkers) {
                std::vector<size_t> at;
                for (size_t i = text->find(marker); i != std::string::npos;
                     i = text->find(marker, i + marker.size()))
                    at.push_back(i);
                if (at.size() != 2) {
                    problem(where + "has " + std::to_string(at.size()) + " of the marker " +
                            std::string(marker) + "; its link needs exactly 2");
                    continue;
                }
                if (at[1] == at[0] + marker.size())
                    problem(where + "has nothing between its two " + std::string(marker) + " markers");
                spans.emplace_back(at[0], at[1] + marker.size());
            }
            if (spans.size() == 2 && spans[0].first < spans[1].second && spans[1].first < spans[0].second)
                problem(where + "has the spans of its two links crossing or one inside the other");
        }
    }

    void checkLocalizationRows() {
        std::unordered_map<std::string, int> count;
        for (const GDItem* r : local_->items) {
            if (r->id.empty())
                problem("Data/local: row #" + std::to_string(r->_indexInArray) + " has an empty key");
            if (++count[asciiLower(r->id)] == 2)
                problem("Data/local: key " + r->id +
                        " appears more than once (letter case ignored); the last row wins");
            // The language list names each language in its own: Russian is "Русский" in both texts.
            if (hasCyrillic(r->en) && asciiLower(r->id) != "menu.lang.ru")
                problem("Data/local: key " + r->id + ": the en text has Russian letters");
            // Both shown texts are filled in from the same code, so each must offer the same
            // placeholders; one missing in a language leaves that value out of its text.
            if (!r->en.empty() && !r->ru.empty() && placeholders(r->en) != placeholders(r->ru))
                problem("Data/local: key " + r->id + ": en and ru have different {placeholders}");
            for (const auto& [language, text] : {std::pair{"en", &r->en}, std::pair{"ru", &r->ru}})
                if (!bracesMatch(*text))
                    problem("Data/local: key " + r->id + ": the " + language +
                            " text has an unmatched brace");
            checkEngineersCounts(*r);
            checkConsentMarkers(*r);
            checkCountedWords(*r);
            if (const auto filled = filledPlaceholders(r->id)) {
                std::set<std::string> used = placeholders(r->en);
                used.merge(placeholders(r->ru));
                for (const std::string& p : used)
                    if (!filled->count(p))
                        problem("Data/local: key " + r->id + ": " + p + " is never filled in");
            }
        }
    }

    struct Either {
        std::string key, fallback, because;
    };

    std::vector<std::string> problems_;
    std::set<std::string> checkedArt_;
    std::optional<NewBuildings> catalogue_;
    std::shared_ptr<DesignData> design_;
    std::shared_ptr<LocalTable> local_;
    std::map<std::string, LevelMap> maps_;
    std::map<std::string, nlohmann::json> scenes_;  // each map's scene part
    std::vector<std::pair<std::string, std::string>> needed_;
    std::vector<Either> either_;
};

}  // namespace

std::vector<std::string> checkContent() {
    return Checker().run();
}

}  // namespace vh
