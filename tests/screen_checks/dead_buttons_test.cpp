// No button a player meets does nothing: on every screen of the catalogue, and on the map's bars
// and panels, each visible button that takes taps is tapped through the real event routing, and
// something a player can see must follow: a screen opened or closed, a look or a text changed, a
// command for the model, an address opened, a sound other than the click every button plays. The
// few buttons that may rightly do nothing visible stand in one table with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "screens/states.h"
#include "screens/ui_names.h"
#include "simulation/map_logic.h"
#include "support/screen_catalogue.h"
#include "ui/button.h"
#include "ui/find.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh {
namespace {

using test::ScreenHarness;

// The roots of the map's bars and panels, which the bare map's entry shows.
constexpr const char* kHudRoots[] = {"SharedBottomUI", "SharedTopUI", "RightPanelUI", "RightPanel2"};

// Buttons (entry, path under the entry's root) that may do nothing visible, and why.
const std::map<std::string, std::string>& inert() {
    static const std::map<std::string, std::string> table = {
        {"build_panel BusUI/BusWindow/Dialog/SafeArea/Panel/ScrollRect/Viewport/Content/group:Energy/Grid/"
         "building:Energy1",
         "the tier the panel shows already"},
        {"edit_draw MapExtendUI/MapExtendWindow/Panel/ButtonOk", "no cell selected yet: nothing to place"},
        {"store_tab1 StoreUI/StoreWindow/Dialog/SafeArea/Panel/Tabs/Tab1", "the tab shown already"},
        {"store_tab2 StoreUI/StoreWindow/Dialog/SafeArea/Panel/Tabs/Tab2", "the tab shown already"},
        {"store_tab3 StoreUI/StoreWindow/Dialog/SafeArea/Panel/Tabs/Tab3", "the tab shown already"},
        {"store_tab4 StoreUI/StoreWindow/Dialog/SafeArea/Panel/Tabs/Tab4", "the tab shown already"},
        {"store_tab5 StoreUI/StoreWindow/Dialog/SafeArea/Panel/Tabs/Tab5", "the tab shown already"},
        // The current language does nothing; the other reloads the game through the shell, which
        // the screen harness has not (the menu's tests follow it there).
        {"menu MenuUI/MenuWindow/SafeArea/Panel/Languages/LanguageItem",
         "the language shown already, or a reload"},
    };
    return table;
}

// Entries that open only once in a process (the advertisement service keeps what it showed): after
// a button changed something there, the rest of that screen's buttons are not tapped.
const std::set<std::string>& openedOnce() {
    static const std::set<std::string> entries = {"desktop_ad"};
    return entries;
}

std::string pathOf(const GameObject& o, const GameObject* top) {
    std::string path = o.name();
    for (const GameObject* p = o.parent(); p && p != top; p = p->parent()) path = p->name() + "/" + path;
    return top ? top->name() + "/" + path : path;
}

// What a player sees of one widget: shown or not, its picture, its text, whether it takes taps.
std::string lookOf(GameObject& o) {
    std::string s = o.activeInHierarchy() ? "on" : "off";
    if (auto* img = o.getComponent<vh::Image>()) s += " img:" + img->spriteName();
    if (auto* t = o.getComponent<UiText>()) s += " text:" + t->text();
    if (auto* b = o.getComponent<vh::Button>()) s += b->interactable() ? " tap" : " notap";
    return s;
}

void collectLooks(GameObject& o, const GameObject* top, std::map<std::string, std::string>& out) {
    std::string key = pathOf(o, top);
    while (out.count(key) != 0) key += "+";
    out[key] = lookOf(o);
    for (GameObject* child : o.children()) collectLooks(*child, top, out);
}

struct Seen {
    std::vector<std::string> stack;
    size_t sounds = 0;
    size_t addresses = 0;
    int commands = 0;
    std::map<std::string, std::string> looks;
};

std::vector<GameObject*> roots(ScreenHarness& h, const test::ScreenEntry& e) {
    std::vector<GameObject*> out;
    if (e.root.empty()) {
        for (const char* r : kHudRoots)
            if (GameObject* o = findWidget(h.engine.scene(), r)) out.push_back(o);
    } else if (GameObject* o = test::screenRoot(h, e)) {
        out.push_back(o);
    }
    return out;
}

Seen see(ScreenHarness& h, const test::ScreenEntry& e) {
    Seen s;
    if (States::exists()) {
        for (FSMState* st : States::Instance().stack()) s.stack.push_back(st->ToString());
        s.stack.push_back(h.currentScreen());
    }
    for (const auto& p : h.sound.played())
        if (p.name != "tab") ++s.sounds;
    s.addresses = h.opener ? h.opener->opened().size() : 0;
    if (MapLogic* logic = h.logic()) s.commands = logic->contexts().input().creationIndex();
    for (GameObject* r : roots(h, e)) collectLooks(*r, nullptr, s.looks);
    return s;
}

// What changed between two sightings, leaving out the widgets that change by themselves.
std::vector<std::string> changes(const Seen& a, const Seen& b, const std::set<std::string>& noisy) {
    std::vector<std::string> out;
    if (a.stack != b.stack) out.push_back("screens");
    if (a.sounds != b.sounds) out.push_back("sound");
    if (a.addresses != b.addresses) out.push_back("address");
    if (a.commands != b.commands) out.push_back("command");
    for (const auto& [key, look] : b.looks) {
        if (noisy.count(key) != 0) continue;
        auto it = a.looks.find(key);
        if (it == a.looks.end() || it->second != look) out.push_back(key);
    }
    for (const auto& [key, look] : a.looks)
        if (noisy.count(key) == 0 && b.looks.count(key) == 0) out.push_back(key);
    return out;
}

struct Target {
    std::string path;  // under the scene, as findWidget reads it
    int index = 0;     // among the buttons of that path
};

// Every shown, interactable button under the screen's roots, depth first in drawing order, until
// visit returns true.
template <typename Visit>
void forEachShownButton(ScreenHarness& h, const test::ScreenEntry& e, Visit visit) {
    for (GameObject* r : roots(h, e)) {
        std::vector<GameObject*> stack{r};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->activeInHierarchy()) continue;
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
            auto* b = o->getComponent<vh::Button>();
            if (b && b->interactable() && visit(*o)) return;
        }
    }
}

// The buttons a player can tap: shown, taking taps, and the first thing under their centre.
std::vector<Target> tappable(ScreenHarness& h, const test::ScreenEntry& e) {
    Canvas::updateAll(h.engine.scene());
    std::vector<Target> out;
    std::map<std::string, int> seen;
    forEachShownButton(h, e, [&](GameObject& o) {
        const std::string path = pathOf(o, nullptr);
        const int index = seen[path]++;
        Graphic* hit = h.events.raycast(widgetScreenCentre(h.engine, o));
        GameObject* handler = hit ? UiEventSystem::handlerObject(&hit->gameObject()) : nullptr;
        if (handler == &o) out.push_back({path, index});
        return false;
    });
    // The buttons that close the screen last, so the others are tapped on the screen as it opened.
    std::stable_partition(out.begin(), out.end(), [](const Target& t) {
        const std::string_view p = t.path;
        return !p.ends_with("Close") && !p.ends_with(ui_names::kButtonClose);
    });
    return out;
}

GameObject* find(ScreenHarness& h, const test::ScreenEntry& e, const Target& t) {
    int index = 0;
    GameObject* found = nullptr;
    forEachShownButton(h, e, [&](GameObject& o) {
        if (pathOf(o, nullptr) != t.path || index++ != t.index) return false;
        found = &o;
        return true;
    });
    return found;
}

// The widgets whose look changes while nobody taps.
std::set<std::string> noise(ScreenHarness& h, const test::ScreenEntry& e) {
    const Seen a = see(h, e);
    h.advance(0.5);
    const Seen b = see(h, e);
    const std::vector<std::string> c = changes(a, b, {});
    return {c.begin(), c.end()};
}

constexpr double kAfterTap = 0.5;

}  // namespace

// One case per screen, so that the screens run side by side.
class DeadButtons : public ::testing::TestWithParam<std::string> {};

TEST_P(DeadButtons, EveryVisibleButtonChangesSomethingAPlayerSees) {
    const test::ScreenEntry* found = test::findScreen(GetParam());
    ASSERT_NE(found, nullptr);
    const test::ScreenEntry& entry = *found;
    auto h = std::make_unique<ScreenHarness>();
    ASSERT_TRUE(entry.open(*h));
    const std::vector<Target> targets = tappable(*h, entry);
    std::set<std::string> noisy = noise(*h, entry);
    bool fresh = true;
    for (const Target& t : targets) {
        const std::string id = entry.name + " " + t.path;
        SCOPED_TRACE(id);
        if (!fresh) {
            if (openedOnce().count(entry.name) != 0) break;
            h.reset();
            h = std::make_unique<ScreenHarness>();
            ASSERT_TRUE(entry.open(*h));
            noisy = noise(*h, entry);
            fresh = true;
        }
        GameObject* o = find(*h, entry, t);
        if (o == nullptr) {
            fresh = false;
            continue;
        }
        Canvas::updateAll(h->engine.scene());
        const Seen before = see(*h, entry);
        const Vec2 at = widgetScreenCentre(h->engine, *o);
        h->tapAt(at);
        h->advance(kAfterTap);
        const Seen after = see(*h, entry);
        const std::vector<std::string> changed = changes(before, after, noisy);
        // A screen that went or came, or a look that changed, leaves the next button to a
        // fresh opening.
        fresh = changed.empty() ||
                (changed.size() == 1 &&
                 (changed[0] == "sound" || changed[0] == "command" || changed[0] == "address"));
        if (!changed.empty()) {
            EXPECT_EQ(inert().count(id), 0u) << id << " does something now: take it from the table";
            continue;
        }
        if (inert().count(id) != 0) continue;
        ADD_FAILURE() << id << " does nothing a player can see";
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, DeadButtons, ::testing::ValuesIn(test::screenNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace vh
