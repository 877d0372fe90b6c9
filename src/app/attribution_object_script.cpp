/*
 * Runs the attribution service from a component on an object under the dispatcher's host. create
 * fills in the keys and then calls start, which hands them to the SDK once; the report handlers
 * log what comes back and pass conversion data on to be kept in the settings store.
 */
#include "app/attribution_object_script.h"

#include "engine/engine.h"
#include "platform/analytics_backends.h"
#include "platform/app_config.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

AttributionObjectScript* AttributionObjectScript::instance = nullptr;

AttributionObjectScript* AttributionObjectScript::create(Engine& engine, const AppConfig& config,
                                                         bool debug) {
    GameObject& root = engine.dispatcher().host();
    GameObject* object = root.scene().create(kObjectName, &root);
    // The keys are assigned after the component is added, so start has to follow them: it reads
    // all three fields.
    auto* script = object->addComponent<AttributionObjectScript>();
    script->devKey = config.attributionDevKey;
    script->appID = config.attributionAppId;
    script->isDebug = debug;
    script->start();
    return script;
}

AttributionObjectScript::~AttributionObjectScript() {
    if (instance == this) instance = nullptr;
}

void AttributionObjectScript::onCreate() {
    instance = this;
}

void AttributionObjectScript::onDestroy() {
    if (instance == this) instance = nullptr;
}

void AttributionObjectScript::start() {
    // Both create and onStart can call this; the flag keeps the SDK from being started twice.
    if (started_) return;
    started_ = true;
    instance = this;
    Log::info("attribution start, app id: " + appID);
    AttributionAnalytics::startSdk(devKey, appID, isDebug);
}

void AttributionObjectScript::onConversionDataSuccess(const std::string& json) {
    // Logs only when keepConversionData returns true; the data itself stays out of the log.
    if (AttributionAnalytics::keepConversionData(platform().settings(), json))
        Log::info("attribution data stored");
}

void AttributionObjectScript::onConversionDataFail(const std::string& error) {
    Log::info("attribution conversion data failed: " + error);
}

void AttributionObjectScript::onAppOpenAttribution(const std::string& /*json*/) {
    Log::info("attribution app open reported");
}

void AttributionObjectScript::onAppOpenAttributionFailure(const std::string& error) {
    Log::info("attribution app open failed: " + error);
}

}  // namespace vh
