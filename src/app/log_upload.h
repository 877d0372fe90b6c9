#pragma once
// Installing the log capture and upload, and what the full reload does to it.
//
// installLogUpload, from the shell's start-up, once per platform: starts the capture, makes a
// LogUploader (log_reporter.h) the platform's error reporter and turns on the delayed report of
// error lines. A later call returns the uploader already installed, so a start-up that runs again
// after a full reload changes nothing.
//
// The full reload calls pauseLogCapture when it is requested and resumeLogCapture when its
// late-frame step has ended; the lines of the teardown between are not captured (error lines are
// still reported). A waiting upload lives on the dispatcher's host and needs nothing from it.
#include <memory>
#include <optional>
#include <string>

#include "app/log_reporter.h"

namespace vh {

class Engine;

// The current save as the upload sends it: once the screen stack is up, its record pretty-printed;
// else none.
std::optional<std::string> currentSaveText();

std::shared_ptr<LogUploader> installLogUpload(Engine& engine);
// The same with another save source (tests, tools without screens).
std::shared_ptr<LogUploader> installLogUpload(Engine& engine, LogUploader::SaveSource saveSource);
// The uploader installed on the current platform, or null.
std::shared_ptr<LogUploader> installedLogUpload();

void pauseLogCapture();
void resumeLogCapture();

}  // namespace vh
