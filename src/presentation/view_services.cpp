/*
 * Holds one unowned global pointer, which install() swaps and current() reads.
 */
#include "presentation/view_services.h"

#include "platform/log.h"

namespace vh::presentation {

namespace {
ViewServices* g_services = nullptr;
}

ViewServices* ViewServices::current() {
    if (!g_services) Log::error("no view services installed");
    return g_services;
}

ViewServices* ViewServices::install(ViewServices* services) {
    // Saved before the overwrite, so nested installs can be undone in reverse order.
    ViewServices* previous = g_services;
    g_services = services;
    return previous;
}

}  // namespace vh::presentation
