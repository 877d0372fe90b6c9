/*
 * Converts the XML design document into a DesignData in two passes. The first creates the rows of
 * each table from their ids; the second has each row read its attributes through a RowReader, so a
 * row can refer to one in a table that is filled later. load keeps the finished set to itself, and
 * assignStaticInstances then publishes it. Bad input throws, which leaves the previously loaded
 * set in place.
 */
#include "data/loader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text_format.h"

namespace vh {

namespace {

[[noreturn]] void badNumber(const char* kind, std::string_view text, const char* why = nullptr) {
    std::string msg = std::string("bad ") + kind + " '" + std::string(text) + "'";
    if (why) msg += std::string(" (") + why + ")";
    throw ConversionError(DataLoadError::Kind::BadNumber, msg);
}

// Blanks around, one sign, decimal digits; within [lo, hi].
int64_t parseInteger(std::string_view raw, int64_t lo, int64_t hi, const char* kind) {
    std::string_view t = trimAscii(raw);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // Reached by blanks alone or by a lone sign. Entirely empty text does not get here, as the
    // callers read it as 0.
    if (t.empty()) badNumber(kind, raw);
    // Accumulate the magnitude as unsigned so that the int64 minimum reads too.
    uint64_t mag = 0;
    // The largest magnitude allowed. Negating lo directly would overflow for the int64 minimum, so
    // 1 is added before negating and again after: for int, -(-2147483648 + 1) + 1 = 2147483648.
    const uint64_t limit = negative ? static_cast<uint64_t>(-(lo + 1)) + 1 : static_cast<uint64_t>(hi);
    for (char c : t) {
        if (c < '0' || c > '9') badNumber(kind, raw);
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests mag * 10 + d > limit without overflowing. With limit 2147483647 and mag 214748364,
        // d = 7 compares against 214748364 and passes, while d = 8 compares against 214748363 and
        // is refused.
        if (mag > (limit - d) / 10) badNumber(kind, raw, "out of range");
        mag = mag * 10 + d;
    }
    if (!negative) return static_cast<int64_t>(mag);
    // The magnitude of the int64 minimum does not fit in int64_t, so one less is negated and the 1
    // taken off afterwards. Zero is split off because mag - 1 would wrap.
    return mag == 0 ? 0 : -static_cast<int64_t>(mag - 1) - 1;
}

}  // namespace

GLoader::GLoader() = default;

int GLoader::fnString2int(std::string_view text) {
    if (text.empty()) return 0;
    return static_cast<int>(
        parseInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "int"));
}

int64_t GLoader::fnString2long(std::string_view text) {
    if (text.empty()) return 0;
    return parseInteger(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                        "long");
}

// Checks the syntax by hand while copying to clean, then leaves the conversion to from_chars,
// which does not depend on the locale.
float GLoader::fnString2float(std::string_view text) {
    if (text.empty()) return 0.0f;
    const std::string_view t = trimAscii(text);
    // Rebuild the number without group separators and without a "+" (from_chars takes neither).
    std::string clean;
    clean.reserve(t.size());
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-') clean += '-';
        ++i;
    }
    // Counts digits on both sides of the point, so ".5" and "5." are accepted and "." is not.
    // Commas count as separators only before the point and after a digit: "1,234.5" reads as
    // 1234.5, ",5" is an error.
    int digits = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            clean += c;
            ++digits;
        } else if (c == ',' && digits > 0) {
            // a group separator: "1,5" reads as 15
        } else {
            break;
        }
    }
    if (i < t.size() && t[i] == '.') {
        clean += '.';
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            clean += t[i];
            ++digits;
        }
    }
    if (digits == 0) badNumber("float", text);
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        clean += 'e';
        ++i;
        // Unlike a leading "+", one in the exponent is accepted by from_chars and can be copied.
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) clean += t[i++];
        int expDigits = 0;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++expDigits) clean += t[i];
        if (expDigits == 0) badNumber("float", text);
    }
    // Catches whatever the steps above did not consume, such as a unit after the number or a comma
    // in the fraction.
    if (i != t.size()) badNumber("float", text);

    float value = 0.0f;
    const char* begin = clean.data();
    const char* end = begin + clean.size();
    auto res = std::from_chars(begin, end, value, std::chars_format::general);
    // from_chars reports the same error for too large and too small, so the value is read again as
    // a double to tell them apart: 1e-50 is below 1 and becomes zero, 1e50 is refused.
    if (res.ec == std::errc::result_out_of_range) {
        // Tiny magnitudes read as zero or a subnormal; only overflow is an error.
        double d = 0.0;
        auto dres = std::from_chars(begin, end, d, std::chars_format::general);
        if (dres.ec != std::errc() || !(std::fabs(d) < 1.0)) badNumber("float", text, "out of range");
        value = static_cast<float>(d);
    } else if (res.ec != std::errc() || res.ptr != end) {
        badNumber("float", text);
    }
    if (!std::isfinite(value)) badNumber("float", text, "not finite");
    return value;
}

// Any other text, empty included, is false without an error. Blanks are not trimmed here, unlike
// in the number readers.
bool GLoader::fnString2bool(std::string_view text) {
    return text == "1" || asciiEqualsIgnoreCase(text, "true") || asciiEqualsIgnoreCase(text, "yes");
}

std::map<std::string, std::string> GLoader::utilParse_Named(const pugi::xml_node& node,
                                                            std::string_view prefix) {
    std::map<std::string, std::string> out;
    // The dot is part of the match, so prefix "a" takes "a.b" (stored under "b") but not "ab.c".
    // If a name occurs twice, the later value stays.
    const std::string start = std::string(prefix) + ".";
    for (const pugi::xml_attribute& a : node.attributes()) {
        const std::string_view name = a.name();
        if (name.size() >= start.size() && name.substr(0, start.size()) == start)
            out[std::string(name.substr(start.size()))] = a.value();
    }
    return out;
}

template <typename T>
void GLoader::firstPass(const pugi::xml_node& root, DesignData& data, std::vector<pugi::xml_node>& nodes) {
    // find_node searches depth first through all levels below the root, so the container need not
    // be a direct child, and the first element of that name is used.
    const pugi::xml_node container = root.find_node([](const pugi::xml_node& n) {
        return n.type() == pugi::node_element && std::string_view(n.name()) == T::kContainer;
    });
    if (!container)
        throw DataLoadError(DataLoadError::Kind::MissingContainer,
                            std::string("missing container ") + T::kContainer);
    Table<T>& table = data.table<T>();
    table.clear();
    nodes.clear();
    for (const pugi::xml_node& child : container.children()) {
        // Skips comments and text between the rows.
        if (child.type() != pugi::node_element) continue;
        // Only a missing id is an error. A row with an empty id is kept in the lists, but
        // Table::find does not return it.
        const pugi::xml_attribute idAttr = child.attribute("id");
        if (!idAttr)
            throw DataLoadError(
                DataLoadError::Kind::MissingAttribute,
                format("{0}.id of row #{1}: missing attribute", T::kContainer, table.rows.size()));
        auto row = std::make_unique<T>();
        row->id = idAttr.value();
        // Position in both rows and nodes. secondPass uses it to get from a row to its element, so
        // the two lists must grow together.
        row->_indexInArray = static_cast<int>(table.rows.size());
        // A repeated id replaces the earlier mapping; the earlier row stays in rows and items.
        table.itemsMap[asciiLower(row->id)] = row.get();
        table.items.push_back(row.get());
        // Comes after the uses of row.get(), since the move empties row. The object itself stays
        // put, so the pointers stored above remain valid.
        table.rows.push_back(std::move(row));
        nodes.push_back(child);
    }
}

template <typename T>
void GLoader::secondPass(DesignData& data, const std::vector<pugi::xml_node>& nodes) {
    Table<T>& table = data.table<T>();
    for (size_t i = 0; i < table.rows.size(); ++i) {
        T& row = *table.rows[i];
        pugi::xml_node presetNode;
        // With preset "x", row "a" is overlaid by the element of row "a#x" if the table has one.
        // Such preset rows are ordinary rows too and are initialised in their turn.
        if (preset_) {
            if (const T* p = table.find(row.id + "#" + *preset_))
                presetNode = nodes[static_cast<size_t>(p->_indexInArray)];
        }
        RowReader reader(data, nodes[i], presetNode, preset_, T::kContainer, row.id);
        row.init(reader);
    }
}

// The returned node points into doc, so the caller owns doc and must keep it alive while using the
// node.
pugi::xml_node openDocument(std::string_view text, pugi::xml_document& doc, int64_t& timestamp) {
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        throw DataLoadError(DataLoadError::Kind::MalformedXml,
                            format("malformed xml: {0} at offset {1}", parsed.description(), parsed.offset));
    const pugi::xml_node root = doc.document_element();
    if (!root) throw DataLoadError(DataLoadError::Kind::MalformedXml, "malformed xml: no root element");

    const pugi::xml_attribute ts = root.attribute("timestamp");
    if (!ts) throw DataLoadError(DataLoadError::Kind::Timestamp, "missing timestamp");
    try {
        // fnString2long would read an empty value as 0, so it is refused first; the handler below
        // turns both failures into a Timestamp error.
        if (*ts.value() == '\0') throw ConversionError(DataLoadError::Kind::BadNumber, "empty");
        timestamp = GLoader::fnString2long(ts.value());
    } catch (const ConversionError&) {
        throw DataLoadError(DataLoadError::Kind::Timestamp,
                            std::string("bad timestamp '") + ts.value() + "'");
    }
    return root;
}

void GLoader::load(std::string_view text, const std::optional<std::string>& preset) {
    // Set before the passes because secondPass and the preset lookup read it.
    preset_ = preset;
    pugi::xml_document doc;
    int64_t stamp = 0;
    const pugi::xml_node root = openDocument(text, doc, stamp);

    auto data = std::make_shared<DesignData>();
    data->timestamp = stamp;
    // One element list per table, parallel to its rows: the DOM is only valid during this call.
    std::vector<pugi::xml_node> n[15];
    // All first passes run before any second pass, so a lookup by id during init finds rows of
    // every table listed here. The index into n has to be the same for a type in both blocks.
    firstPass<GBuilding>(root, *data, n[0]);
    firstPass<GBuildingType>(root, *data, n[1]);
    firstPass<GConfig>(root, *data, n[2]);
    firstPass<GCurrency>(root, *data, n[3]);
    firstPass<GGoal>(root, *data, n[4]);
    firstPass<GLevel>(root, *data, n[5]);
    firstPass<GModifierType>(root, *data, n[6]);
    firstPass<GResearch>(root, *data, n[7]);
    firstPass<GRewardType>(root, *data, n[8]);
    firstPass<GStation>(root, *data, n[9]);
    firstPass<GStationCost>(root, *data, n[10]);
    firstPass<GStore>(root, *data, n[11]);
    firstPass<GTutorial>(root, *data, n[12]);
    firstPass<GUpgrade>(root, *data, n[13]);
    firstPass<GUpgradeType>(root, *data, n[14]);

    // Rows are filled in this order. A row looked up in a table further down exists already, but
    // has only its id and _indexInArray set by the loader.
    secondPass<GBuilding>(*data, n[0]);
    secondPass<GBuildingType>(*data, n[1]);
    secondPass<GConfig>(*data, n[2]);
    secondPass<GCurrency>(*data, n[3]);
    secondPass<GGoal>(*data, n[4]);
    secondPass<GLevel>(*data, n[5]);
    secondPass<GModifierType>(*data, n[6]);
    secondPass<GResearch>(*data, n[7]);
    secondPass<GRewardType>(*data, n[8]);
    secondPass<GStation>(*data, n[9]);
    secondPass<GStationCost>(*data, n[10]);
    secondPass<GStore>(*data, n[11]);
    secondPass<GTutorial>(*data, n[12]);
    secondPass<GUpgrade>(*data, n[13]);
    secondPass<GUpgradeType>(*data, n[14]);

    // Reached only when no pass threw, so timestamp and data_ change together.
    timestamp = stamp;
    data_ = std::move(data);
}

void GLoader::assignStaticInstances() {
    // Does nothing before a successful load. data_ is shared with the publication, so the loader
    // keeps its set and a repeated call publishes it again.
    if (data_) DesignData::publish(data_);
}

// ---- RowReader ---------------------------------------------------------------------------------

void RowReader::fail(DataLoadError::Kind kind, const char* name, const std::string& what) const {
    throw DataLoadError(kind, format("{0}.{1} of row '{2}': {3}", table_, name, rowId_, what));
}

// A non-empty value in the preset row's element comes first, then the row's own "name#preset"
// attribute, then its plain one. If the row has 5 and the preset row 9, the result is 9; if the
// preset row's value is empty or absent, it is 5.
std::string RowReader::text(const char* name) const {
    std::string value;
    pugi::xml_attribute own;
    if (preset_) own = node_.attribute((std::string(name) + "#" + *preset_).c_str());
    if (!own) own = node_.attribute(name);
    // Checked before the overlay, so the row itself must carry the attribute even when the preset
    // row supplies a value.
    if (!own) fail(DataLoadError::Kind::MissingAttribute, name, "missing attribute");
    value = own.value();
    if (presetNode_) {
        const pugi::xml_attribute over = presetNode_.attribute(name);
        if (over && *over.value() != '\0') value = over.value();
    }
    return value;
}

std::vector<std::string> RowReader::textList(const char* name) const {
    return convert(name, [](std::string_view t) {
        return GLoader::utilParse_String2List<std::string>(t, GLoader::fnString2string);
    });
}

// Elements go through fnString2int, so they follow its rules: blanks around and one sign are
// accepted, and a value outside int throws.
std::vector<int> RowReader::intList(const char* name) const {
    return convert(name, [](std::string_view t) {
        return GLoader::utilParse_String2List<int>(t, GLoader::fnString2int);
    });
}

}  // namespace vh
