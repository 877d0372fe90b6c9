/*
 * Counts play milestones in a small persistent record and reports them as analytics events.
 * Handlers reach the record through getState, which on first use reads it from the settings store
 * or creates it, then checks for a new session and writes it back. Later changes set dirty, and
 * onUpdate does the writing, so several changes within a frame share one write. Each save also
 * stamps the time of last activity, from which checkSession measures the gap, so on loading the
 * check has to come before the save.
 */
#include "app/analytics_tracker.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "app/own_analytics.h"
#include "data/records.h"
#include "platform/analytics.h"
#include "platform/analytics_backends.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/text_format.h"
#include "simulation/map_logic.h"

namespace vh {

AnalyticsTracker* AnalyticsTracker::instance = nullptr;

std::string AnalyticsState::toJson() const {
    nlohmann::ordered_json j;
    j["session"] = session;
    j["resets"] = resets;
    j["lastLevel"] = lastLevel;
    j["timeSessionStart"] = timeSessionStart;
    j["timeFirstStart"] = timeFirstStart;
    j["timeLast24TimerEvent"] = timeLast24TimerEvent;
    j["timeLastActivity"] = timeLastActivity;
    j["totalMinutes"] = totalMinutes;
    j["firstInteractionSend"] = firstInteractionSend;
    j["rewardsViewed"] = rewardsViewed;
    return j.dump();
}

std::optional<AnalyticsState> AnalyticsState::fromJson(const std::string& text) {
    // Blank text counts as no state; parse would throw on it. The unsigned char parameter matters
    // because isspace is undefined for negative values.
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; }))
        return std::nullopt;
    const nlohmann::json j = nlohmann::json::parse(text);
    if (j.is_null()) return std::nullopt;
    if (!j.is_object()) throw std::invalid_argument("not an object");
    // A field the text lacks keeps its default; one of another type throws.
    AnalyticsState s;
    s.session = j.value("session", s.session);
    s.resets = j.value("resets", s.resets);
    s.lastLevel = j.value("lastLevel", s.lastLevel);
    s.timeSessionStart = j.value("timeSessionStart", s.timeSessionStart);
    s.timeFirstStart = j.value("timeFirstStart", s.timeFirstStart);
    s.timeLast24TimerEvent = j.value("timeLast24TimerEvent", s.timeLast24TimerEvent);
    s.timeLastActivity = j.value("timeLastActivity", s.timeLastActivity);
    s.totalMinutes = j.value("totalMinutes", s.totalMinutes);
    s.firstInteractionSend = j.value("firstInteractionSend", s.firstInteractionSend);
    s.rewardsViewed = j.value("rewardsViewed", s.rewardsViewed);
    return s;
}

void AnalyticsTracker::sendSessionEvent(const std::string& name) {
    const std::string& version = platform().app().version;
    if (developerMode && developerMode()) {
        Analytics::Custom(name, std::string("platform"), std::string("desktop"), std::string("dev"),
                          std::string("1"), std::string("version"), version);
    } else {
        Analytics::Custom(name, std::string("platform"), std::string("desktop"), std::string("version"),
                          version);
    }
}

AnalyticsTracker::~AnalyticsTracker() {
    AnalyticsTracking::disconnect(this);
    // A newer tracker may already have taken the pointer in onCreate, so it is cleared only while
    // it still points here.
    if (instance == this) instance = nullptr;
}

int64_t AnalyticsTracker::now() {
    return platform().clock().unixMillis();
}

void AnalyticsTracker::onCreate() {
    instance = this;
    AnalyticsTracking::connect(this);
}

void AnalyticsTracker::onStart() {
    Ads::AddListener(this);
    getState();
}

void AnalyticsTracker::onDestroy() {
    Ads::RemoveListener(this);
    AnalyticsTracking::disconnect(this);
    if (instance == this) instance = nullptr;
    // What changed since the last frame (minutes after the sixtieth) is kept across a reload.
    if (_state) save();
}

// The first call loads; later ones return the copy in memory. The reference points into _state, so
// don't keep it across devResetState.
AnalyticsState& AnalyticsTracker::getState() {
    if (_state) return *_state;
    SettingsStore& settings = platform().settings();
    if (settings.HasKey(kStateKey)) {
        const std::string text = settings.GetString(kStateKey);
        Log::info("loaded AnalyticsState:\n" + text);
        try {
            _state = AnalyticsState::fromJson(text);
        } catch (const std::exception&) {
            Log::error("can't deserialize analytics state");
        }
    }
    // A missing key, blank or null text and unreadable JSON all end here with _state empty, and a
    // new record replaces whatever was stored.
    const bool fresh = !_state;
    if (fresh) {
        Log::info("Creating new AnalyticsState");
        const int64_t t = now();
        AnalyticsState s;
        // With all four times equal, the checkSession below sees a gap of 0 and leaves the session
        // at 1.
        s.timeSessionStart = s.timeFirstStart = s.timeLast24TimerEvent = s.timeLastActivity = t;
        s.session = 1;
        _state = s;
    }
    // _state must be filled before this point: checkSession calls getState again, which would
    // otherwise recurse without end.
    AnalyticsState& state = *_state;
    if (fresh) {
        PublisherAnalytics::levelStarted(1);
        sendNewSession();
    }
    timerSingleMinute = 60;
    checkSession();
    save();
    return state;
}

void AnalyticsTracker::checkSession() {
    AnalyticsState& s = getState();
    const int64_t t = now();
    // The gap runs from the last save. At 14 min 59 s the session continues; at exactly 15 min a
    // new one starts.
    if (t - s.timeLastActivity < 15 * MINUTE) return;
    dirty = true;
    s.session += 1;
    s.timeSessionStart = t;
    // The summary goes out only when a session starts, more than a day after the previous one and
    // with over 60 minutes played. The day count is an integer division, so 2.5 days since the
    // first start gives 2.
    if (s.totalMinutes > 60 && t - s.timeLast24TimerEvent > DAY) {
        Analytics::Custom("timer", std::string("24h_time"), toText(s.totalMinutes), std::string("24h_count"),
                          toText((t - s.timeFirstStart) / DAY), std::string("24h_sessions"),
                          toText(s.session));
        s.timeLast24TimerEvent = t;
    }
    sendNewSession();
}

void AnalyticsTracker::sendNewSession() {
    OwnAnalyticsImplementation::nextSession();
    sendSessionEvent("new_session");
}

void AnalyticsTracker::save() {
    // Reads _state directly, so callers must have loaded it first.
    AnalyticsState& s = *_state;
    s.timeLastActivity = now();
    platform().settings().SetString(kStateKey, s.toJson());
    dirty = false;
}

void AnalyticsTracker::onUpdate(float dt) {
    if (paused) return;
    AnalyticsState& s = getState();
    timerSingleMinute -= dt;
    if (timerSingleMinute < 0) {
        timerSingleMinute = 60;
        s.totalMinutes += 1;
        // Minute 60 is the last one reported. Later minutes still add to totalMinutes but don't
        // set dirty, so they reach the store with the next save made for another reason.
        if (s.totalMinutes <= 60) {
            Analytics::Custom("timer", std::string("time"), toText(s.totalMinutes), std::string("session_n"),
                              toText(s.session));
            dirty = true;
        }
    }
    if (dirty) save();
}

void AnalyticsTracker::OnApplicationPause(bool pause) {
    // While paused, onUpdate returns at once and no play time accrues. Saving on pause stamps the
    // moment of leaving, so the check on return measures the time spent away.
    paused = pause;
    if (pause) {
        getState();
        save();
    } else {
        checkSession();
    }
}

void AnalyticsTracker::OnRewardedAdsDidFinish(const std::string& /*placement*/, ShowAdsResult /*result*/) {
    AnalyticsState& s = getState();
    s.rewardsViewed += 1;
    dirty = true;
    const int n = s.rewardsViewed;
    // The count grows by one per finished ad, whatever its result, so testing for equality sends
    // each milestone once per record.
    if (n == 10 || n == 20 || n == 40 || n == 60) Analytics::Custom("rewarded_" + toText(n));
    if (now() - s.timeFirstStart <= DAY - 1) {
        if (n == 10) Analytics::Custom("rv10_d0");
        if (n == 20) Analytics::Custom("rv20_d0");
    }
}

void AnalyticsTracker::OnRewardedAdsDidReward(const std::string& /*placement*/) {}
void AnalyticsTracker::OnRewardedAdsReady(const std::string& /*placement*/) {}

void AnalyticsTracker::eventLevelUp(int level) {
    AnalyticsState& s = getState();
    // Only a new highest level is reported: after level 5, a call with 3 does nothing, and a jump
    // from 2 to 5 sends 5 alone.
    if (s.lastLevel >= level) return;
    s.lastLevel = level;
    dirty = true;
    Analytics::Custom("level_achieved", std::string("level"), toText(level));
    Analytics::Custom("progress", std::string("level"), toText(level));
}

void AnalyticsTracker::firstInteraction(const std::string& id) {
    AnalyticsState& s = getState();
    if (s.firstInteractionSend) return;
    Analytics::Custom("complete_registration", std::string("method"), id);
    s.firstInteractionSend = true;
    dirty = true;
}

void AnalyticsTracker::eventReset() {
    AnalyticsState& s = getState();
    s.resets += 1;
    dirty = true;
    Analytics::Custom("resets");
    const GLevel* level = MapLogic::instance != nullptr ? MapLogic::instance->currentLevel() : nullptr;
    // The index starts at 0 and the reported level at 1. Without a current level the reset is
    // still counted and sent above; only this call is skipped.
    if (level != nullptr) PublisherAnalytics::levelRestarted(level->_indexInArray + 1);
}

int AnalyticsTracker::getTotalMinutes() {
    return getState().totalMinutes;
}

float AnalyticsTracker::getSessionSeconds() {
    // Subtracting as integers first keeps the precision that a float would lose on Unix
    // milliseconds: a difference of 90500 gives 90.5.
    return static_cast<float>(now() - getState().timeSessionStart) / 1000.0f;
}

void AnalyticsTracker::devResetState() {
    platform().settings().DeleteKey(kStateKey);
    // The copy in memory has to go as well, or getState would keep returning it and the next save
    // would write it back.
    _state.reset();
    dirty = false;
}

}  // namespace vh
