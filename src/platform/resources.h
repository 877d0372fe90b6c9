#pragma once
// Packed content by resource name ("Data/data", "Data/local", "Maps/level1", ...), read from one
// content folder. Names come from design data and saves, so they are checked before they touch
// the file system.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

class Resources {
  public:
    explicit Resources(std::filesystem::path root) : root_(std::move(root)) {}

    // A name of letters, digits, "_", "-", "." and "/" only, relative, without "..", empty segments
    // or a leading dot segment.
    static bool isValidName(std::string_view name);

    // The file's text, or none: an invalid name logs an error ("bad resource name ..."), a missing
    // one a warning ("resource not found ...").
    std::optional<std::string> readText(std::string_view name) const;
    bool exists(std::string_view name) const;

    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
};

}  // namespace vh
