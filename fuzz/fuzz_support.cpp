#include "fuzz_support.h"

#include <memory>
#include <string>

#include "platform/error_reporter.h"
#include "platform/platform.h"

namespace vh::fuzz {
namespace {

class NullSink : public LogSink {
  public:
    void write(LogLevel, std::string_view) override {}
};

class NullReporter : public ErrorReporter {
  public:
    void sendError(const std::string&) override {}
};

NullSink& nullSink() {
    static NullSink sink;
    return sink;
}

}  // namespace

void installQuietPlatform() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::unique_ptr<Platform> p = Platform::makeForTests(VARNHOLT_ASSETS_DIR);
    p->setErrors(std::make_shared<NullReporter>());
    installPlatform(std::move(p));
    Log::setSink(&nullSink());
}

void ErrorCounter::write(LogLevel level, std::string_view text) {
    if (level != LogLevel::Error) return;
    ++errors;
    last_.assign(text);
}

CountErrors::CountErrors(ErrorCounter& counter) : previous_(Log::setSink(&counter)) {}
CountErrors::~CountErrors() {
    Log::setSink(previous_);
}

}  // namespace vh::fuzz
