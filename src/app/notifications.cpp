/*
 * Plans the player's local notifications and passes them to one process-wide centre, which is
 * created on demand unless another was set before. schedule works out the fire times, moves them
 * into daytime with adjustTime and hands each to send, which builds the localized notification and
 * posts it. init registers the channel and reports opened notifications to analytics. The centre,
 * the pending intent and the two flags are static state that lasts until reset.
 */
#include "app/notifications.h"

#include <algorithm>
#include <exception>

#include "data/design_data.h"
#include "data/localization.h"
#include "data/records.h"
#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/map_logic.h"

namespace vh {
namespace {

// Returns a reference to the shared slot, so setCenter, the lazy creation in center and reset all
// replace the same pointer.
std::shared_ptr<NotificationCenter>& currentCenter() {
    static std::shared_ptr<NotificationCenter> center;
    return center;
}

// The intent given on the command line, until the desktop centre exists to carry it.
std::optional<std::string>& openedIntent() {
    static std::optional<std::string> intent;
    return intent;
}

// A config that is not loaded yet counts as switched off, so nothing is posted before the design
// data is there.
bool localNotifications() {
    return GGlobal::config != nullptr && GGlobal::config->localNotifications;
}

void reportOpened(const std::string& data) {
    Analytics::Custom(Notifications::kOpenedEvent, std::string("notif"), data);
}

}  // namespace

// Works before and after the desktop centre exists. Without a centre the cast gives null and the
// stored copy waits for center to pass it on; with one, the intent is also handed over at once.
void openedFromNotification(std::string_view data) {
    openedIntent() = sanitizeIntentData(data);
    if (auto* desktop = dynamic_cast<DesktopNotificationCenter*>(currentCenter().get()))
        desktop->setOpenedIntent(data);
}

void Notifications::setCenter(std::shared_ptr<NotificationCenter> center) {
    currentCenter() = std::move(center);
}

NotificationCenter& Notifications::center() {
    std::shared_ptr<NotificationCenter>& center = currentCenter();
    if (center == nullptr) {
        Platform& p = platform();
        auto desktop =
            std::make_shared<DesktopNotificationCenter>(p.dataDir() / "notifications.json", p.files());
        // Only a centre created here receives the stored intent; one installed through setCenter
        // does not get it from this code.
        if (openedIntent()) desktop->setOpenedIntent(*openedIntent());
        center = std::move(desktop);
    }
    return *center;
}

NotificationChannel Notifications::channel() {
    NotificationChannel c;
    c.id = kChannelId;
    c.name = "Varnholt";
    c.description = "Varnholt notifications";
    c.importance = 3;
    c.lockScreenVisibility = 0;
    return c;
}

// The flag is set before the work, so a repeated call neither registers the channel twice nor
// reports the same opening intent again.
void Notifications::init() {
    if (initialized) return;
    initialized = true;
    Log::info("Notifications init");
    NotificationCenter& c = center();
    c.registerChannel(channel());
    c.setReceivedHandler([](const std::string& data) {
        if (data.empty()) return;
        Log::info("OnNotificationReceived " + data);
        reportOpened(data);
    });
    if (const std::optional<std::string> opened = c.lastOpenedIntent()) {
        Log::info("GetLastNotificationIntent " + *opened);
        reportOpened(*opened);
    }
}

// Does not look at the config switch, so notifications posted while it was on can still be removed
// after it is turned off.
void Notifications::cancelAll() {
    Log::info("cancel local notifications");
    center().cancelAll();
}

// Posts at most eight notifications: one for research and seven reminders. It does not cancel
// earlier ones, so calling it twice without cancelAll between posts a second set.
void Notifications::schedule() {
    if (!localNotifications()) return;
    safeCall([] {
        Log::info("scheduling local notifications");
        const int64_t now = platform().clock().localTicks();
        if (const std::optional<ResearchWait> r = getClosestReadyResearchNotification()) {
            Log::info("notif research " + r->id);
            // The wait is widened to 64 bits before the multiplication, as the tick count of a few
            // hours does not fit an int.
            const int64_t fire = adjustTime(now + static_cast<int64_t>(r->wait) * kTicksPerSecond, true);
            send("Research", fire, ICON_RESEARCH, "research");
        }
        // Each reminder comes 16 to 27 whole hours after the one before, counted from the
        // unadjusted time, so they come about one a day over the next week.
        Random& random = platform().random();
        int64_t t = now;
        for (int i = 0; i < 7; ++i) {
            t += static_cast<int64_t>(random.range(16, 28)) * kTicksPerHour;
            // The upper bound is exclusive, as in the hour range above, so the texts used are
            // Back1, Back2 and Back3.
            const int k = random.range(1, 4);
            send("Back" + std::to_string(k), adjustTime(t, false), ICON_BACK, "back");
        }
    });
}

// The text ID is only the end of the localization key: "Back2" reads "Notification.Back2". The
// switch is tested here as well because send is public and can be called without schedule.
void Notifications::send(const std::string& textID, int64_t time, const std::string& icon,
                         const std::string& data) {
    if (!localNotifications()) return;
    LocalNotification n;
    n.channel = kChannelId;
    n.title = Localization::Localize("Notification.Title");
    n.text = Localization::Localize("Notification." + textID);
    n.fireTime = time;
    n.largeIcon = icon;
    n.intentData = data;
    Log::infoF("scheduled notification {0} - {1} at {2}", n.title, textID, formatTicks(time));
    center().schedule(n);
}

// The result's hour lies between 10 and 21. For example, 03:20 gains 7 hours and becomes 10:20,
// while 22:15 gains 12 and becomes 10:15 the next day. A time moved by the first step lands in
// hour 10, so the second step leaves it alone.
int64_t Notifications::adjustTime(int64_t time, bool debugLog) {
    const int64_t from = time;
    if (const int hour = hourOfTicks(time); hour <= 9) time += (10 - hour) * kTicksPerHour;
    if (hourOfTicks(time) > 21) time += 12 * kTicksPerHour;
    if (debugLog)
        Log::infoF("adjusted notification time from:{0} to:{1}", formatTicks(from), formatTicks(time));
    return time;
}

std::optional<Notifications::ResearchWait> Notifications::getClosestReadyResearchNotification() {
    MapLogic* logic = MapLogic::instance;
    if (logic == nullptr) return std::nullopt;
    const EngNotation science = logic->GetPlayerScience();
    const EngNotation production = logic->GetPlayerScienceStats().production;
    // Without production no research ever becomes affordable, and the division below would have a
    // zero divisor.
    if (production.isZero()) return std::nullopt;
    std::vector<ResearchWait> entries;
    logic->iterateAvailableResearches([&](const GResearch& research, bool unlocked) {
        if (!unlocked) return;
        const EngNotation missing = research.cost - science;
        // Research the player can already pay for is left out, as there is nothing to wait for.
        // With a cost of 5000, 1400 science and a production of 0.5 per second, 3600 are missing
        // and the wait is 7200 seconds.
        if (!(missing > 0)) return;
        // A big-number quotient, saturated to the int range: a far-off research waits "for ever"
        // rather than overflowing.
        entries.push_back({&research, research.id, (missing / production).ToInt()});
    });
    return chooseResearch(std::move(entries));
}

// Waits of 600, 5000 and 9000 seconds give 5000, the first inside the window. Waits of 600, 2400
// and 30000 have none inside it, so the search from the back gives 30000. The window includes 3600
// and excludes 21600. An empty list gives none.
std::optional<Notifications::ResearchWait> Notifications::chooseResearch(std::vector<ResearchWait> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ResearchWait& a, const ResearchWait& b) { return a.wait < b.wait; });
    Log::info("all researches notification seconds:");
    for (const ResearchWait& e : entries) Log::infoF("{0} - {1} minutes", e.id, e.wait / 60);
    for (const ResearchWait& e : entries) {
        if (e.wait >= 3600 && e.wait < 21600) return e;
    }
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->wait >= 1800) return *it;
    }
    return std::nullopt;
}

// Both handlers share one flag, so after the first logged failure of either kind the later ones
// stay silent until reset. The second handler catches what does not derive from std::exception, so
// that nothing thrown by the action reaches the caller.
void Notifications::safeCall(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        if (!sendOnce) {
            sendOnce = true;
            Log::error(std::string("exception in notifications: ") + e.what());
        }
    } catch (...) {
        if (!sendOnce) {
            sendOnce = true;
            Log::error("exception in notifications");
        }
    }
}

void Notifications::reset() {
    initialized = false;
    sendOnce = false;
    currentCenter().reset();
    openedIntent().reset();
}

}  // namespace vh
