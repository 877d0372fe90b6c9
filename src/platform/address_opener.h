#pragma once
// Opening an address outside the game (a web page, a mail to support, the store page) goes
// through one opener, which checks the address first: only http, https and mailto (any case),
// nothing with control characters or spaces, and http(s) only with a host. Addresses come from
// downloadable texts, so a refused one is an error line and nothing opens.
//
// The opener itself only decides; what opens an allowed address is handed in (the engine, which
// links SDL, supplies the desktop one). Tests install a RecordingAddressOpener instead.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class AddressOpener {
  public:
    // Hands an allowed address to the system; false when the system could not take it.
    using Launch = std::function<bool(const std::string&)>;

    explicit AddressOpener(Launch launch = {}) : launch_(std::move(launch)) {}
    virtual ~AddressOpener() = default;

    // Why the address may not be opened; none when it may.
    static std::optional<std::string> refusal(std::string_view address);

    // True when the address passed the check and was handed on. A refused address, or one the
    // system could not take (or that nothing here can open), is one error line.
    bool open(std::string_view address);

  protected:
    virtual bool launch(const std::string& address);

  private:
    Launch launch_;
};

// Keeps the addresses it is asked to open (those that pass the check) instead of opening them.
class RecordingAddressOpener : public AddressOpener {
  public:
    const std::vector<std::string>& opened() const { return opened_; }
    void clear() { opened_.clear(); }

  protected:
    bool launch(const std::string& address) override;

  private:
    std::vector<std::string> opened_;
};

}  // namespace vh
