#include "simulation/save/player_save.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>

#include "data/records.h"
#include "platform/log.h"

namespace vh {

namespace {

using OJson = nlohmann::ordered_json;
using Json = nlohmann::ordered_json;

// One list of fields per record, in key order, walked by both the writer and the reader so that the
// two can never disagree on names or order.
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, StoreItemSave> {
    v("id", s.id), v("seconds", s.seconds), v("level", s.level);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, ViewSave> {
    v("initialized", s.initialized), v("x", s.x), v("y", s.y), v("size", s.size), v("busY", s.busY);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, SharedSave> {
    v("goldCoins", s.goldCoins), v("ascension", s.ascension), v("tools", s.tools), v("plates", s.plates);
    v("weedTools", s.weedTools), v("skins", s.skins), v("currentSkin", s.currentSkin);
    v("interstitialDisabled", s.interstitialDisabled), v("storePurchases", s.storePurchases);
    v("completedLevels", s.completedLevels), v("currentLevel3", s.currentLevel3);
    v.opaque("additionalSharedSave", s.additionalSharedSave);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, EconomicSave> {
    v("lastTime", s.lastTime), v("money", s.money), v("energy", s.energy), v("xEnergy", s.xEnergy);
    v("science", s.science), v("maxCredits", s.maxCredits), v("maxScience", s.maxScience);
    v("totalCredits", s.totalCredits), v("totalScience", s.totalScience);
    v("lastActiveScience", s.lastActiveScience), v("lastActiveMoney", s.lastActiveMoney);
    v("usedIncomeAdx", s.usedIncomeAdx), v("usedIncomeX", s.usedIncomeX), v("lastSeconds", s.lastSeconds);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, ObstacleSave> {
    v("pos", s.pos), v("damage", s.damage);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, WeedSave> {
    v("pos", s.pos), v("level", s.level), v("secondsLeft", s.secondsLeft);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, StationSave> {
    v("id", s.id), v("isPaidWithHard", s.isPaidWithHard);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, BuildingSave> {
    v("id", s.id), v("pos", s.pos), v("secondsLeft", s.secondsLeft), v("fuelSecondsLeft", s.fuelSecondsLeft);
    v("collected", s.collected);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, EngineersSave> {
    v("p", s.p), v("seconds", s.seconds);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, ResearchSave> {
    v("id", s.id);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, UpgradeSave> {
    v("id", s.id), v("level", s.level);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, BuiltCell> {
    v("p", s.p), v("station", s.station);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, MapSave> {
    v("obstacles", s.obstacles), v("weeds", s.weeds), v("stations", s.stations), v("buildings", s.buildings);
    v("engineers", s.engineers), v("researches", s.researches), v("upgrades", s.upgrades);
    v("builtCells", s.builtCells), v("gameDuration", s.gameDuration);
    v("gameDurationOffline", s.gameDurationOffline), v("completedGoals", s.completedGoals);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, TutorialSave> {
    v("completed", s.completed);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, BuildingProtoSave> {
    v("id", s.id), v("visualLevel", s.visualLevel);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, BuildingsProtoSave> {
    v("buildings", s.buildings);
}
template <class V, class S>
void visit(V& v, S& s) requires std::is_same_v<std::remove_const_t<S>, PlayerSave> {
    v("version", s.version), v("configVersion", s.configVersion),
        v("spawnWeedSecondsLeft", s.spawnWeedSecondsLeft);
    v("view", s.view), v("shared", s.shared), v("economic", s.economic), v("map", s.map);
    v("tutorial", s.tutorial), v("proto", s.proto);
}

// --- writing ---

class Writer {
  public:
    explicit Writer(std::string path) : path_(std::move(path)) {}
    OJson out = OJson::object();

    template <class T>
    Writer& operator()(const char* key, const T& value) {
        out[key] = write(value, path_ + "." + key);
        return *this;
    }
    void opaque(const char* key, const std::string& text) {
        if (text.empty()) return;
        // Held as validated JSON text; one that no longer parses is dropped rather than corrupting the file.
        OJson parsed = OJson::parse(text, nullptr, false);
        if (parsed.is_discarded()) {
            Log::error("save: unreadable " + std::string(key) + " dropped");
            return;
        }
        out[key] = std::move(parsed);
    }

    static OJson finite(double d, const std::string& where) {
        if (std::isfinite(d)) return d;
        Log::error("save: " + where + " is not finite, written as 0");
        return 0.0;
    }
    static OJson write(bool b, const std::string&) { return b; }
    static OJson write(int i, const std::string&) { return i; }
    static OJson write(int64_t i, const std::string&) { return i; }
    static OJson write(float f, const std::string& where) { return finite(f, where); }
    static OJson write(double d, const std::string& where) { return finite(d, where); }
    static OJson write(const std::string& s, const std::string&) { return s; }
    static OJson write(const Point& p, const std::string&) { return OJson{{"x", p.x}, {"y", p.y}}; }
    static OJson write(const EngNotation& e, const std::string& where) {
        if (!std::isfinite(e.m)) {
            Log::error("save: " + where + " is not finite, written as 0");
            return OJson{{"m", 0.0}, {"o", 0}};
        }
        return OJson{{"m", e.m}, {"o", e.o}};
    }
    template <class T>
    static OJson write(const std::vector<T>& list, const std::string& where) {
        OJson a = OJson::array();
        for (const T& item : list) a.push_back(write(item, where + "[]"));
        return a;
    }
    template <class T>
    static OJson write(const T& record, const std::string& where) requires std::is_class_v<T> {
        Writer w(where);
        visit(w, record);
        return std::move(w.out);
    }

  private:
    std::string path_;
};

// --- reading ---

struct BadSave : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Reader {
  public:
    Reader(const Json& object, std::string path) : in_(object), path_(std::move(path)) {}

    template <class T>
    Reader& operator()(const char* key, T& value) {
        const auto it = in_.find(key);
        if (it != in_.end() && !it->is_null()) read(*it, value, path_ + "." + key);
        return *this;
    }
    void opaque(const char* key, std::string& text) {
        const auto it = in_.find(key);
        if (it == in_.end() || it->is_null()) return;
        if (!it->is_object()) fail(path_ + "." + key, "an object");
        text = it->dump();
    }

    [[noreturn]] static void fail(const std::string& where, const char* expected) {
        throw BadSave(where.substr(1) + " is not " + expected);
    }

    static void read(const Json& j, bool& out, const std::string& where) {
        if (!j.is_boolean()) fail(where, "a bool");
        out = j.get<bool>();
    }
    static void read(const Json& j, int64_t& out, const std::string& where) {
        // Whole numbers only, read as integers: a tick count does not survive a double.
        if (j.is_number_integer() && !j.is_number_unsigned()) {
            out = j.get<int64_t>();
        } else if (j.is_number_unsigned()) {
            const uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                fail(where, "a 64-bit whole number");
            out = static_cast<int64_t>(u);
        } else {
            fail(where, "a whole number");
        }
    }
    static void read(const Json& j, int& out, const std::string& where) {
        int64_t wide = 0;
        read(j, wide, where);
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            fail(where, "a 32-bit whole number");
        out = static_cast<int>(wide);
    }
    static void read(const Json& j, double& out, const std::string& where) {
        if (!j.is_number()) fail(where, "a number");
        out = j.get<double>();
    }
    static void read(const Json& j, float& out, const std::string& where) {
        double d = 0;
        read(j, d, where);
        out = static_cast<float>(d);
        if (!std::isfinite(out)) fail(where, "a number in float range");
    }
    static void read(const Json& j, std::string& out, const std::string& where) {
        if (!j.is_string()) fail(where, "a string");
        out = j.get<std::string>();
    }
    static void read(const Json& j, Point& out, const std::string& where) {
        if (!j.is_object()) fail(where, "a cell");
        Reader r(j, where);
        r("x", out.x)("y", out.y);
    }
    static void read(const Json& j, EngNotation& out, const std::string& where) {
        if (!j.is_object()) fail(where, "an amount");
        double m = 0;
        int o = 0;
        Reader r(j, where);
        r("m", m)("o", o);
        // Other writers may leave the mantissa outside [1, 1000) or the order off a multiple of 3.
        out = EngNotation(m, o);
    }
    template <class T>
    static void read(const Json& j, std::vector<T>& out, const std::string& where) {
        if (!j.is_array()) fail(where, "a list");
        out.clear();
        out.reserve(j.size());
        for (const Json& item : j) {
            T value{};
            if (!item.is_null()) read(item, value, where + "[]");
            out.push_back(std::move(value));
        }
    }
    template <class T>
    static void read(const Json& j, T& record, const std::string& where) requires std::is_class_v<T> {
        if (!j.is_object()) fail(where, "an object");
        Reader r(j, where);
        visit(r, record);
    }

  private:
    const Json& in_;
    std::string path_;
};

}  // namespace

SharedSave SharedSave::withDefaults(const GConfig* config) {
    SharedSave s;
    if (config) {
        s.goldCoins = config->initialGold;
        s.tools = config->initialTools;
        s.plates = config->initialPlates;
        s.weedTools = config->initialWeedTools;
    }
    return s;
}

std::string PlayerSave::ToJson(bool indented) const {
    const OJson j = Writer::write(*this, "");
    return indented ? j.dump(2) : j.dump();
}

std::shared_ptr<PlayerSave> PlayerSave::FromJson(std::string_view text, const GConfig* config,
                                                 std::string* error) {
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "not JSON";
        return nullptr;
    }
    if (!j.is_object()) {
        if (error) *error = "not a JSON object";
        return nullptr;
    }
    auto save = std::make_shared<PlayerSave>();
    save->shared = SharedSave::withDefaults(config);
    try {
        Reader::read(j, *save, "");
    } catch (const BadSave& e) {
        if (error) *error = e.what();
        return nullptr;
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    return save;
}

}  // namespace vh
