/*
 * Keeps a list of pending notifications in memory and mirrors it in a JSON file. The constructor
 * loads the file once; after that, schedule and cancelAll change the list first, write the whole
 * of it, and undo the change when the write fails, so that memory does not run ahead of the file.
 * Channels live only in memory. Intent data takes a separate path: sanitizeIntentData filters it
 * before it is stored as the opening intent or passed to the received handler.
 */
#include "platform/notification_center.h"

#include <cerrno>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"

namespace vh {

// Decodes one character at a time and copies its original bytes when it passes the checks. For E2
// 82 AC the lead gives 2, the next byte makes it 0x82 and the last 0x20AC, which is kept as three
// bytes.
std::string sanitizeIntentData(std::string_view data) {
    std::string out;
    size_t i = 0;
    while (i < data.size()) {
        const auto lead = static_cast<unsigned char>(data[i]);
        size_t length = 1;
        uint32_t cp = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07u;
        } else if (lead >= 0xE0) {
            length = 3;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // Two-byte leads start at C2 because C0 and C1 could only encode values below 0x80;
            // this is why length 2 needs no overlong check further down.
            length = 2;
            cp = lead & 0x1Fu;
        } else if (lead >= 0x80) {
            ++i;  // a stray continuation byte or an invalid lead
            continue;
        }
        // Settles that the whole sequence lies inside data before the loop reads its later bytes;
        // a character cut off at the end fails here.
        bool valid = i + length <= data.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto c = static_cast<unsigned char>(data[i + k]);
            valid = (c & 0xC0u) == 0x80u;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not text.
        if (valid && length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
        // The upper bound is needed even with F4 as the highest lead: F4 90 80 80 decodes to
        // 0x110000.
        if (valid && length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) valid = false;
        if (!valid) {
            // Skips only the lead, so the bytes after it are examined afresh: in E2 41 the E2 is
            // dropped and the "A" survives.
            ++i;
            continue;
        }
        // The range 0x80 to 0x9F holds control characters too. They arrive as two bytes, such as
        // C2 85, and both are skipped together.
        const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
        if (!control) {
            // Stops at the first character that does not fit instead of trying shorter ones after
            // it: with 255 bytes in out, a two-byte character ends the result at 255.
            if (out.size() + length > kMaxIntentBytes) break;
            out.append(data.substr(i, length));
        }
        i += length;
    }
    return out;
}

namespace {

// The time is written twice: fireTime as text for a reader, fireTicks as the number that load
// takes back. Editing only the text in the file changes nothing.
nlohmann::json toJson(const LocalNotification& n) {
    return {{"channel", n.channel},    {"title", n.title},
            {"text", n.text},          {"fireTime", formatTicks(n.fireTime)},
            {"fireTicks", n.fireTime}, {"icon", n.largeIcon},
            {"data", n.intentData}};
}

}  // namespace

DesktopNotificationCenter::DesktopNotificationCenter(std::filesystem::path file, FileOps& ops)
    : file_(std::move(file)), ops_(ops) {
    load();
}

namespace {

// The field key of entry index as a string, when it is one; a field of another type is skipped
// with a line.
void readText(const nlohmann::json& e, const char* key, size_t index, std::string& out) {
    const auto it = e.find(key);
    if (it == e.end()) return;
    if (it->is_string()) {
        out = it->get<std::string>();
        return;
    }
    Log::warningF("notifications file: entry {0}: {1} is not a text, skipped", index, key);
}

// A tick count: a whole number within the 64-bit range; anything else is skipped with a line
// rather than converted.
void readTicks(const nlohmann::json& e, const char* key, size_t index, int64_t& out) {
    const auto it = e.find(key);
    if (it == e.end()) return;
    bool inRange = false;
    // Must come before the is_number_integer test, which is also true for unsigned values. The
    // parser stores non-negative integers as unsigned, so the next branch gets the negative ones.
    if (it->is_number_unsigned()) {
        inRange = it->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX);
        if (inRange) out = static_cast<int64_t>(it->get<uint64_t>());
    } else if (it->is_number_integer()) {
        inRange = true;
        out = it->get<int64_t>();
    } else if (it->is_number_float()) {
        const double v = it->get<double>();
        // -2^63 and 2^63 are exact doubles; the comparison also refuses NaN.
        inRange = v >= -9223372036854775808.0 && v < 9223372036854775808.0;
        // Converting a double outside the int64_t range is undefined behaviour, hence the check
        // first. A fraction is cut towards zero: 12.9 gives 12.
        if (inRange) out = static_cast<int64_t>(v);
    } else {
        Log::warningF("notifications file: entry {0}: {1} is not a number, skipped", index, key);
        return;
    }
    if (!inRange) Log::warningF("notifications file: entry {0}: {1} is out of range, skipped", index, key);
}

}  // namespace

void DesktopNotificationCenter::load() {
    if (!ops_.exists(file_)) return;
    // Cleared so that a value left by some earlier call is not still there if the read fails.
    errno = 0;
    const std::optional<std::string> text = ops_.readWhole(file_, kMaxFileBytes);
    if (!text) {
        Log::warning("notifications file not read, starting empty: " + file_.string() + ": " +
                     systemReason());
        return;
    }
    // With exceptions turned off, broken JSON comes back as a discarded value. The tests below run
    // in order: contains has to precede the [] lookup, which on a const object requires the key to
    // exist.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("notifications") ||
        !doc["notifications"].is_array()) {
        Log::warning("notifications file unreadable, starting empty: " + file_.string());
        return;
    }
    size_t index = 0;
    for (const nlohmann::json& e : doc["notifications"]) {
        // Counted before any check, so the log numbers entries from 1 and skipped ones keep their
        // number.
        ++index;
        if (!e.is_object()) {
            Log::warningF("notifications file: entry {0} is not an object, skipped", index);
            continue;
        }
        // Starts from the defaults, which stay for fields that are absent or skipped; an entry
        // without fireTicks gets time 0.
        LocalNotification n;
        readText(e, "channel", index, n.channel);
        readText(e, "title", index, n.title);
        readText(e, "text", index, n.text);
        readTicks(e, "fireTicks", index, n.fireTime);
        readText(e, "icon", index, n.largeIcon);
        readText(e, "data", index, n.intentData);
        pending_.push_back(std::move(n));
    }
}

bool DesktopNotificationCenter::write() {
    nlohmann::json list = nlohmann::json::array();
    for (const LocalNotification& n : pending_) list.push_back(toJson(n));
    const nlohmann::json doc = {{"notifications", std::move(list)}};
    // The replace handler turns invalid UTF-8 into the replacement character; the default handler
    // would throw out of write.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!ops_.createDirectories(file_.parent_path()) || !writeDataFileSafely(ops_, file_, text)) {
        Log::error("notifications not written: " + file_.string());
        return false;
    }
    return true;
}

// A known id is overwritten in place, keeping its position and logging nothing.
void DesktopNotificationCenter::registerChannel(const NotificationChannel& channel) {
    for (NotificationChannel& c : channels_) {
        if (c.id == channel.id) {
            c = channel;
            return;
        }
    }
    channels_.push_back(channel);
    Log::info("notification channel " + channel.id);
}

void DesktopNotificationCenter::schedule(const LocalNotification& notification) {
    pending_.push_back(notification);
    if (!write()) {
        pending_.pop_back();
        return;
    }
    Log::info("notification at " + formatTicks(notification.fireTime) + " [" + notification.channel + "] " +
              notification.title + ": " + notification.text + " (" + notification.largeIcon + ", " +
              notification.intentData + ")");
}

void DesktopNotificationCenter::cancelAll() {
    // write saves whatever pending_ holds, so the list has to be emptied first; old keeps the
    // entries in case they must come back.
    std::vector<LocalNotification> old = std::move(pending_);
    pending_.clear();
    if (!write()) pending_ = std::move(old);
}

void DesktopNotificationCenter::receive(std::string_view data) {
    if (received_) received_(sanitizeIntentData(data));
}

}  // namespace vh
