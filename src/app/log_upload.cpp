/*
 * Makes a log uploader the platform's error reporter and gives it the current save as text.
 * Installing starts the log capture first, then registers the uploader and remembers it weakly, so
 * that a repeated call finds it again.
 */
#include "app/log_upload.h"

#include "engine/engine.h"
#include "platform/log_tracer.h"
#include "platform/platform.h"
#include "screens/states.h"
#include "simulation/save/save_store.h"

namespace vh {
namespace {

// The platform it was installed on is compared by its reporter: a test platform that replaced
// the one of the last install starts without an uploader.
std::weak_ptr<LogUploader>& lastInstalled() {
    static std::weak_ptr<LogUploader> uploader;
    return uploader;
}

}  // namespace

std::optional<std::string> currentSaveText() {
    // Without the screen stack the save store is not asked at all.
    if (!States::exists()) return std::nullopt;
    const std::shared_ptr<PlayerSave> save = SaveStore::Save();
    if (!save) return std::nullopt;
    return save->ToJson(true);
}

std::shared_ptr<LogUploader> installedLogUpload() {
    std::shared_ptr<LogUploader> uploader = lastInstalled().lock();
    if (!uploader || &platform().errors() != uploader.get()) return nullptr;
    return uploader;
}

std::shared_ptr<LogUploader> installLogUpload(Engine& engine) {
    return installLogUpload(engine, &currentSaveText);
}

std::shared_ptr<LogUploader> installLogUpload(Engine& engine, LogUploader::SaveSource saveSource) {
    // A repeated call keeps the first uploader and its save source; the new saveSource is ignored.
    if (std::shared_ptr<LogUploader> installed = installedLogUpload()) return installed;
    Dev::LogTracer::start();
    std::shared_ptr<LogUploader> uploader = LogUploader::create(engine.dispatcher(), std::move(saveSource));
    platform().setErrors(uploader);
    lastInstalled() = uploader;
    LogReporter::init();
    return uploader;
}

void pauseLogCapture() {
    // A plain flag, not a count: one resume ends several pauses.
    Dev::LogTracer::captureLog = false;
}

void resumeLogCapture() {
    Dev::LogTracer::captureLog = true;
}

}  // namespace vh
