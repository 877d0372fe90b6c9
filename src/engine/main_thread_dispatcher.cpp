/*
 * Creates the host inside the dispatcher's own scene, which must exist first.
 */
#include "engine/main_thread_dispatcher.h"

namespace vh {

MainThreadDispatcher::MainThreadDispatcher(const EngineTime& time)
    : scene_(time), host_(scene_.create("MainThreadDispatcher")) {}

}  // namespace vh
