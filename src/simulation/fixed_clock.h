#pragma once
// The engine's fixed-step time as the simulation sees it: seconds since some start, growing in
// the engine's fixed steps. The engine provides the real one; tests and tools move a manual one.
namespace vh {

class FixedClock {
  public:
    virtual ~FixedClock() = default;
    virtual double fixedTime() const = 0;
};

class ManualFixedClock final : public FixedClock {
  public:
    explicit ManualFixedClock(double start = 0.0) : time_(start) {}
    double fixedTime() const override { return time_; }
    void setTime(double t) { time_ = t; }
    void advance(double seconds) { time_ += seconds; }

  private:
    double time_;
};

}  // namespace vh
