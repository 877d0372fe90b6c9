#pragma once
// The rewarded advertisement service where no advertisement network exists (desktop builds and
// tests). Each show takes the next scripted outcome: rewarded (the player watched to the reward),
// closed (shown and closed without it) or none ready. A shown advertisement reports exactly one
// result to the sink, as the network's callbacks would; a show with nothing ready reports nothing.
#include <deque>
#include <functional>
#include <string>

namespace vh {

enum class AdOutcome { Rewarded, Closed, NotReady };

class AdsStandIn {
  public:
    using ResultSink = std::function<void(const std::string& placement, bool rewarded)>;

    // Outcomes for the coming shows, in order. With none scripted no advertisement is ready.
    void script(AdOutcome outcome) { outcomes_.push_back(outcome); }
    void clearScript() { outcomes_.clear(); }
    size_t scripted() const { return outcomes_.size(); }

    void setResultSink(ResultSink sink) { sink_ = std::move(sink); }

    // The placement is not used: one advertisement unit serves every placement.
    bool IsRewardedReady(const std::string& placement) const;
    void showRewarded(const std::string& placement);

    const std::string& currentRewardedPlacement() const { return currentRewardedPlacement_; }
    bool rewarded() const { return rewarded_; }

  private:
    void report(bool rewarded);

    std::deque<AdOutcome> outcomes_;
    ResultSink sink_;
    std::string currentRewardedPlacement_;
    bool rewarded_ = false;
};

}  // namespace vh
