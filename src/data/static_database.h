#pragma once
// The one entry point that brings the design data into the process: chooses between the packed
// document and a stored downloaded copy, loads it, derives and links what the document does not
// carry, and publishes the result. Everything is built into one DesignData that is published only
// when every step succeeded; a stored copy that fails is dropped in favour of the packed document.
#include <memory>
#include <string>
#include <string_view>

#include "data/building_catalogue.h"
#include "data/design_data.h"

namespace vh {

// The number written between the first "###" of a document and the next one.
struct VersionMarker {
    enum class Kind { Missing, Invalid, Number };
    Kind kind = Kind::Missing;
    int value = -1;  // the number, for Kind::Number
};

class StaticDatabase {
  public:
    // Outcome of init().
    struct InitResult {
        bool ok = false;
        bool remote = false;  // the stored downloaded copy was used
        std::string error;    // why the packed document failed (ok is false)
    };

    enum class ReplaceOutcome { Stored, NoMarker, WrongVersion, InvalidMarker, FailedLoad };
    struct ReplaceResult {
        ReplaceOutcome outcome = ReplaceOutcome::FailedLoad;
        int version = -1;   // the marker's number, for WrongVersion
        std::string error;  // the load failure, for FailedLoad
    };

    // Documents above this size are refused before parsing.
    static constexpr size_t kMaxDocumentBytes = 8u << 20;

    // Loads the design data once per process (until a full reload resets it); later calls do
    // nothing and report success. A failing stored copy is logged, deleted from the settings store
    // and replaced by the packed document; only a failing packed document fails init.
    static InitResult init();
    // The loaded database, or nullptr before init and after a reset.
    static StaticDatabase* instance();

    // Trial-loads a downloaded document and stores it for the next start only when it loads.
    static ReplaceResult replaceData(std::string_view text);
    static VersionMarker getVersion(std::string_view data);
    // The settings key of the stored downloaded copy for this app version.
    static std::string contentKey();

    // Everything the load does except publishing: load, derive, link. Throws DataLoadError (or the
    // tables' NotFoundError, or std::runtime_error for the catalogue) naming the fault.
    static std::shared_ptr<DesignData> build(std::string_view text, bool remote,
                                             std::shared_ptr<const BuildingsDB> catalogue);
    // Depth of a research in its prev chain (1 without prev); a cycle throws DataLoadError
    // "research prev cycle <id>".
    static int getDeep(GResearch& research, size_t rowCount);

    const std::shared_ptr<DesignData>& data() const { return data_; }
    const BuildingsDB& buildings() const { return *buildings_; }
    bool remote() const { return remote_; }

  private:
    StaticDatabase() = default;

    std::shared_ptr<DesignData> data_;
    std::shared_ptr<const BuildingsDB> buildings_;
    bool remote_ = false;
};

}  // namespace vh
