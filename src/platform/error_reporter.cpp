/*
 * Passes error reports from static calls to the reporter that the platform holds, and supplies the
 * default save-and-log upload, which fails at once. The reporter is looked up at each call, so a
 * replaced one takes over without another init.
 */
#include "platform/error_reporter.h"

#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {
bool reporterInitialized = false;
}  // namespace

// By value, as the overrides that keep it for later take it.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void ErrorReporter::sendSaveAndLog(const std::optional<std::string>& /*err*/, UploadDone done) {
    if (done) done(false, "error");
}

void RecordingErrorReporter::sendError(const std::string& text) {
    sent_.push_back(text);
    // Logged as info: an error line would come back here through the hook.
    Log::info(">>>send error " + text);
}

void RecordingErrorReporter::sendSaveAndLog(const std::optional<std::string>& err, UploadDone done) {
    uploads_.push_back(err.value_or(""));
    // The qualified call reaches the base version, which answers done; unqualified, it would call
    // itself without end.
    ErrorReporter::sendSaveAndLog(err, std::move(done));
}

void LogReporter::sendError(const std::string& text) {
    platform().errors().sendError(text);
}

void LogReporter::init() {
    if (reporterInitialized) return;
    reporterInitialized = true;
    Log::setErrorHook([](std::string_view text) { platform().errors().reportLogLine(std::string(text)); });
}

bool LogReporter::initialized() {
    return reporterInitialized;
}

void LogReporter::SEND_SAVE_AND_LOG(const std::optional<std::string>& err,
                                    ErrorReporter::UploadDone onComplete) {
    platform().errors().sendSaveAndLog(err, std::move(onComplete));
}

}  // namespace vh
