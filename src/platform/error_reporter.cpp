#include "platform/error_reporter.h"

#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

void RecordingErrorReporter::sendError(const std::string& text) {
    sent_.push_back(text);
    Log::info(">>>send error " + text);
}

void LogReporter::sendError(const std::string& text) {
    platform().errors().sendError(text);
}

}  // namespace vh
