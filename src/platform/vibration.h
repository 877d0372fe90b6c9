#pragma once
// The device's short vibration (the settings menu when vibration is turned back on, a bought
// upgrade level). The desktop has no motor: it writes a log line. Tests install a recorder.
#include <cstddef>

namespace vh {

class Vibrator {
  public:
    virtual ~Vibrator() = default;
    // One short vibration.
    virtual void vibrate();
};

// Counts the vibrations it is asked for instead of vibrating.
class RecordingVibrator : public Vibrator {
  public:
    void vibrate() override { ++count_; }
    size_t count() const { return count_; }
    void clear() { count_ = 0; }

  private:
    size_t count_ = 0;
};

}  // namespace vh
