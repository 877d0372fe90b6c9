#pragma once
// The phone's local-notification facility: channels, notifications scheduled at a local time,
// cancelling all of them, the intent of the notification that opened the app, and a report of
// one received while the app runs. The desktop has none, so DesktopNotificationCenter keeps the
// scheduled entries in a file of the data folder where a player or a test can read them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class FileOps;

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<int64_t> vibrationPattern;
    int lockScreenVisibility = 0;
};

struct LocalNotification {
    std::string channel;
    std::string title;
    std::string text;
    // Local wall-clock time, in ticks (see clock.h).
    int64_t fireTime = 0;
    std::string largeIcon;
    std::string smallIcon;  // empty: the app's own
    std::string intentData;
    bool autoCancel = false;
    std::string group;
    bool repeats = false;
};

// Intent data comes from outside the game (whatever the notification carried): control
// characters and broken UTF-8 are dropped and it is cut, on a character boundary, to 256 bytes.
inline constexpr size_t kMaxIntentBytes = 256;
std::string sanitizeIntentData(std::string_view data);

class NotificationCenter {
  public:
    virtual ~NotificationCenter() = default;
    virtual void registerChannel(const NotificationChannel& channel) = 0;
    virtual void schedule(const LocalNotification& notification) = 0;
    // Every scheduled and shown notification of the app.
    virtual void cancelAll() = 0;
    // The intent data of the notification that opened the app, sanitised; none when the player
    // opened it otherwise.
    virtual std::optional<std::string> lastOpenedIntent() const = 0;
    // Called with the (sanitised) intent data of a notification received while the app runs.
    virtual void setReceivedHandler(std::function<void(const std::string&)> handler) = 0;
};

// Writes the pending entries to a JSON file ("notifications.json" in the data folder) through the
// safe write after every change, and logs each one. Entries already in the file when it starts
// are kept: on a phone they would still be pending.
class DesktopNotificationCenter final : public NotificationCenter {
  public:
    // The largest file read; a field of the wrong type or a number out of range is skipped with a
    // line, the rest of its entry kept.
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;
    DesktopNotificationCenter(std::filesystem::path file, FileOps& ops);

    void registerChannel(const NotificationChannel& channel) override;
    void schedule(const LocalNotification& notification) override;
    void cancelAll() override;
    std::optional<std::string> lastOpenedIntent() const override { return opened_; }
    void setReceivedHandler(std::function<void(const std::string&)> handler) override {
        received_ = std::move(handler);
    }

    // The app was opened from a notification carrying data (the command line's stand-in).
    void setOpenedIntent(std::string_view data) { opened_ = sanitizeIntentData(data); }
    // A notification carrying data arrives while the app runs.
    void receive(std::string_view data);

    const std::vector<LocalNotification>& pending() const { return pending_; }
    const std::vector<NotificationChannel>& channels() const { return channels_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    void load();
    // False (with a log line) when the file could not be written; the list stays as it is.
    bool write();

    std::filesystem::path file_;
    FileOps& ops_;
    std::vector<NotificationChannel> channels_;
    std::vector<LocalNotification> pending_;
    std::optional<std::string> opened_;
    std::function<void(const std::string&)> received_;
};

}  // namespace vh
