/*
 * Creates the screen stack on demand and ties it to the engine's loop. The first Instance() call
 * takes the engine from the installed view services and makes a ticker, whose hooks call back into
 * the stack on fixed steps and frame updates. Free helpers give screens the scene, the level's
 * contexts and the map logic, with fallbacks when no stack or level exists. Listener carriers keep
 * entities in those contexts, so reset() ends the screens before deleting the stack.
 */
#include "screens/states.h"

#include "data/localization.h"
#include "platform/destroy_list.h"
#include "presentation/global.h"
#include "presentation/view_services.h"
#include "simulation/map_logic.h"

namespace vh {

// --- the helpers GameState<T> reaches the stack through

namespace screens_detail {

// Asks exists() first, so looking for the scene does not create the stack; null when neither
// source has an engine.
Scene* scene() {
    if (States::exists() && States::Instance().engine()) return &States::Instance().engine()->scene();
    presentation::ViewServices* services = presentation::ViewServices::current();
    return services ? &services->engine().scene() : nullptr;
}

void warnMissingUI(const std::type_info& ui) {
    Log::warning("Invalid UI. Current level : Main, gui : " + stateTypeName(ui));
}

MapLogic* mapLogic() {
    return MapLogic::instance;
}

// The running level's contexts win over the shared ones. The store's refresh asks
// hasLevelContexts() before calling this.
Contexts& levelContexts() {
    MapLogic* logic = MapLogic::instance;
    return logic && logic->hasContexts() ? logic->contexts() : Contexts::sharedInstance();
}

bool hasLevelContexts() {
    MapLogic* logic = MapLogic::instance;
    return (logic && logic->hasContexts()) || Contexts::hasSharedInstance();
}

void tickMapLogic() {
    if (MapLogic::instance) MapLogic::instance->Tick();
}

MapView* mapView() {
    return States::exists() ? States::Instance().mapView : nullptr;
}

int stackDepth() {
    return States::exists() ? static_cast<int>(States::Instance().stack().size()) : 0;
}

// Needs a stack made with an engine: unlike its neighbours, this has no fallback.
const Camera& uiCamera() {
    return States::Instance().engine()->uiCamera();
}

}  // namespace screens_detail

void GameState<void>::popThisState() {
    States::Instance().popThis(this);
}

// --- listener carriers

GameEntity& ListenerCarriers::game() {
    // Later calls return the same entity, even if the level's contexts have changed, until
    // destroy() clears it.
    if (!game_) {
        game_ = &screens_detail::levelContexts().game().CreateEntity();
        game_->Retain(this);
    }
    return *game_;
}

OtherEntity& ListenerCarriers::other() {
    if (!other_) {
        other_ = &screens_detail::levelContexts().other().CreateEntity();
        other_->Retain(this);
    }
    return *other_;
}

EconomicEntity& ListenerCarriers::economic() {
    if (!economic_) {
        economic_ = &screens_detail::levelContexts().economic().CreateEntity();
        economic_->Retain(this);
    }
    return *economic_;
}

namespace {
template <typename E>
void destroyCarrier(E*& entity, const void* owner) {
    if (!entity) return;
    // The entity may already be destroyed while this hold remains. Release comes last because the
    // pointer must not be used after it.
    if (entity->isEnabled()) entity->Destroy();
    entity->Release(owner);
    entity = nullptr;
}
}  // namespace

void ListenerCarriers::destroy() {
    destroyCarrier(economic_, this);
    destroyCarrier(game_, this);
    destroyCarrier(other_, this);
}

// --- ticker

void GameStatesTicker::onCreate() {
    // The hooks capture this, so onDestroy has to remove them; disabling the ticker merely makes
    // them skip.
    fixed_ = engine_->addHook(FrameStage::FixedStep, [this] {
        if (isActiveAndEnabled() && OnFixedUpdate) OnFixedUpdate();
    });
    update_ = engine_->addHook(FrameStage::Update, [this] {
        if (isActiveAndEnabled() && OnUpdate) OnUpdate();
    });
}

void GameStatesTicker::onDisable() {
    if (OnDisabled) OnDisabled();
}

void GameStatesTicker::onDestroy() {
    engine_->removeHook(fixed_);
    engine_->removeHook(update_);
}

// --- States

States& States::Instance() {
    if (!_instance) {
        presentation::ViewServices* services = presentation::ViewServices::current();
        // The engine is fixed here: a stack made before the services exist has no ticker until
        // reset().
        _instance = new States(services ? &services->engine() : nullptr);
        DestroyList::Register([] { reset(); });
    }
    return *_instance;
}

void States::reset() {
    // The screens' listener entities live in the running level's contexts: every screen ends
    // before the map screen's level goes with the states.
    if (_instance != nullptr) _instance->tearDown();
    // Cleared after the delete, so a screen calling Instance() while ending does not create a
    // second stack.
    delete _instance;
    _instance = nullptr;
}

States::States(Engine* engine) : engine_(engine) {
    if (!engine_) return;
    GameObject* o = engine_->scene().create("Ticker");
    auto* ticker = o->addComponent<GameStatesTicker>(*engine_);
    ticker->OnFixedUpdate = [this] { Tick(); };
    ticker->OnUpdate = [this] { Update(); };
    _ticker = ticker;
}

States::~States() {
    if (GameStatesTicker* t = _ticker.get()) {
        // The actions capture this stack, so they are dropped before the ticker's destruction is
        // requested.
        t->OnFixedUpdate = nullptr;
        t->OnUpdate = nullptr;
        t->gameObject().scene().destroy(&t->gameObject());
    }
}

GameState<>* States::Current() {
    return _instance ? dynamic_cast<GameState<>*>(_instance->currentState()) : nullptr;
}

void States::StartFrom(std::string_view name) {
    if (_isStarted) return;
    // Set before the lookup, so an unknown name also uses up the one start.
    _isStarted = true;
    for (const auto& s : states()) {
        if (s->ToString() == name) {
            Switch(s.get());
            return;
        }
    }
    Log::warningF("no screen {0} to start from", name);
}

void States::StartFrom(Type) {
    if (_isStarted) return;
    _isStarted = true;
    Start();
}

std::string States::Localize(std::string_view key) {
    return Localization::Localize(key);
}
std::string States::Localize(std::string_view key, std::string_view lang) {
    return Localization::Localize(key, lang);
}

// --- starter

void StatesStarter::onCreate() {
    if (initFromMain) initFromMain();
    if (presentation::Global* global = presentation::Global::instance()) global->fixFont();
    Log::info("StatesStarter created");
}

void StatesStarter::onStart() {
    Log::info("StatesStarter Start");
    States::Instance().StartFrom("MapState");
}

}  // namespace vh
