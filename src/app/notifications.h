#pragma once
// Local notifications scheduled when the player leaves the game: one announcing when the next
// affordable research will be ready, and seven come-back reminders spread over the following
// days. The map screen cancels them all when the game is entered and on every return, so they
// only fire while the game is closed. Night-time fire times move into the day. Opening the game
// from a notification is reported to analytics.
//
// Times are local wall-clock ticks (Clock::localTicks): the hour of a fire time is the hour the
// player reads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notification_center.h"
#include "presentation/art_names.h"

namespace vh {

class GResearch;

class Notifications {
  public:
    static constexpr const char* ICON_RESEARCH = art::notificationIcon("notifications_research");
    static constexpr const char* ICON_BACK = art::notificationIcon("notification_miner");
    static constexpr const char* kChannelId = "vh_common";
    static constexpr const char* kOpenedEvent = "opened_notification";

    // init ran (once per process).
    static inline bool initialized = false;
    // An exception of the scheduling was logged; later ones are swallowed.
    static inline bool sendOnce = false;

    // The facility notifications go to; until one is set, the desktop stand-in writing
    // "notifications.json" in the data folder.
    static void setCenter(std::shared_ptr<NotificationCenter> center);
    static NotificationCenter& center();
    // The channel every notification is posted on.
    static NotificationChannel channel();

    static void init();
    static void cancelAll();
    static void schedule();
    static void send(const std::string& textID, int64_t time, const std::string& icon,
                     const std::string& data);

    // Before 10:00 the time moves to the same minute past ten; after 21:59 twelve hours on.
    static int64_t adjustTime(int64_t time, bool debugLog);

    struct ResearchWait {
        const GResearch* research = nullptr;
        std::string id;
        // Whole seconds until the research is affordable at the current production.
        int wait = 0;
    };
    // The research to announce for the current level, or none.
    static std::optional<ResearchWait> getClosestReadyResearchNotification();
    // The announcement rule over collected waits: sorted by wait (stable), the first of one to six
    // hours; else the last of at least half an hour; else none.
    static std::optional<ResearchWait> chooseResearch(std::vector<ResearchWait> entries);

    // Runs action; its exception is logged the first time (and so uploaded), silently later.
    static void safeCall(const std::function<void()>& action);

    // Forgets the process's state: the flags and the centre (tests).
    static void reset();
};

// The command line's "--opened-from-notification DATA": the game was opened from a notification
// carrying DATA. Its intent is played when the notification service starts.
void openedFromNotification(std::string_view data);

}  // namespace vh
