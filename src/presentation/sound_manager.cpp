/*
 * Plays named effects and a looping playlist through one audio backend, with all state in a single
 * static State. A play looks its clip up in the cache, takes an idle source from the flat or the
 * positioned pool, or adds one, and starts it at once or marks it pending. The per-frame hook
 * starts pending plays, moves the listener and advances the device and the fades, while a
 * coroutine on the host object changes the music tracks. The order is attach, init, plays,
 * destroy; destroy keeps the engine and backend, so init can follow again.
 */
#include "presentation/sound_manager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "engine/empty_mono.h"
#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "presentation/sound_names.h"
#include "simulation/map_logic.h"

namespace vh::presentation {
namespace {

// The is_transparent tag, together with std::equal_to<>, lets the cache be searched by string_view
// without building a std::string for each lookup.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One reusable voice: a scene object paired with a backend source. Entries move when the pool's
// vector grows, so a pointer to one holds only until the next takeSource; PlayedSound therefore
// keeps an index.
struct PooledSource {
    ObjectHandle object;
    AudioSourceId id = -1;
    // Stays set after the sound ends, so isPlaying by name must also ask whether the source still
    // plays.
    std::shared_ptr<const AudioClip> clip;
    AudioPlayback playback;
    // Game time at which a delayed play starts; the source counts as playing until then.
    double startAt = 0;
    bool pending = false;
    // Remembered here so that a mute set while a play is still pending takes effect when it
    // starts.
    bool muted = false;
    // What play3d hands out, positioned sources only: one for the source's life, renewed for
    // every play so that the handles of the previous play read as none.
    std::unique_ptr<PlayedSound> played;
};

struct State {
    Engine* engine = nullptr;
    std::shared_ptr<AudioBackend> backend;
    bool initialized = false;

    std::unordered_map<std::string, std::shared_ptr<const AudioClip>, NameHash, std::equal_to<>> sounds;
    std::vector<PooledSource> sources2d;
    std::vector<PooledSource> sources3d;
    ObjectHandle host;
    Handle<EmptyMono> mono;
    AudioSourceId musicSource = -1;
    float musicVolume = 0;
    RoutineHandle musicRoutine;
    Engine::HookId hook = 0;

    // Mixer fades and the music's fade-in follow real time, as the device plays in real time.
    Tweens tweens;
    // Indexed by the MixerGroup value, one running fade per group.
    TweenHandle groupFade[2];
    TweenHandle musicFade;
};

State& state() {
    static State s;
    return s;
}

// "play2d <name>" without building a string: a play of a cached clip allocates nothing.
void logPlay(std::string_view name) {
    static std::array<char, 96> line;
    constexpr std::string_view prefix = "play2d ";
    // The buffer holds 96 characters and the prefix takes 7, so a name longer than 89 is cut in
    // the log line.
    const size_t n = std::min(name.size(), line.size() - prefix.size());
    std::memcpy(line.data(), prefix.data(), prefix.size());
    std::memcpy(line.data() + prefix.size(), name.data(), n);
    Log::info(std::string_view(line.data(), prefix.size() + n));
}

// A pending play counts as playing; otherwise takeSource would hand its source to another sound
// before the delay has passed.
bool sourcePlaying(const PooledSource& s) {
    return s.pending || state().backend->isPlaying(s.id);
}

std::shared_ptr<const AudioClip> loadFromResources(std::string_view name) {
    const Resources& resources = platform().resources();
    // For "tab" the order is Sounds/tab.ogg, Sounds/tab.wav, Sounds2/tab.ogg, Sounds2/tab.wav. A
    // file that exists but cannot be read passes the search on to the next candidate, whereas the
    // result of loadClip is final, null included.
    for (const char* folder : {"Sounds/", "Sounds2/"}) {
        for (const char* extension : {".ogg", ".wav"}) {
            std::string resource = std::string(folder).append(name).append(extension);
            if (!resources.exists(resource)) continue;
            std::optional<std::string> bytes = resources.readText(resource);
            if (!bytes) continue;
            return state().backend->loadClip(std::string(name), std::move(*bytes));
        }
    }
    return nullptr;
}

// The cached clip (a cached miss too); else Sounds/ then Sounds2/, cached either way.
std::shared_ptr<const AudioClip> getClip(std::string_view name, bool missingIsError) {
    State& st = state();
    // A remembered miss returns null from here, so a missing sound costs one search of the
    // resources and at most one error line until destroy clears the cache.
    if (auto it = st.sounds.find(name); it != st.sounds.end()) return it->second;
    std::shared_ptr<const AudioClip> clip = loadFromResources(name);
    st.sounds.emplace(std::string(name), clip);
    if (clip == nullptr && missingIsError) Log::error("missing sound " + std::string(name));
    return clip;
}

// Walks the pool: idle sources are deactivated and the first of them is taken; when every source
// plays, a new one joins the pool. Null when the pool could not grow.
PooledSource* takeSource(std::vector<PooledSource>& pool, const char* prefix, bool positioned) {
    State& st = state();
    PooledSource* chosen = nullptr;
    for (PooledSource& s : pool) {
        // The walk goes on after a source is chosen, so that the other idle sources are
        // deactivated too.
        if (sourcePlaying(s)) continue;
        if (GameObject* o = s.object.get()) o->setActive(false);
        if (chosen == nullptr) chosen = &s;
    }
    if (chosen == nullptr) {
        GameObject* host = st.host.get();
        if (host == nullptr) return nullptr;
        PooledSource s;
        // The pool's size before the growth numbers the object: AudioSource2D0, then
        // AudioSource2D1.
        s.object = st.engine->scene().create(prefix + std::to_string(pool.size()), host);
        s.id = st.backend->createSource(MixerGroup::Sfx, false);
        pool.push_back(std::move(s));
        chosen = &pool.back();
    }
    // The settings of the previous play are wiped, so a pitch, position or distance set for one
    // sound does not carry over to the next.
    chosen->clip.reset();
    chosen->playback = AudioPlayback{};
    if (positioned) {
        chosen->playback.spatialBlend = kSound3dTemplate.spatialBlend;
        chosen->playback.minDistance = kSound3dTemplate.minDistance;
    }
    chosen->pending = false;
    if (GameObject* o = chosen->object.get()) {
        if (o->parent() != st.host.get()) o->setParent(st.host.get(), false);
        o->setActive(true);
    }
    return chosen;
}

void start(PooledSource& s) {
    s.pending = false;
    AudioPlayback playback = s.playback;
    // The muting changes only a local copy, so s.playback keeps the real volume for updateVolume
    // to restore.
    if (s.muted) playback.volume = 0;
    state().backend->play(s.id, s.clip, playback);
}

void fadeGroup(MixerGroup group, const char* key) {
    State& st = state();
    const float target = platform().settings().HasKey(key) ? kGroupGainSilentDb : kGroupGainFullDb;
    auto& fade = st.groupFade[static_cast<size_t>(group)];
    st.tweens.kill(fade);
    // The fade starts from the gain reached so far, so switching the mute again halfway through a
    // fade makes no jump.
    const float from = st.backend->groupGainDb(group);
    // The setter holds its own reference to the backend, so the device outlives any fade that
    // still writes to it.
    std::shared_ptr<AudioBackend> backend = st.backend;
    fade = st.tweens
               .floatTo(st.mono.get(), from, target, SoundManager2::kMuteFadeSeconds,
                        [backend, group](float db) { backend->setGroupGainDb(group, db); })
               .ease(Ease::Linear);
}

void setMusicVolume(float volume) {
    State& st = state();
    st.musicVolume = volume;
    if (st.musicSource >= 0) st.backend->setVolume(st.musicSource, volume);
}

// Every frame: delayed plays whose time came start, the listener follows the map camera, the
// device and the fades advance.
void frameUpdate() {
    State& st = state();
    const double now = st.engine->time().time();
    // Only the positioned pool is walked, as play3d is the one place that sets pending.
    for (PooledSource& s : st.sources3d) {
        if (s.pending && now >= s.startAt) start(s);
    }
    const Vec3 listener = st.engine->mapCamera().position();
    st.backend->setListener(listener.x, listener.y);
    const double real = st.engine->time().unscaledDeltaTime();
    st.backend->update(real);
    st.tweens.update(real);
}

// Runs until it is stopped. The tracks are taken by value so that they live in the coroutine's
// frame across its waits, and the list must not be empty, as the index is taken modulo its size.
Routine musicRoutine(std::vector<std::string> tracks) {
    State& st = state();
    for (size_t i = 0;; ++i) {
        const std::string& name = tracks[i % tracks.size()];
        std::shared_ptr<const AudioClip> track = getClip(name, true);
        if (track == nullptr) {
            // A missing track is skipped; when none can play, the playlist waits a frame per
            // round rather than spinning.
            co_await nextFrame();
            continue;
        }
        // A 60 second track is left at 59.9 seconds. One of 0.05 seconds gives a negative len and
        // is played to its end instead.
        const double len = track->length() - SoundManager2::kMusicEarlyRestartSeconds;
        // A track too short for the early restart plays through once instead of looping.
        const bool early = len > 0;
        AudioPlayback playback;
        // Looping keeps the device from falling silent should a poll come late and miss the last
        // tenth of a second.
        playback.loop = early;
        playback.volume = 0;
        // A fade left from the previous track would go on raising the volume, so it ends before
        // the volume drops to 0.
        st.tweens.kill(st.musicFade);
        setMusicVolume(0);
        st.backend->play(st.musicSource, track, playback);
        st.musicFade = st.tweens.floatTo(st.mono.get(), 0, SoundManager2::kMusicVolume,
                                         SoundManager2::kMusicFadeInSeconds, setMusicVolume);
        for (;;) {
            co_await waitSeconds(SoundManager2::kMusicPollSeconds);
            if (early ? st.backend->playbackTime(st.musicSource) >= len
                      : !st.backend->isPlaying(st.musicSource))
                break;
        }
    }
}

void releasePool(std::vector<PooledSource>& pool) {
    for (PooledSource& s : pool) state().backend->destroySource(s.id);
    pool.clear();
}

}  // namespace

// ---- PlayedSound

void PlayedSound::stop() {
    State& st = state();
    // The index may be past the end once destroy has emptied the pool, so it is checked before
    // use.
    if (slot_ >= st.sources3d.size()) return;
    PooledSource& s = st.sources3d[slot_];
    s.pending = false;
    st.backend->stop(s.id);
}

bool PlayedSound::isPlaying() const {
    const State& st = state();
    return slot_ < st.sources3d.size() && sourcePlaying(st.sources3d[slot_]);
}

// ---- SoundManager2

void SoundManager2::attach(Engine& engine, std::shared_ptr<AudioBackend> backend) {
    // Must come before the new engine and backend are stored, since destroy releases the sources
    // and the host through the old ones.
    destroy();
    State& st = state();
    st.engine = &engine;
    st.backend = std::move(backend);
}

void SoundManager2::detach() {
    // The engine is held as a plain pointer that destroy still uses, so this has to be called
    // while the engine is alive.
    destroy();
    State& st = state();
    st.engine = nullptr;
    st.backend.reset();
}

void SoundManager2::init() {
    State& st = state();
    if (st.initialized) return;
    if (st.engine == nullptr || st.backend == nullptr) {
        Log::warning("SoundManager2 has no engine or audio device");
        return;
    }
    Log::info("SoundManager2 init");
    // Set before the mute updates below, which do nothing on an uninitialised service.
    st.initialized = true;
    // This is room made in advance, not a limit: the cache takes more clips than that.
    st.sounds.reserve(kClipCacheCapacity);
    GameObject* host = st.engine->scene().create(kHostName);
    st.host = host;
    st.mono = host->addComponent<EmptyMono>();
    st.musicSource = st.backend->createSource(MixerGroup::Music, true);
    st.hook = st.engine->addHook(FrameStage::Update, frameUpdate);
    updateSoundMute();
    updateMusicMute();
}

void SoundManager2::destroy() {
    State& st = state();
    if (!st.initialized) return;
    Log::info("SoundManager2 destroy");
    st.initialized = false;
    // Fades write to the music source and the mixer groups, so they end before the sources are
    // destroyed.
    st.tweens.killAll();
    st.engine->removeHook(st.hook);
    st.hook = 0;
    // The routine plays on the music source and has to stop before that source and the host object
    // go.
    if (st.musicRoutine) st.engine->scene().routines().stop(st.musicRoutine);
    st.musicRoutine = {};
    st.sounds.clear();
    releasePool(st.sources2d);
    releasePool(st.sources3d);
    st.backend->destroySource(st.musicSource);
    st.musicSource = -1;
    if (GameObject* host = st.host.get()) st.engine->scene().destroy(host);
    st.host = {};
    st.mono = {};
}

bool SoundManager2::initialized() {
    return state().initialized;
}

bool SoundManager2::isAvailable() {
    return state().initialized && !MapLogic::instanceResuming();
}

void SoundManager2::play2d(std::string_view name, bool missingIsError) {
    if (!isAvailable()) return;
    // The clip is looked up before a source is taken, so a missing sound neither logs a play nor
    // grows the pool.
    std::shared_ptr<const AudioClip> clip = getClip(name, missingIsError);
    if (clip == nullptr) return;
    logPlay(name);
    PooledSource* s = takeSource(state().sources2d, "AudioSource2D", false);
    if (s == nullptr) return;
    s->clip = std::move(clip);
    start(*s);
}

void SoundManager2::play2dPitched(std::string_view name, float pitch) {
    // Unlike play2d this needs no level, but a destroyed service has no pools to play from.
    if (!state().initialized || MapLogic::instanceResuming()) return;
    std::shared_ptr<const AudioClip> clip = getClip(name, true);
    if (clip == nullptr) return;
    PooledSource* s = takeSource(state().sources2d, "AudioSource2D", false);
    if (s == nullptr) return;
    s->playback.pitch = pitch;
    s->clip = std::move(clip);
    start(*s);
}

Handle<PlayedSound> SoundManager2::play3d(std::string_view name, const GameObject* object, float delay,
                                          float dist) {
    if (!isAvailable()) return {};
    std::shared_ptr<const AudioClip> clip = getClip(name, true);
    if (clip == nullptr) return {};
    if (object == nullptr) {
        Log::warning("play3d without an object " + std::string(name));
        return {};
    }
    State& st = state();
    PooledSource* s = takeSource(st.sources3d, "AudioSource3D", true);
    if (s == nullptr) return {};
    // The position is read once, at the call, even for a delayed play; the sound does not follow
    // the object afterwards.
    const Vec3 at = object->position();
    if (GameObject* o = s->object.get()) o->setPosition(at);
    s->clip = std::move(clip);
    s->playback.maxDistance = dist;
    s->playback.x = at.x;
    s->playback.y = at.y;
    // One PlayedSound for the source's life; handles to its previous play read as none.
    if (s->played == nullptr) {
        // The slot is the source's index in the pool. It stays right when the vector grows,
        // because sources are not removed one by one but cleared all together.
        s->played.reset(new PlayedSound(static_cast<size_t>(s - st.sources3d.data())));
    } else {
        s->played->renew();
    }
    Handle<PlayedSound> handle = s->played.get();
    // A zero or negative delay starts the sound within this call; a positive one leaves it to
    // frameUpdate, so 0.5 asked for at game time 10 starts on the first frame at or after 10.5.
    if (delay > 0) {
        s->pending = true;
        s->startAt = st.engine->time().time() + delay;
    } else {
        start(*s);
    }
    return handle;
}

void SoundManager2::playClick() {
    play2d(sounds::kTab, true);
}

bool SoundManager2::isPlaying(std::string_view name) {
    const State& st = state();
    if (!st.initialized) return false;
    // Only the cache is searched, so asking about a sound that was not requested before loads
    // nothing and answers false.
    auto it = st.sounds.find(name);
    if (it == st.sounds.end() || it->second == nullptr) return false;
    for (const auto* pool : {&st.sources2d, &st.sources3d}) {
        for (const PooledSource& s : *pool) {
            // Comparing pointers is enough, as the cache gives every play of one name the same
            // clip.
            if (s.clip == it->second && sourcePlaying(s)) return true;
        }
    }
    return false;
}

void SoundManager2::PlayMusicSequence(std::vector<std::string> tracks) {
    State& st = state();
    if (!st.initialized) return;
    if (tracks.empty()) {
        Log::warning("no music tracks");
        return;
    }
    RoutineScheduler& routines = st.engine->scene().routines();
    // Two playlists would fight over the single music source, so the running one is stopped first.
    // The new routine resets the volume and replaces the track itself.
    if (st.musicRoutine) routines.stop(st.musicRoutine);
    st.musicRoutine = routines.start(*st.host.get(), musicRoutine(std::move(tracks)));
}

void SoundManager2::updateSoundMute() {
    if (state().initialized) fadeGroup(MixerGroup::Sfx, SOUND_MUTE);
}

void SoundManager2::updateMusicMute() {
    if (state().initialized) fadeGroup(MixerGroup::Music, MUSIC_MUTE);
}

void SoundManager2::updateVolume(PlayedSound& source) {
    State& st = state();
    if (source.slot_ >= st.sources3d.size()) return;
    PooledSource& s = st.sources3d[source.slot_];
    // Acts on this one source directly, next to the fade of the whole effects group, and restores
    // the volume of its current play when the key is absent.
    s.muted = platform().settings().HasKey(SOUND_MUTE);
    st.backend->setVolume(s.id, s.muted ? 0.0f : s.playback.volume);
}

size_t SoundManager2::sources2dCount() {
    return state().sources2d.size();
}

size_t SoundManager2::sources3dCount() {
    return state().sources3d.size();
}

size_t SoundManager2::cachedClipCount() {
    return state().sounds.size();
}

GameObject* SoundManager2::host() {
    return state().host.get();
}

AudioSourceId SoundManager2::musicSource() {
    return state().musicSource;
}

AudioBackend* SoundManager2::backend() {
    return state().backend.get();
}

}  // namespace vh::presentation
