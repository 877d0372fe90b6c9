#pragma once
// The current save record and its file in the data folder. A new game's record, loading with the
// version rules, and a write that never leaves a torn or missing file. A file that cannot be used
// as it stands is copied aside before anything can overwrite it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "simulation/save/player_save.h"

namespace vh {

class SaveStore {
  public:
    // The save file's name inside the data folder; the map screen sets it from the settings store.
    static inline std::string SAVE_PATH = "save.json";
    // How many set-aside copies of unusable files are kept (the newest).
    static constexpr int kKeptBadCopies = 3;
    // The largest save file read; a late game's is about 50 KB.
    static constexpr size_t kMaxSaveBytes = size_t{8} << 20;

    // A record for a fresh level. With lastSave and no fullReset it keeps the shared half, the
    // completed tutorials and the stations opened without credits. Writes nothing.
    static std::shared_ptr<PlayerSave> createNewGame(const std::shared_ptr<PlayerSave>& lastSave,
                                                     bool fullReset);
    // What the last look at the file found.
    enum class Opened {
        Nothing,      // not looked at yet
        Record,       // the file's record is current
        NoFile,       // there was no file: a new game
        StartedOver,  // the file could not be used; it was copied aside (copy) and a new game begun
        Refused,      // the file is kept as it is and nothing may replace it (why)
    };
    struct OpenResult {
        Opened opened = Opened::Nothing;
        std::filesystem::path copy;
        std::string why;
    };

    // Reads the file into the current record; true when a usable record is now current.
    static bool tryLoadSave(bool fixErrors);
    // The current record; loads the file, or makes and writes a new game, when there is none.
    // Null when the file must stay as it is: it cannot be read for a reason other than its content
    // (permissions, I/O), or it cannot be copied aside before a new game would replace it.
    static std::shared_ptr<PlayerSave> Save();
    static const OpenResult& lastOpen() { return lastOpen_; }
    static std::shared_ptr<PlayerSave> getLastSave() { return current_; }
    // Makes s current, logs it and writes the file; false when the write failed.
    static bool SetPlayerSave(std::shared_ptr<PlayerSave> s);
    // Forgets the current record (the file stays): the next Save() reads the file again. A switch
    // to another save file calls it so that no copy of the old game reaches the new file.
    static void forgetRecord() {
        current_.reset();
        lastOpen_ = {};
    }
    // Writes the current record. False, with an error line and onWriteFailed told, when any step
    // failed or threw; the previous file is then still in place.
    static bool SavePlayerProgress();
    // Takes the file name from the settings key "CUSTOM_SAVE". Only a save name is accepted;
    // anything else falls back to "save.json".
    static void useCustomSavePath();
    // A name a save file may have: a bare [A-Za-z0-9_-]{1,64}.json that is not one of the other
    // files the game keeps in the data folder (its settings, notifications, analytics queue).
    static bool isSaveName(std::string_view name);

    // The current record cannot be played (its level's map is missing or broken): the file is
    // copied aside, as an unusable file is, and a new game on the first level keeps the record's
    // shared half. The new record is current and written; null when the file could not be copied
    // aside (nothing replaces it then).
    static std::shared_ptr<PlayerSave> startOverOnFirstLevel(const std::string& why);

    static std::filesystem::path savePath();
    // Empty when the save file's path can hold a save (nothing, or a regular file that can be
    // read), else why not, with the file named ("save.json is a folder").
    static std::string checkSaveFile();
    // Why the latest write failed; empty when it succeeded or none was made.
    static const std::string& lastWriteFailure() { return lastWriteFailure_; }
    // Told of every failed write with its reason; the shell opens its error dialog from it.
    static inline std::function<void(const std::string&)> onWriteFailed;
    // Forgets the current record and the file name.
    static void resetForTesting();

  private:
    static bool write(const std::string& json);
    // Copies the file to "<name>.bad-<UTC time>" and keeps only the newest few such copies. False,
    // with lastOpen_ refused, when no copy could be made: the file must then stay in place.
    static bool setAside(const std::filesystem::path& path, const std::string& why);
    // The one new game for a file that could not be used, whatever the reason: the kept record's
    // shared half when it has one (else the defaults) and the configuration's bonus gold.
    static std::shared_ptr<PlayerSave> startOver(const std::shared_ptr<PlayerSave>& kept);

    static inline std::shared_ptr<PlayerSave> current_;
    static OpenResult lastOpen_;
    static inline std::string lastWriteFailure_;
};

}  // namespace vh
