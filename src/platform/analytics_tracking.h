#pragma once
// The way from the game's code to the analytics tracker, which lives in the shell above it: the
// tutorial's first tap, the research level, the progress reset and the map screen's readings of
// play minutes and session length. The tracker connects itself while it exists; without one the
// calls do nothing and the readings are 0.
#include <string>

namespace vh {

class IAnalyticsTracking {
  public:
    virtual ~IAnalyticsTracking() = default;
    // The player tapped a tutorial target (sent once per install).
    virtual void firstInteraction(const std::string& id) = 0;
    // A research level was reached.
    virtual void eventLevelUp(int level) = 0;
    // The player reset the progress.
    virtual void eventReset() = 0;
    virtual int getTotalMinutes() = 0;
    virtual float getSessionSeconds() = 0;
};

class AnalyticsTracking {
  public:
    AnalyticsTracking() = delete;

    // The tracker that receives the calls from now on.
    static void connect(IAnalyticsTracking* tracker) { tracker_ = tracker; }
    // Forgets the tracker, when it is the connected one.
    static void disconnect(const IAnalyticsTracking* tracker) {
        if (tracker_ == tracker) tracker_ = nullptr;
    }
    static bool connected() { return tracker_ != nullptr; }

    static void firstInteraction(const std::string& id) {
        if (tracker_) tracker_->firstInteraction(id);
    }
    static void eventLevelUp(int level) {
        if (tracker_) tracker_->eventLevelUp(level);
    }
    static void eventReset() {
        if (tracker_) tracker_->eventReset();
    }
    static int getTotalMinutes() { return tracker_ ? tracker_->getTotalMinutes() : 0; }
    static float getSessionSeconds() { return tracker_ ? tracker_->getSessionSeconds() : 0.0f; }

  private:
    static inline IAnalyticsTracking* tracker_ = nullptr;
};

}  // namespace vh
