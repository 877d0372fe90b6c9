/*
 * The base vibrate() logs one line and drives no device.
 */
#include "platform/vibration.h"

#include "platform/log.h"

namespace vh {

void Vibrator::vibrate() {
    Log::info("vibrate");
}

}  // namespace vh
