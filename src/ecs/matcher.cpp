/*
 * Tests entities against three index lists: all present, at least one present, none present. Each
 * factory fills a list and ends in finish, which sorts, drops repeats and rebuilds the joined
 * index list and the hash, so argument order and duplicates make no difference. NoneOf works on a
 * copy and leaves the matcher it is called on unchanged.
 */
#include "ecs/matcher.h"

#include <algorithm>

#include "ecs/ecs_error.h"
#include "ecs/entity.h"

namespace vh::ecs {
namespace {

void sortUnique(std::vector<int>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Looks at the joined index list alone, so AllOf({3, 3}) passes as one component, while an empty
// matcher or one naming two throws. Which list the index came from is lost.
std::vector<int> singleIndices(std::initializer_list<Matcher::Ref> matchers) {
    std::vector<int> out;
    for (const Matcher& m : matchers) {
        if (m.indices().size() != 1) {
            throw EcsError("matcher combining needs matchers of exactly one component, got " + m.ToString());
        }
        out.push_back(m.indices().front());
    }
    return out;
}

// The pointer is passed on, not the names, so the table must outlive the matchers that print with
// it.
const std::vector<std::string>* firstNames(std::initializer_list<Matcher::Ref> matchers) {
    for (const Matcher& m : matchers) {
        if (m.componentNames() != nullptr) return m.componentNames();
    }
    return nullptr;
}

// An empty list writes nothing: without names, 1 and 4 required and 2 excluded print as AllOf(1,
// 4).NoneOf(2).
void appendPart(std::string& out, const char* label, const std::vector<int>& indices,
                const std::vector<std::string>* names) {
    if (indices.empty()) return;
    if (!out.empty()) out += '.';
    out += label;
    out += '(';
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i > 0) out += ", ";
        const int index = indices[i];
        if (names != nullptr && index >= 0 && static_cast<size_t>(index) < names->size()) {
            out += (*names)[static_cast<size_t>(index)];
        } else {
            out += std::to_string(index);
        }
    }
    out += ')';
}

}  // namespace

Matcher Matcher::AllOf(const std::vector<int>& indices) {
    Matcher m;
    m.allOf_ = indices;
    m.finish();
    return m;
}

Matcher Matcher::AnyOf(const std::vector<int>& indices) {
    Matcher m;
    m.anyOf_ = indices;
    m.finish();
    return m;
}

Matcher Matcher::AllOf(std::initializer_list<int> indices) {
    // The explicit vector picks the overload above; passing the list itself would call this
    // function again without end.
    return AllOf(std::vector<int>(indices));
}
Matcher Matcher::AnyOf(std::initializer_list<int> indices) {
    return AnyOf(std::vector<int>(indices));
}

Matcher Matcher::AllOf(std::initializer_list<Ref> matchers) {
    Matcher m = AllOf(singleIndices(matchers));
    m.names_ = firstNames(matchers);
    return m;
}

Matcher Matcher::AnyOf(std::initializer_list<Ref> matchers) {
    Matcher m = AnyOf(singleIndices(matchers));
    m.names_ = firstNames(matchers);
    return m;
}

// Adds to what is already excluded: m.NoneOf({1}).NoneOf({2}) rejects both.
Matcher Matcher::NoneOf(std::initializer_list<int> indices) const {
    Matcher m = *this;
    m.noneOf_.insert(m.noneOf_.end(), indices.begin(), indices.end());
    m.finish();
    return m;
}

Matcher Matcher::NoneOf(std::initializer_list<Ref> matchers) const {
    Matcher m = *this;
    const std::vector<int> more = singleIndices(matchers);
    m.noneOf_.insert(m.noneOf_.end(), more.begin(), more.end());
    if (m.names_ == nullptr) m.names_ = firstNames(matchers);
    m.finish();
    return m;
}

void Matcher::finish() {
    sortUnique(allOf_);
    sortUnique(anyOf_);
    sortUnique(noneOf_);
    indices_.clear();
    indices_.insert(indices_.end(), allOf_.begin(), allOf_.end());
    indices_.insert(indices_.end(), anyOf_.begin(), anyOf_.end());
    indices_.insert(indices_.end(), noneOf_.begin(), noneOf_.end());
    sortUnique(indices_);
    size_t h = 0x9e3779b97f4a7c15ull;
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    // Times 3 plus a number per list keeps the lists apart: index 4 mixes in 12, 13 or 14. The
    // values are sorted by now, so equal lists give equal hashes.
    for (int i : allOf_) mix(static_cast<size_t>(i) * 3 + 0);
    mix(0xA11);
    for (int i : anyOf_) mix(static_cast<size_t>(i) * 3 + 1);
    mix(0xA22);
    for (int i : noneOf_) mix(static_cast<size_t>(i) * 3 + 2);
    hash_ = h;
}

// An empty list sets no condition, so a matcher with three empty lists matches every entity. With
// the same index in allOf_ and noneOf_ it matches none.
bool Matcher::Matches(const Entity& entity) const {
    for (int i : allOf_) {
        if (!entity.HasComponent(i)) return false;
    }
    if (!anyOf_.empty()) {
        bool any = false;
        for (int i : anyOf_) {
            if (entity.HasComponent(i)) {
                any = true;
                break;
            }
        }
        if (!any) return false;
    }
    for (int i : noneOf_) {
        if (entity.HasComponent(i)) return false;
    }
    return true;
}

std::string Matcher::ToString() const {
    std::string out;
    appendPart(out, "AllOf", allOf_, names_);
    appendPart(out, "AnyOf", anyOf_, names_);
    appendPart(out, "NoneOf", noneOf_, names_);
    return out;
}

}  // namespace vh::ecs
