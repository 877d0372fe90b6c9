#include "simulation/save/player_save.h"

#include <charconv>
#include <cmath>
#include <cstddef>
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
    v("completedLevels", s.completedLevels), v("ascendedLevels", s.ascendedLevels);
    v("currentLevel3", s.currentLevel3);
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

// Where a value sits in the record, as "economic.money" or "map.buildings[].pos": a chain on the
// stack, spelled out only for an error line or message.
struct Path {
    const Path* up = nullptr;
    const char* key = nullptr;  // nullptr with item: a list entry
    bool item = false;

    std::string str() const {
        if (up == nullptr) return {};
        std::string s = up->str();
        if (item) {
            s += "[]";
        } else {
            s += '.';
            s += key;
        }
        return s;
    }
};

// --- writing ---

// Writes the JSON text straight into one buffer, byte for byte as the JSON library's dump would
// lay out the same tree: compact, or indented by two spaces with ": " after keys. Numbers with a
// fraction use the library's own shortest form, so the text does not depend on who wrote it.
class Writer {
  public:
    Writer(std::string& out, bool indented) : out_(out), indented_(indented) {}

    // The fields of one record, written as the visit lists them.
    class Fields {
      public:
        Fields(Writer& w, const Path& at) : w_(w), at_(at) {}
        template <class T>
        Fields& operator()(const char* key, const T& value) {
            w_.key(key, first_);
            w_.write(value, Path{&at_, key});
            return *this;
        }
        void opaque(const char* key, const std::string& text) { w_.opaque(key, text, first_); }
        bool empty() const { return first_; }

      private:
        Writer& w_;
        const Path& at_;
        bool first_ = true;
    };

    void write(bool b, const Path&) { out_ += b ? "true" : "false"; }
    void write(int i, const Path&) { integer(i); }
    void write(int64_t i, const Path&) { integer(i); }
    void write(float f, const Path& at) { number(f, at); }
    void write(double d, const Path& at) { number(d, at); }
    void write(const std::string& s, const Path&) { string(s); }
    void write(const Point& p, const Path&) {
        open('{');
        bool first = true;
        key("x", first);
        integer(p.x);
        key("y", first);
        integer(p.y);
        close('}');
    }
    void write(const EngNotation& e, const Path& at) {
        const bool finite = std::isfinite(e.m);
        if (!finite) Log::error("save: " + at.str() + " is not finite, written as 0");
        open('{');
        bool first = true;
        key("m", first);
        floating(finite ? e.m : 0.0);
        key("o", first);
        integer(finite ? e.o : 0);
        close('}');
    }
    template <class T>
    void write(const std::vector<T>& list, const Path& at) {
        if (list.empty()) {
            out_ += "[]";
            return;
        }
        const Path item{&at, nullptr, true};
        open('[');
        bool first = true;
        for (const T& value : list) {
            separate(first);
            write(value, item);
        }
        close(']');
    }
    template <class T>
    void write(const T& record, const Path& at) requires std::is_class_v<T> {
        open('{');
        Fields fields(*this, at);
        visit(fields, record);
        if (fields.empty()) {
            --depth_;
            out_ += '}';
        } else {
            close('}');
        }
    }

  private:
    void open(char c) {
        out_ += c;
        ++depth_;
    }
    void close(char c) {
        --depth_;
        if (indented_) newline();
        out_ += c;
    }
    void newline() {
        out_ += '\n';
        out_.append(static_cast<size_t>(depth_) * 2, ' ');
    }
    void separate(bool& first) {
        if (!first) out_ += ',';
        first = false;
        if (indented_) newline();
    }
    // Field names are plain ASCII and need no escapes.
    void key(const char* name, bool& first) {
        separate(first);
        out_ += '"';
        out_ += name;
        out_ += indented_ ? "\": " : "\":";
    }
    template <class I>
    void integer(I i) {
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, i);
        out_.append(buf, res.ptr);
    }
    void floating(double d) {
        char buf[64];
        out_.append(buf, nlohmann::detail::to_chars(buf, buf + sizeof buf, d));
    }
    void number(double d, const Path& at) {
        if (!std::isfinite(d)) {
            Log::error("save: " + at.str() + " is not finite, written as 0");
            d = 0.0;
        }
        floating(d);
    }
    void string(const std::string& s) {
        // Printable ASCII without quotes or backslashes is written as it stands; anything else
        // goes through the library's escaping (which also refuses text that is not UTF-8).
        for (const char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') {
                out_ += OJson(s).dump();
                return;
            }
        }
        out_ += '"';
        out_ += s;
        out_ += '"';
    }
    void opaque(const char* name, const std::string& text, bool& first) {
        if (text.empty()) return;
        // Held as validated JSON text; one that no longer parses is dropped rather than corrupting the file.
        const OJson parsed = OJson::parse(text, nullptr, false);
        if (parsed.is_discarded()) {
            Log::error("save: unreadable " + std::string(name) + " dropped");
            return;
        }
        key(name, first);
        if (!indented_) {
            out_ += parsed.dump();
            return;
        }
        // Indented on its own, then moved in to this depth (a newline never occurs inside a string).
        for (const char c : parsed.dump(2)) {
            out_ += c;
            if (c == '\n') out_.append(static_cast<size_t>(depth_) * 2, ' ');
        }
    }

    std::string& out_;
    bool indented_;
    int depth_ = 0;
};

// --- reading ---

struct BadSave : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The tree reader: exact in every case, and the judge of every text the streaming reader below
// does not take as it stands (a value of the wrong kind, a repeated key, a text that is not an
// object). The path of a value is spelled out only when it fails.
class TreeReader {
  public:
    TreeReader(const Json& object, const Path& path) : in_(object), path_(path) {}

    template <class T>
    TreeReader& operator()(const char* key, T& value) {
        const auto it = in_.find(key);
        if (it != in_.end() && !it->is_null()) read(*it, value, Path{&path_, key});
        return *this;
    }
    void opaque(const char* key, std::string& text) {
        const auto it = in_.find(key);
        if (it == in_.end() || it->is_null()) return;
        if (!it->is_object()) fail(Path{&path_, key}, "an object");
        text = it->dump();
    }

    [[noreturn]] static void fail(const Path& where, const char* expected) {
        throw BadSave(where.str().substr(1) + " is not " + expected);
    }

    static void read(const Json& j, bool& out, const Path& where) {
        if (!j.is_boolean()) fail(where, "a bool");
        out = j.get<bool>();
    }
    static void read(const Json& j, int64_t& out, const Path& where) {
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
    static void read(const Json& j, int& out, const Path& where) {
        int64_t wide = 0;
        read(j, wide, where);
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            fail(where, "a 32-bit whole number");
        out = static_cast<int>(wide);
    }
    static void read(const Json& j, double& out, const Path& where) {
        if (!j.is_number()) fail(where, "a number");
        out = j.get<double>();
    }
    static void read(const Json& j, float& out, const Path& where) {
        double d = 0;
        read(j, d, where);
        out = static_cast<float>(d);
        if (!std::isfinite(out)) fail(where, "a number in float range");
    }
    static void read(const Json& j, std::string& out, const Path& where) {
        if (!j.is_string()) fail(where, "a string");
        out = j.get<std::string>();
    }
    static void read(const Json& j, Point& out, const Path& where) {
        if (!j.is_object()) fail(where, "a cell");
        TreeReader r(j, where);
        r("x", out.x)("y", out.y);
    }
    static void read(const Json& j, EngNotation& out, const Path& where) {
        if (!j.is_object()) fail(where, "an amount");
        double m = 0;
        int o = 0;
        TreeReader r(j, where);
        r("m", m)("o", o);
        // Other writers may leave the mantissa outside [1, 1000) or the order off a multiple of 3.
        out = EngNotation(m, o);
    }
    template <class T>
    static void read(const Json& j, std::vector<T>& out, const Path& where) {
        if (!j.is_array()) fail(where, "a list");
        out.clear();
        out.reserve(j.size());
        const Path item{&where, nullptr, true};
        for (const Json& value : j) {
            T v{};
            if (!value.is_null()) read(value, v, item);
            out.push_back(std::move(v));
        }
    }
    template <class T>
    static void read(const Json& j, T& record, const Path& where) requires std::is_class_v<T> {
        if (!j.is_object()) fail(where, "an object");
        TreeReader r(j, where);
        visit(r, record);
    }

  private:
    const Json& in_;
    const Path& path_;
};

// The streaming reader: fills the record from the parser's events without building a tree. It
// takes a text only when every value has the kind its field wants and no key repeats; then the
// record equals the tree reader's. Anything else stops it, and the tree reader decides.
struct Slot;

// How one kind of field takes the events for its value. A scalar handler returns false when the
// value is of the wrong kind or out of range.
struct Kind {
    bool (*boolean)(void*, bool) = nullptr;
    bool (*integer)(void*, int64_t) = nullptr;
    bool (*whole)(void*, uint64_t) = nullptr;
    bool (*floating)(void*, double) = nullptr;
    bool (*string)(void*, std::string&) = nullptr;
    // An object: its fields, a reset before and a finish after (an amount is read from zero and
    // normalised at the end).
    const std::vector<Slot>* fields = nullptr;
    void (*begin)(void*) = nullptr;
    void (*finish)(void*) = nullptr;
    // A list: empty it, append a default element and give its address, and the element's kind.
    void (*clear)(void*) = nullptr;
    void* (*append)(void*) = nullptr;
    const Kind* element = nullptr;
};

struct Slot {
    const char* key;
    size_t offset;
    const Kind* kind;  // nullptr: the opaque record carried through unread
};

bool toInt64(void* p, int64_t v) {
    *static_cast<int64_t*>(p) = v;
    return true;
}
bool wholeToInt64(void* p, uint64_t v) {
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    *static_cast<int64_t*>(p) = static_cast<int64_t>(v);
    return true;
}
bool toInt(void* p, int64_t v) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    *static_cast<int*>(p) = static_cast<int>(v);
    return true;
}
bool wholeToInt(void* p, uint64_t v) {
    if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    *static_cast<int*>(p) = static_cast<int>(v);
    return true;
}
bool toDouble(void* p, double v) {
    *static_cast<double*>(p) = v;
    return true;
}
bool toFloat(void* p, double v) {
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) return false;
    *static_cast<float*>(p) = f;
    return true;
}

template <class T>
const Kind& kindOf();

// Lists the fields of a record type with their offsets, from the same visit as the writer's.
template <class R>
class SlotLister {
  public:
    explicit SlotLister(const R& base) : base_(reinterpret_cast<const char*>(&base)) {}
    template <class T>
    SlotLister& operator()(const char* key, const T& value) {
        slots.push_back({key, offsetOf(value), &kindOf<T>()});
        return *this;
    }
    void opaque(const char* key, const std::string& value) {
        slots.push_back({key, offsetOf(value), nullptr});
    }
    std::vector<Slot> slots;

  private:
    template <class T>
    size_t offsetOf(const T& value) const {
        return static_cast<size_t>(reinterpret_cast<const char*>(&value) - base_);
    }
    const char* base_;
};

template <class T>
const Kind& kindOf() {
    static const Kind kind = [] {
        Kind k;
        if constexpr (std::is_same_v<T, bool>) {
            k.boolean = [](void* p, bool v) {
                *static_cast<bool*>(p) = v;
                return true;
            };
        } else if constexpr (std::is_same_v<T, int64_t>) {
            k.integer = toInt64;
            k.whole = wholeToInt64;
        } else if constexpr (std::is_same_v<T, int>) {
            k.integer = toInt;
            k.whole = wholeToInt;
        } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
            // Every number reads as a double, as the tree's get<double> gives it.
            constexpr auto set = std::is_same_v<T, double> ? toDouble : toFloat;
            k.integer = [](void* p, int64_t v) { return set(p, static_cast<double>(v)); };
            k.whole = [](void* p, uint64_t v) { return set(p, static_cast<double>(v)); };
            k.floating = set;
        } else if constexpr (std::is_same_v<T, std::string>) {
            k.string = [](void* p, std::string& v) {
                *static_cast<std::string*>(p) = v;
                return true;
            };
        } else if constexpr (std::is_same_v<T, Point>) {
            static const std::vector<Slot> fields = {{"x", offsetof(Point, x), &kindOf<int>()},
                                                     {"y", offsetof(Point, y), &kindOf<int>()}};
            k.fields = &fields;
        } else if constexpr (std::is_same_v<T, EngNotation>) {
            static const std::vector<Slot> fields = {{"m", offsetof(EngNotation, m), &kindOf<double>()},
                                                     {"o", offsetof(EngNotation, o), &kindOf<int>()}};
            k.fields = &fields;
            k.begin = [](void* p) { *static_cast<EngNotation*>(p) = EngNotation::zero; };
            k.finish = [](void* p) { static_cast<EngNotation*>(p)->Normalize(); };
        } else if constexpr (requires(T & v) { v.push_back(std::declval<typename T::value_type>()); }) {
            using E = typename T::value_type;
            k.clear = [](void* p) { static_cast<T*>(p)->clear(); };
            k.append = [](void* p) -> void* { return &static_cast<T*>(p)->emplace_back(); };
            k.element = &kindOf<E>();
        } else {
            static_assert(std::is_class_v<T>);
            static const std::vector<Slot> fields = [] {
                const T sample{};
                SlotLister<T> lister(sample);
                visit(lister, sample);
                return std::move(lister.slots);
            }();
            k.fields = &fields;
        }
        return k;
    }();
    return kind;
}

class StreamReader {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit StreamReader(PlayerSave& save) : save_(save) { stack_.reserve(16); }

    // True when the parser stopped at a syntax error rather than at a value this reader refused.
    bool syntaxError() const { return syntaxError_; }

    bool null() {
        Frame* f = top();
        if (f == nullptr) return false;
        if (f->kind == Frame::Opaque) return opaqueValue(nullptr);
        if (f->kind == Frame::List) {
            f->type->append(f->target);
            return true;
        }
        return true;  // a null field keeps its default; skipped values are dropped
    }
    bool boolean(bool v) {
        return scalar(v, [](const Kind& k, void* p, bool x) { return k.boolean && k.boolean(p, x); });
    }
    bool number_integer(number_integer_t v) {
        return scalar(v, [](const Kind& k, void* p, int64_t x) { return k.integer && k.integer(p, x); });
    }
    bool number_unsigned(number_unsigned_t v) {
        return scalar(v, [](const Kind& k, void* p, uint64_t x) { return k.whole && k.whole(p, x); });
    }
    bool number_float(number_float_t v, const string_t&) {
        return scalar(v, [](const Kind& k, void* p, double x) { return k.floating && k.floating(p, x); });
    }
    bool string(string_t& v) {
        return scalar(v, [](const Kind& k, void* p, std::string& x) { return k.string && k.string(p, x); });
    }
    bool binary(binary_t&) { return false; }

    bool start_object(std::size_t) {
        Frame* f = top();
        if (f == nullptr) {
            if (started_) return false;
            started_ = true;
            stack_.push_back({Frame::Record, &save_, &kindOf<PlayerSave>()});
            return true;
        }
        switch (f->kind) {
            case Frame::Skip:
                stack_.push_back({Frame::Skip});
                return true;
            case Frame::Opaque:
                opaqueOpen(OJson::object());
                return true;
            case Frame::List:
                return openRecord(f->type->append(f->target), *f->type->element);
            case Frame::Record:
                break;
        }
        if (f->field == nullptr) {
            stack_.push_back({Frame::Skip});
            return true;
        }
        void* at = static_cast<char*>(f->target) + f->field->offset;
        if (f->field->kind == nullptr) {
            opaqueTarget_ = static_cast<std::string*>(at);
            opaque_ = OJson::object();
            opaqueStack_.assign(1, &opaque_);
            stack_.push_back({Frame::Opaque});
            return true;
        }
        return openRecord(at, *f->field->kind);
    }
    bool key(string_t& k) {
        Frame& f = stack_.back();
        if (f.kind == Frame::Opaque) {
            opaqueKey_ = k;
            return true;
        }
        if (f.kind != Frame::Record) return true;
        const std::vector<Slot>& fields = *f.type->fields;
        f.field = nullptr;
        // Our own files list the keys in order: start after the last one found.
        for (size_t n = 0, i = f.next; n < fields.size(); ++n, i = i + 1 == fields.size() ? 0 : i + 1) {
            if (k == fields[i].key) {
                const uint32_t bit = uint32_t{1} << i;
                if (f.seen & bit) return false;  // a repeated key: the tree keeps the last
                f.seen |= bit;
                f.field = &fields[i];
                f.next = i + 1 == fields.size() ? 0 : i + 1;
                break;
            }
        }
        return true;
    }
    bool end_object() {
        const Frame f = stack_.back();
        stack_.pop_back();
        if (f.kind == Frame::Opaque) return opaqueClose();
        if (f.kind == Frame::Record && f.type->finish) f.type->finish(f.target);
        return true;
    }
    bool start_array(std::size_t) {
        Frame* f = top();
        if (f == nullptr) return false;
        switch (f->kind) {
            case Frame::Skip:
                stack_.push_back({Frame::Skip});
                return true;
            case Frame::Opaque:
                opaqueOpen(OJson::array());
                return true;
            case Frame::List:
                return false;  // no list holds lists
            case Frame::Record:
                break;
        }
        if (f->field == nullptr) {
            stack_.push_back({Frame::Skip});
            return true;
        }
        const Kind* kind = f->field->kind;
        if (kind == nullptr || kind->append == nullptr) return false;
        void* at = static_cast<char*>(f->target) + f->field->offset;
        kind->clear(at);
        stack_.push_back({Frame::List, at, kind});
        return true;
    }
    bool end_array() { return end_object(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        syntaxError_ = true;
        return false;
    }

  private:
    struct Frame {
        enum Type : uint8_t { Record, List, Skip, Opaque } kind;
        void* target = nullptr;
        const Kind* type = nullptr;   // a record's or a list's
        const Slot* field = nullptr;  // a record's: the field the last key named, nullptr to skip
        uint32_t seen = 0;
        size_t next = 0;
    };

    Frame* top() { return stack_.empty() ? nullptr : &stack_.back(); }

    bool openRecord(void* at, const Kind& kind) {
        if (kind.fields == nullptr) return false;
        if (kind.begin) kind.begin(at);
        stack_.push_back({Frame::Record, at, &kind});
        return true;
    }

    template <class V, class Set>
    bool scalar(V& v, Set set) {
        Frame* f = top();
        if (f == nullptr) return false;
        switch (f->kind) {
            case Frame::Skip:
                return true;
            case Frame::Opaque:
                return opaqueValue(OJson(v));
            case Frame::List:
                return set(*f->type->element, f->type->append(f->target), v);
            case Frame::Record:
                if (f->field == nullptr) return true;
                if (f->field->kind == nullptr) return false;
                return set(*f->field->kind, static_cast<char*>(f->target) + f->field->offset, v);
        }
        return false;
    }

    // The opaque record is rebuilt as the tree parser would build it, then written back as text.
    OJson* opaqueInsert(OJson value) {
        OJson& parent = *opaqueStack_.back();
        if (parent.is_object()) {
            OJson& slot = parent[opaqueKey_];
            slot = std::move(value);
            return &slot;
        }
        parent.push_back(std::move(value));
        return &parent.back();
    }
    bool opaqueValue(OJson value) {
        opaqueInsert(std::move(value));
        return true;
    }
    void opaqueOpen(OJson value) {
        opaqueStack_.push_back(opaqueInsert(std::move(value)));
        stack_.push_back({Frame::Opaque});
    }
    bool opaqueClose() {
        opaqueStack_.pop_back();
        if (opaqueStack_.empty()) {
            *opaqueTarget_ = opaque_.dump();
            opaque_ = nullptr;
        }
        return true;
    }

    PlayerSave& save_;
    std::vector<Frame> stack_;
    bool started_ = false;
    bool syntaxError_ = false;
    OJson opaque_;
    std::vector<OJson*> opaqueStack_;
    std::string opaqueKey_;
    std::string* opaqueTarget_ = nullptr;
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
    std::string out;
    out.reserve(indented ? 1 << 17 : 1 << 16);
    Writer(out, indented).write(*this, Path{});
    return out;
}

std::shared_ptr<PlayerSave> PlayerSave::FromJson(std::string_view text, const GConfig* config,
                                                 std::string* error) {
    auto save = std::make_shared<PlayerSave>();
    save->shared = SharedSave::withDefaults(config);
    StreamReader stream(*save);
    bool read = false;
    try {
        read = Json::sax_parse(text.data(), text.data() + text.size(), &stream);
    } catch (const Json::exception&) {
        read = false;
    }
    if (read) return save;
    if (stream.syntaxError()) {
        if (error) *error = "not JSON";
        return nullptr;
    }

    // The tree reader gives the verdict on a text the stream did not take as it stands.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "not JSON";
        return nullptr;
    }
    if (!j.is_object()) {
        if (error) *error = "not a JSON object";
        return nullptr;
    }
    save = std::make_shared<PlayerSave>();
    save->shared = SharedSave::withDefaults(config);
    try {
        TreeReader::read(j, *save, Path{});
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
