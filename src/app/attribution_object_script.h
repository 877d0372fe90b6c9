#pragma once
// Starts the attribution service and keeps the conversion data it reports for this install
// (AttributionAnalytics::keepConversionData has the rule). It sits on an object that survives
// scene loads; the conversion data arrives through onConversionDataSuccess.
#include <string>

#include "engine/game_object.h"

namespace vh {

class Engine;
struct AppConfig;

class AttributionObjectScript final : public Component {
  public:
    static constexpr const char* kObjectName = "AttributionObject";
    static AttributionObjectScript* instance;

    // Makes the surviving object with the script, its keys from the app configuration, and starts
    // the service at once (objects that survive scene loads get no start callback of their own).
    static AttributionObjectScript* create(Engine& engine, const AppConfig& config, bool debug = false);

    AttributionObjectScript() = default;
    ~AttributionObjectScript() override;
    AttributionObjectScript(const AttributionObjectScript&) = delete;
    AttributionObjectScript& operator=(const AttributionObjectScript&) = delete;

    std::string devKey;
    std::string appID;
    bool isDebug = false;

    // Logs the start with the app id (never the dev key), sets the debug mode and starts the
    // service with both keys. Once.
    void start();
    bool started() const { return started_; }

    // The service's reports.
    void onConversionDataSuccess(const std::string& json);
    void onConversionDataFail(const std::string& error);
    void onAppOpenAttribution(const std::string& json);
    void onAppOpenAttributionFailure(const std::string& error);

  protected:
    void onCreate() override;
    void onStart() override { start(); }
    void onDestroy() override;

  private:
    bool started_ = false;
};

}  // namespace vh
