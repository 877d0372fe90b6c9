#pragma once
// A matcher: all-of, any-of and none-of sets of component indices. Matchers compare and hash by
// those sets alone, so AllOf(A, B) and AllOf(B, A) find the same group.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace vh::ecs {

class Entity;

class Matcher {
  public:
    using Ref = std::reference_wrapper<const Matcher>;

    static Matcher AllOf(std::initializer_list<int> indices);
    static Matcher AnyOf(std::initializer_list<int> indices);
    static Matcher AllOf(const std::vector<int>& indices);
    static Matcher AnyOf(const std::vector<int>& indices);
    // Over other matchers, each of exactly one component index (else fails).
    static Matcher AllOf(std::initializer_list<Ref> matchers);
    static Matcher AnyOf(std::initializer_list<Ref> matchers);

    // A copy with a none-of part added.
    Matcher NoneOf(std::initializer_list<int> indices) const;
    Matcher NoneOf(std::initializer_list<Ref> matchers) const;

    // Names used only by the text form; the vector must outlive the matcher (a static lookup table).
    Matcher& withComponentNames(const std::vector<std::string>* names) {
        names_ = names;
        return *this;
    }
    const std::vector<std::string>* componentNames() const { return names_; }

    bool Matches(const Entity& entity) const;

    const std::vector<int>& allOfIndices() const { return allOf_; }
    const std::vector<int>& anyOfIndices() const { return anyOf_; }
    const std::vector<int>& noneOfIndices() const { return noneOf_; }
    // Every index named anywhere in the matcher, ascending.
    const std::vector<int>& indices() const { return indices_; }

    size_t hash() const { return hash_; }
    friend bool operator==(const Matcher& a, const Matcher& b) {
        return a.hash_ == b.hash_ && a.allOf_ == b.allOf_ && a.anyOf_ == b.anyOf_ && a.noneOf_ == b.noneOf_;
    }

    // "AllOf(Position, Cell).NoneOf(BuildingLink)"; indices stand in for names not attached.
    std::string ToString() const;

  private:
    Matcher() = default;
    void finish();

    std::vector<int> allOf_, anyOf_, noneOf_, indices_;
    const std::vector<std::string>* names_ = nullptr;
    size_t hash_ = 0;
};

struct MatcherHash {
    size_t operator()(const Matcher& m) const noexcept { return m.hash(); }
};

}  // namespace vh::ecs
