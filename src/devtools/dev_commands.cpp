// The developer panel's command tree.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ads_service.h"
#include "app/analytics_tracker.h"
#include "app/notifications.h"
#include "data/design_data.h"
#include "data/level_data.h"
#include "data/records.h"
#include "data/static_database.h"
#include "devtools/dev_input_field.h"
#include "devtools/dev_panel.h"
#include "devtools/dev_tools_initializer.h"
#include "platform/analytics.h"
#include "platform/app_info.h"
#include "platform/clock.h"
#include "platform/error_reporter.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "presentation/art_names.h"
#include "screens/hud_bars.h"
#include "screens/map_hud.h"
#include "screens/rate_game_window.h"
#include "screens/tasks.h"
#include "simulation/map_logic.h"
#include "simulation/save/save_store.h"
#include "simulation/systems/store_system.h"
#include "simulation/tutorial.h"
#include "values/split_tests.h"

namespace vh {

namespace {

// Fills the developer panel's root grid with buttons, toggles and sub-panels whose callbacks cheat
// in the running level, rewrite saves, reload configuration and change engine settings. Callbacks
// look up what they act on when pressed: the level through onLevel, the map screen through hud,
// the panel itself through a weak handle, so a press after one of them has gone does nothing to
// it. Commands that start another game write the new record first and ask for a full reload only
// if that write succeeded. Commands that change entities in bulk work on a list copied from the
// group beforehand.
constexpr const char* kSaveEnabledKey = "DEV_SAVE_ENABLED";

// The running level, or null with a warning: commands on the level do nothing without one.
MapLogic* level(const std::string& command) {
    if (MapLogic::instance == nullptr) Log::warning("dev command needs a running level: " + command);
    return MapLogic::instance;
}

// A command that acts on the running level.
std::function<void()> onLevel(const std::string& command, std::function<void(MapLogic&)> action) {
    // The closure holds the command name and the action but no level pointer. The level is looked
    // up again on each press, so a button that outlives one level acts on the next one, or just
    // logs the warning.
    return [command, action = std::move(action)] {
        if (MapLogic* logic = level(command)) action(*logic);
    };
}

// The entities of a group, taken before any of them changes it.
template <typename E, typename C, typename M>
std::vector<E*> entitiesOf(C& context, const M& matcher) {
    // Setting a flag on an entity can take it out of the group being walked, so callers loop over
    // this copy. The cast is unchecked: E has to be the entity type that the given context really
    // creates.
    std::vector<E*> out;
    for (ecs::Entity* e : context.GetGroup(matcher)) out.push_back(static_cast<E*>(e));
    return out;
}

// The map screen's HUD, or null with a warning: the HUD commands do nothing without one.
MapHud* hud(const std::string& command) {
    MapHud* h = MapHud::instance();
    if (h == nullptr) Log::warning("dev command needs the map screen: " + command);
    return h;
}

// Shows a hidden object and hides a shown one.
void flipActive(Component* part) {
    // A HUD part may be unset, so null is accepted here and callers needn't test each part.
    if (part == nullptr) return;
    GameObject& object = part->gameObject();
    // Uses the object's own flag, not whether its parents are active, so under a hidden parent the
    // flip still reverses what was set on this object.
    object.setActive(!object.activeSelf());
}

// Buys the store item that opens every station with gold, as the store's price button does, then
// builds the base ten times. The purchase is a command like the cheats: the first cheat's command
// step applies it, so the base is built on every station.
void superBuildBase(MapLogic& logic) {
    // Looked up before any entity is created, so a missing item leaves the level untouched and
    // builds nothing.
    const GStore* item = GStore::find(StoreItemIDS::AllStations);
    if (item == nullptr) {
        Log::warning("dev command: no store item " + std::string(StoreItemIDS::AllStations));
        return;
    }
    InputEntity& e = logic.getInputContext().CreateEntity();
    e.AddInputPurchasePrice(EngNotation(item->goldPrice, 0), BuyType::Gold);
    // The item's duration is in minutes and the command wants seconds: 30 minutes is passed as
    // 1800.
    e.AddInputPurchaseStore(item, item->durationMinuts * 60, 1);
    e.isApplyReward(true);
    // Has to come after the purchase entity is filled in. In the other order the early builds
    // would run before the stations are open.
    for (int i = 0; i < 10; ++i) logic.buildBase();
}

// Takes id out of the completed tutorials; a new list, so that the component's listeners are told.
void restartTutorial(MapLogic& logic, const std::string& id) {
    // Works by replacing the whole tutorial component with a filtered copy of its list. With
    // completed a, b, c and id b, the new list is a, c; an id that isn't in the list gives an
    // equal list, and repeated entries of the id all go.
    OtherContext& other = logic.getOtherContext();
    if (!other.hasTutorial()) return;
    // Both old values are copied out before the replace, which overwrites the component they live
    // in. Holding the shared pointer also keeps the old list alive during the loop.
    const std::shared_ptr<std::vector<std::string>> before = other.tutorial().completed;
    const std::optional<std::string> active = other.tutorial().active;
    auto completed = std::make_shared<std::vector<std::string>>();
    if (before) {
        for (const std::string& done : *before)
            if (done != id) completed->push_back(done);
    }
    // The active tutorial is handed back unchanged: this only makes the id count as not completed
    // and starts nothing itself. If there was no list before, an empty one is stored.
    other.ReplaceTutorial(completed, active);
}

// A new game with nothing of the current one kept, written, then the full reload that starts it.
void resetProgressSuper() {
    // Refused before anything is written, so a second press can't replace the record that the
    // pending reload is about to start from.
    if (Shell::restarting()) {
        Log::warning("reset progress: a full reload is already pending");
        return;
    }
    // The write comes before the reload because the reload starts from the stored record. If it
    // fails, the function returns and the current game simply goes on.
    if (!SaveStore::SetPlayerSave(SaveStore::createNewGame(SaveStore::getLastSave(), true))) {
        Log::error("reset progress: the new record could not be written");
        return;
    }
    Shell::fullReload();
}

// "set level N": the running game saved, then a new game from nothing on that level, written and
// started by a full reload.
void startOnLevel(MapLogic& logic, const std::string& levelId) {
    // An unknown level is turned away first, before the running game is saved or a record is made
    // that names a level the data lacks.
    if (GLevel::find(levelId) == nullptr) {
        Log::warning("dev command: no level " + levelId);
        return;
    }
    if (Shell::restarting()) {
        Log::warning("change level: a full reload is already pending");
        return;
    }
    // Must precede SetPlayerSave below: saving the running game afterwards could put its state
    // over the new record.
    logic.saveGameNow();
    std::shared_ptr<PlayerSave> fresh = SaveStore::createNewGame(nullptr, false);
    // Set before the record is written, since the reload sees what was stored and not this object.
    fresh->shared.currentLevel3 = levelId;
    if (!SaveStore::SetPlayerSave(fresh)) {
        Log::error("change level: the new record could not be written");
        return;
    }
    Shell::fullReload();
}

}  // namespace

// Builds the command tree on the root panel; without a root there are no commands at all, not even
// the rewind button's listener at the end. The lambdas given to subButton fill the sub-panel they
// receive, while those given to button run on a press.
void DevPanelController::init() {
    DevSubPanel* grid = root.get();
    if (grid == nullptr) return;
    // Captured in place of a raw this, because a callback can run after the panel is destroyed;
    // get() then gives null and the callback skips its panel work.
    Handle<DevPanelController> self = this;
    Engine* engine = engine_;

    grid->subButton("DEV PANEL", [self](DevSubPanel* p) {
        // The two bars each flip on their own: one hidden before stays the opposite of the other.
        p->button(
            "Show/Hide GAME UI",
            [] {
                if (MapHud* h = hud("Show/Hide GAME UI")) {
                    // Either bar may be missing; the other one still flips.
                    flipActive(h->TopUI.get());
                    flipActive(h->bottomUI.get());
                }
            },
            true);
        p->button(
            "Show/Hide DEV Panel",
            [self](DevButton* b) {
                DevPanelController* panel = self.get();
                if (panel == nullptr) return;
                CanvasGroup* group = panel->devButtonCanvasGroup.get();
                CanvasGroup* left = panel->leftPanel.CanvasGroup.get();
                // Visibility is read back from the alpha itself, with a small margin instead of an
                // exact comparison with zero. At alpha 1 the press sets 0 and the label says
                // disabled; at 0 it sets 1 and says enabled. The objects stay active throughout.
                const bool hidden = group != nullptr && group->alpha() < 0.01f;
                const float alpha = hidden ? 1.0f : 0.0f;
                if (group) group->setAlpha(alpha);
                if (left) left->setAlpha(alpha);
                if (b) b->setText(hidden ? "DevTools Enabled" : "DevTools Disabled");
            },
            true);
        p->button(
            "Exit Developer Mode",
            [self] {
                // Done outside the panel test, so the stored key goes even if the panel has
                // already been destroyed.
                platform().settings().DeleteKey(DevToolsInitializer::kSuKey);
                if (DevPanelController* panel = self.get()) {
                    // The object is fetched once while the panel is still valid, then destroyed
                    // through the scene that owns it.
                    GameObject& object = panel->gameObject();
                    object.scene().destroy(&object);
                    // Developer mode ends now, not at the end of the frame.
                    instance_ = {};
                    DevMode::setActive(false);
                }
            },
            true);
        p->button(
            "show/hide Tasks button",
            [] {
                if (MapHud* h = hud("show/hide Tasks button")) flipActive(h->tasks.get());
            },
            true);
    });
    // A missing key reads as 1, so saves count as on until someone switches them off here.
    grid->toggleBool(
        "saves", [] { return platform().settings().GetInt(kSaveEnabledKey, 1) != 0; },
        [](bool on) { platform().settings().SetInt(kSaveEnabledKey, on ? 1 : 0); });
    grid->subButton("reload config", [self](DevSubPanel* p) {
        p->button(
            "reload config",
            [self] {
                DevPanelController* panel = self.get();
                // The config is read at the press, so a config loaded since the panel was built
                // supplies the address. With no config the routine is given an empty string.
                const GConfig* config = GGlobal::config;
                if (panel)
                    panel->startRoutine(panel->coroLoadConfig(config ? config->devConfigUrl : std::string()));
            },
            false);
        p->button(
            "remove loaded config",
            [] {
                platform().settings().DeleteKey(StaticDatabase::contentKey());
                // The removal is saved before the reload is requested, so that the restarted game
                // doesn't find the removed content in the settings.
                platform().settings().Save();
                Shell::fullReload();
            },
            false);
        p->button(
            "reload local",
            [self] {
                if (DevPanelController* panel = self.get()) panel->startRoutine(panel->coroLoadLocalizaion());
            },
            false);
    });
    grid->button("Save Now",
                 onLevel("Save Now",
                         [](MapLogic& logic) {
                             logic.addNeedSaveGame();
                             logic.saveGameNow();
                         }),
                 true);
    grid->subButton("other", [engine, self](DevSubPanel* p) {
        p->button(
            "Reset Analytics State",
            [] {
                if (AnalyticsTracker::instance != nullptr) AnalyticsTracker::instance->devResetState();
            },
            false);
        p->subButton("orient", [engine](DevSubPanel* o) {
            // The desktop window takes the phone's two shapes.
            o->button(
                "land", [engine] { engine->backend().resize(960, 540); }, true);
            o->button(
                "port", [engine] { engine->backend().resize(540, 960); }, true);
        });
        p->button(
            "Notifications test",
            [] {
                // One clock reading serves both notifications, so they are due exactly ten seconds
                // apart, 15 and 25 seconds from the press.
                const int64_t now = platform().clock().localTicks();
                Notifications::send("hello1", now + 15 * kTicksPerSecond,
                                    art::notificationIcon("notifications_miner"), "hello1");
                Notifications::send("hello2", now + 25 * kTicksPerSecond,
                                    art::notificationIcon("notifications_research"), "hello2");
            },
            false);
        p->button(
            "test event", [] { Analytics::Custom("test", "p1", "v1", "p2", "v2", "p3", "v3"); }, true);
        p->button(
            "Ads debugger",
            [self] {
                if (DevPanelController* panel = self.get()) panel->showAdsDebugger();
            },
            true);
    });
    grid->nextLine();

    grid->button(
        "Send LOG To Server",
        [](DevButton* b) {
            // The button may be gone (developer mode left) when the upload ends.
            Handle<DevButton> button = b;
            if (b) b->setText("Sending...");
            // Saves first so that the stored game is current when the upload call is made. Without
            // a running level the upload still goes ahead.
            if (MapLogic::instance != nullptr) MapLogic::instance->saveGameNow();
            LogReporter::SEND_SAVE_AND_LOG(std::nullopt, [button](bool ok, const std::string& id) {
                // A failed upload shows "Log ID: error" and ignores the id argument.
                if (DevButton* target = button.get())
                    target->setText("Log ID: " + (ok ? id : std::string("error")));
            });
        },
        false);
    grid->subButton("load save from server", [self, engine](DevSubPanel* p) {
        GridLayoutGroup* cells = p->gridLayout.get();
        // Without a grid layout the field becomes a child of the sub-panel itself. The field takes
        // the keyboard focus as it is created, so digits can be typed without tapping it first.
        const Handle<DevInputField> field =
            DevInputField::create(*engine, cells != nullptr ? &cells->gameObject() : &p->gameObject());
        const Handle<DevSubPanel> holder = p;
        // The text is read before the sub-panel (and the field with it) goes; the sub-panel is
        // gone when the download ends, so a failure is shown in the status text.
        p->button(
            "load",
            [self, field, holder](DevButton*) {
                const DevInputField* typed = field.get();
                // Copied into a string of its own, since closing the sub-panel takes the field
                // away. If the field is already gone the id is empty, and it is still passed to
                // the load routine. The field accepts digits only.
                const std::string id = typed != nullptr ? typed->text() : std::string();
                if (DevSubPanel* sub = holder.get()) sub->close();
                if (DevPanelController* panel = self.get()) {
                    // The error callback captures nothing, so it stays valid whatever has happened
                    // to the sub-panel or the button by then.
                    panel->startRoutine(panel->coroLoadSave(
                        id, [](const std::string& error) { setStatus("load save error: " + error); }));
                }
            },
            false);
    });
    grid->subButton("Resources", [](DevSubPanel* p) {
        struct Row {
            const char* label;
            CheatType type;
        };
        for (const Row& row :
             {Row{"x100", CheatType::AddResources}, Row{"x2", CheatType::AddResourcesx2},
              Row{"Reset", CheatType::ResetResources}, Row{"Add 100 gold", CheatType::Add100Gold}}) {
            // Copied out because the rows live in a temporary list that ends with the loop, while
            // the button's callback runs later.
            const CheatType type = row.type;
            p->button(row.label, onLevel(row.label, [type](MapLogic& logic) { logic.PlayerCheat(type); }),
                      false);
        }
        p->button("Reset Tools",
                  onLevel("Reset Tools",
                          [](MapLogic& logic) {
                              // Writes both counts straight into the game context instead of going
                              // through PlayerCheat like the rows above.
                              GameContext& game = logic.getGameContext();
                              game.ReplaceTools(0);
                              game.ReplaceWeedTools(0);
                          }),
                  false);
    });
    grid->subButton("Simulate Pause", [](DevSubPanel* p) {
        for (const double span : kPauseSpans) {
            const std::string label = pauseLabel(span);
            // The span is captured by value, so each button keeps its own pause length after the
            // loop moves on.
            p->button(label, onLevel(label, [span](MapLogic& logic) { logic.devSimulatePause(span); }),
                      false);
        }
    });
    grid->subButton("Dialogs", [](DevSubPanel* p) {
        p->button(
            "RateGame", [] { RateGameState::Show(false); }, true);
        p->button(
            "GDPR", [] {}, true);
    });
    grid->subButton("Game Speed", [engine](DevSubPanel* p) {
        for (const char* speed : {"0.1", "1", "2", "5", "10"}) {
            // The scale is parsed from the label itself, so the two can't disagree: "0.1" runs the
            // game at a tenth of normal speed. Any string added to the list must therefore be a
            // number, or stod throws while the panel is being filled.
            const double scale = std::stod(speed);
            p->button(
                speed, [engine, scale] { engine->time().setTimeScale(scale); }, false);
        }
    });
    grid->button(
        "Show Log",
        [self] {
            if (DevPanelController* panel = self.get()) panel->showLog();
        },
        true);
    // The returned button is kept in a member, unlike the other entries, so that code outside this
    // function can reach it.
    buttonSwitchGame = grid->subButton("SWITCH GAME", [](DevSubPanel* p) {
        for (const char* file : {"save.json", "save2.json", "save3.json"}) {
            const std::string name = file;
            p->button(
                name, [name] { switchGame(name); }, true);
        }
    });
    grid->toggleBool(
        "split LEVELS", [] { return SplitTests::singleLevel().isOn; },
        [](bool on) {
            SplitTest& test = SplitTests::singleLevel();
            test.setEnabled(on);
            // Changing the test and saving it are separate steps; without this call the choice
            // would not be written by this toggle.
            test.save();
        });
    grid->nextLine();
    grid->nextLine();

    grid->button("Complete All Tasks",
                 onLevel("Complete All Tasks",
                         [](MapLogic& logic) {
                             OtherContext& other = logic.getOtherContext();
                             // Loops over a copy of the group, so completing one goal can't
                             // disturb the walk over the others.
                             for (OtherEntity* goal : entitiesOf<OtherEntity>(other, OtherMatcher::Goal()))
                                 goal->isCompleted(true);
                         }),
                 false);
    grid->button("Complete All Tutorials",
                 onLevel("Complete All Tutorials",
                         [](MapLogic& logic) {
                             // Stopped before the tutorials are completed, so that the running one
                             // isn't still going while the cheat marks it done.
                             if (Tutorial::instance != nullptr) Tutorial::instance->stopThread();
                             logic.CheatCompleteTutorials();
                         }),
                 false);
    grid->button("research all",
                 onLevel("research all", [](MapLogic& logic) { logic.PlayerCheatResearchAll(); }), true);
    grid->button("Stop Current Tutorial",
                 onLevel("Stop Current Tutorial",
                         [](MapLogic&) {
                             if (Tutorial::instance != nullptr) Tutorial::instance->stopThread();
                         }),
                 false);
    grid->subButton("tutorial restart", [](DevSubPanel* p) {
        // This lookup is for building the list only. Without a level, a tutorial component or a
        // completed list, the sub-panel stays empty.
        MapLogic* logic = level("tutorial restart");
        if (logic == nullptr) return;
        const OtherContext& other = logic->getOtherContext();
        if (!other.hasTutorial() || !other.tutorial().completed) return;
        for (const std::string& id : *other.tutorial().completed) {
            // The id is copied into the callback because a restart replaces the list it came from.
            // The level is looked up again at the press, and the id doubles as the command name in
            // the warning.
            p->button(id, onLevel(id, [id](MapLogic& running) { restartTutorial(running, id); }), true);
        }
    });
    grid->button("Build Base!", onLevel("Build Base!", [](MapLogic& logic) { logic.buildBase(); }), true);
    grid->button("Super Build Base!", onLevel("Super Build Base!", superBuildBase), true);
    // Not wrapped in onLevel: it works from the stored save, so it can be used without a running
    // level.
    grid->button(
        "Reset Progress Super", [] { resetProgressSuper(); }, false);
    grid->nextLine();
    grid->nextLine();

    grid->button("Remove all Weeds",
                 onLevel("Remove all Weeds",
                         [](MapLogic& logic) {
                             GameContext& game = logic.getGameContext();
                             // Marking a weed as removed may change the group, hence the copied
                             // list.
                             for (GameEntity* weed : entitiesOf<GameEntity>(game, GameMatcher::Weed()))
                                 weed->isRemoved(true);
                         }),
                 true);
    grid->subButton("change level", [](DevSubPanel* p) {
        for (const char* id : {"level0", "level1", "level2"}) {
            const std::string levelId = id;
            // Takes just the last character of the id, so "level2" gives "set level 2". An id
            // ending in two digits would show only the second.
            const std::string label = std::string("set level ") + levelId.back();
            p->button(label, onLevel(label, [levelId](MapLogic& logic) { startOnLevel(logic, levelId); }),
                      true);
        }
    });

    // This button belongs to the left panel and not to the grid, so it may be absent and gets its
    // listener directly. The span is in seconds: 3600 is the one hour of its label.
    if (Button* rewind = leftPanel.ButtonRew1h.get()) {
        rewind->addListener(onLevel("+1 h", [](MapLogic& logic) { logic.devSimulatePause(3600); }));
    }
}

}  // namespace vh
