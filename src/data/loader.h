#pragma once
// The design-document loader: XML text to the fifteen record tables. Strict: the first fault stops
// the load with a DataLoadError that names what failed, and nothing is published. A load fills a
// fresh DesignData; `assignStaticInstances` publishes it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "data/design_data.h"

namespace vh {

class DataLoadError : public std::runtime_error {
  public:
    enum class Kind {
        MalformedXml,
        Timestamp,
        MissingContainer,
        MissingAttribute,
        BadNumber,
        UnknownReference,
        EmptyLink,  // a single link that must name a row is empty
        Invalid,    // anything else the static database rejects (a prev cycle, a missing row, ...)
    };
    DataLoadError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

// A conversion of an attribute's text that failed; RowReader adds the table, row and attribute.
class ConversionError : public std::runtime_error {
  public:
    ConversionError(DataLoadError::Kind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    DataLoadError::Kind kind() const { return kind_; }

  private:
    DataLoadError::Kind kind_;
};

// Parses a design or localisation document into doc and returns its root element with the root's
// required "timestamp"; throws DataLoadError for malformed XML, no root, or a missing or bad stamp.
pugi::xml_node openDocument(std::string_view text, pugi::xml_document& doc, int64_t& timestamp);

class GLoader {
  public:
    GLoader();

    // Reads the document and fills a fresh set of tables; throws DataLoadError on the first fault.
    // May be called again: each call starts from empty tables. With a preset, attributes named
    // "<name>#<preset>" and rows with the id "<id>#<preset>" override the plain ones.
    void load(std::string_view text, const std::optional<std::string>& preset = std::nullopt);
    // Publishes the tables of the last successful load.
    void assignStaticInstances();

    // The tables of the last successful load (nullptr before it).
    const std::shared_ptr<DesignData>& data() const { return data_; }
    int64_t timestamp = 0;
    const std::optional<std::string>& preset() const { return preset_; }

    // The value conversions; each throws ConversionError for text it does not accept.
    // Empty text reads as 0, 0, false, 0 and "".
    static int fnString2int(std::string_view text);
    static float fnString2float(std::string_view text);
    static bool fnString2bool(std::string_view text);
    static int64_t fnString2long(std::string_view text);
    static std::string fnString2string(std::string_view text) { return std::string(text); }

    // The row of a table named by text compared in lower case (not trimmed); nullptr for the
    // empty text; an unknown id throws ConversionError carrying the lower-cased id.
    template <typename T>
    static T* utilGetItem(const std::unordered_map<std::string, T*>& map, std::string_view id,
                          bool throwException);

    // Splits at every ",", trims each piece and converts it; the empty text gives an empty list.
    template <typename T, typename Conv>
    static std::vector<T> utilParse_String2List(std::string_view text, Conv conversion);

    // All attributes named "<prefix>.<key>", as key to text.
    static std::map<std::string, std::string> utilParse_Named(const pugi::xml_node& node,
                                                              std::string_view prefix);

  private:
    template <typename T>
    void firstPass(const pugi::xml_node& root, DesignData& data, std::vector<pugi::xml_node>& nodes);
    template <typename T>
    void secondPass(DesignData& data, const std::vector<pugi::xml_node>& nodes);

    std::optional<std::string> preset_;
    std::shared_ptr<DesignData> data_;
};

// One column of a record's table: the attribute's name and the member it fills. The member's type
// picks the conversion: int, float, bool, text, a row link, or a list of links, texts or ints.
template <typename T, typename M>
struct Column {
    constexpr Column(const char* columnName, M T::*target) : name(columnName), member(target) {}
    const char* name;
    M T::*member;
};

// What a record's `init` reads its attributes through: one row of one table. Every read names the
// table, row and attribute when it fails.
class RowReader {
  public:
    RowReader(const DesignData& data, pugi::xml_node node, pugi::xml_node presetNode,
              const std::optional<std::string>& preset, const char* table, const std::string& rowId)
        : data_(data), node_(node), presetNode_(presetNode), preset_(preset), table_(table), rowId_(rowId) {}

    // The attribute's text; a missing attribute fails.
    std::string text(const char* name) const;
    int i32(const char* name) const { return convert(name, GLoader::fnString2int); }
    float f32(const char* name) const { return convert(name, GLoader::fnString2float); }
    bool flag(const char* name) const { return convert(name, GLoader::fnString2bool); }
    int64_t i64(const char* name) const { return convert(name, GLoader::fnString2long); }

    template <typename T>
    T* ref(const char* name) const {
        return convert(name, [this](std::string_view t) { return lookup<T>(t); });
    }
    template <typename T>
    std::vector<T*> refList(const char* name) const {
        return convert(name, [this](std::string_view t) {
            return GLoader::utilParse_String2List<T*>(t, [this](std::string_view p) { return lookup<T>(p); });
        });
    }
    std::vector<std::string> textList(const char* name) const;
    std::vector<int> intList(const char* name) const;

    // Fills the row's members from their columns in the order given; the first faulty column fails.
    // Every column is required: a missing attribute fails, an empty one reads as the kind's zero.
    template <typename T, typename... M>
    void columns(T& row, const std::tuple<Column<T, M>...>& table) const {
        std::apply([&](const Column<T, M>&... col) { (read(col.name, row.*col.member), ...); }, table);
    }

    [[noreturn]] void fail(DataLoadError::Kind kind, const char* name, const std::string& what) const;

  private:
    void read(const char* name, std::string& out) const { out = text(name); }
    void read(const char* name, int& out) const { out = i32(name); }
    void read(const char* name, float& out) const { out = f32(name); }
    void read(const char* name, bool& out) const { out = flag(name); }
    void read(const char* name, std::vector<std::string>& out) const { out = textList(name); }
    void read(const char* name, std::vector<int>& out) const { out = intList(name); }
    template <typename T>
    void read(const char* name, T*& out) const {
        out = ref<T>(name);
    }
    template <typename T>
    void read(const char* name, std::vector<T*>& out) const {
        out = refList<T>(name);
    }

    template <typename T>
    T* lookup(std::string_view text) const {
        return GLoader::utilGetItem(data_.table<T>().itemsMap, text, true);
    }
    template <typename Conv>
    std::invoke_result_t<Conv, std::string_view> convert(const char* name, Conv conv) const {
        const std::string raw = text(name);
        try {
            return conv(raw);
        } catch (const ConversionError& e) {
            fail(e.kind(), name, e.what());
        }
    }

    const DesignData& data_;
    pugi::xml_node node_;
    pugi::xml_node presetNode_;
    const std::optional<std::string>& preset_;
    const char* table_;
    const std::string& rowId_;
};

// ---- templates ---------------------------------------------------------------------------------

template <typename T>
T* GLoader::utilGetItem(const std::unordered_map<std::string, T*>& map, std::string_view id,
                        bool throwException) {
    if (id.empty()) return nullptr;
    const std::string key = asciiLower(id);
    auto it = map.find(key);
    if (it != map.end()) return it->second;
    if (throwException)
        throw ConversionError(DataLoadError::Kind::UnknownReference,
                              std::string("not found ") + T::kClassName + " '" + key + "'");
    return nullptr;
}

template <typename T, typename Conv>
std::vector<T> GLoader::utilParse_String2List(std::string_view text, Conv conversion) {
    std::vector<T> out;
    if (text.empty()) return out;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string_view piece =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        out.push_back(conversion(trimAscii(piece)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace vh
