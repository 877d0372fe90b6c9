// The address check before anything leaves the game for a browser or mail program.
#include "platform/address_opener.h"

#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

// Each address goes through open() and through the static refusal(), and the two must agree. An
// allowed address must reach the opener exactly as written, capitals included; a refused one must
// leave no record and exactly one error line.
TEST(AddressOpener, OnlyWebAndMailAddressesWithSomewhereToGoAreOpened) {
    struct Case {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.org/page?x=1#top", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/", true},
        {"MailTo:support@example.org?subject=Help", true},
        {"mailto:x@y", true},
        {"http://user@example.org:8080/a", true},
        {"http://[::1]:80/", true},
        {"http://", false},
        {"https:///path", false},
        {"http://user@/", false},
        {"http://:80/", false},
        {"http:example.org", false},
        {"mailto:", false},
        {"javascript:alert(1)", false},
        {"JavaScript://example.org/%0aalert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,hi", false},
        {"ftp://example.org", false},
        {"example.org", false},
        {"://example.org", false},
        {"", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nnext", false},
        {"https://example.org/\x7f", false},
        {"https://example.org/\t", false},
    };
    ScopedPlatform p;
    // The cast is to a reference, so it throws std::bad_cast if the scoped platform holds another
    // kind of opener.
    auto& opener = dynamic_cast<RecordingAddressOpener&>(platform().opener());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The recorder is shared by all cases, so it is emptied before each one; the log capture
        // is made anew for the same reason.
        opener.clear();
        LogCapture log;
        EXPECT_EQ(opener.open(c.address), c.allowed);
        // refusal() returns a value when the address is turned down and nothing when it may be
        // opened, hence the negation.
        EXPECT_EQ(AddressOpener::refusal(c.address).has_value(), !c.allowed);
        if (c.allowed) {
            EXPECT_EQ(opener.opened(), std::vector<std::string>{c.address});
            EXPECT_TRUE(log.errors().empty());
        } else {
            EXPECT_TRUE(opener.opened().empty());
            EXPECT_EQ(log.count(LogLevel::Error), 1u);
        }
    }
}

// Both addresses are refused for their scheme. The first tries to carry a line break into the log,
// the second is 5011 characters long, and its whole log line must stay below 300.
TEST(AddressOpener, ARefusalLogLineShowsNoControlCharactersAndNoEndlessAddress) {
    ScopedPlatform p;
    LogCapture log;
    const std::string longOne = "javascript:" + std::string(5000, 'a');
    EXPECT_FALSE(platform().opener().open("javascript:x\r\nforged line"));
    EXPECT_FALSE(platform().opener().open(longOne));
    ASSERT_EQ(log.errors().size(), 2u);
    EXPECT_EQ(log.errors()[0].find('\n'), std::string::npos);
    EXPECT_EQ(log.errors()[0].find('\r'), std::string::npos);
    EXPECT_LT(log.errors()[1].size(), 300u);
}

TEST(AddressOpener, AnAllowedAddressTheSystemCannotTakeIsReportedNotPretended) {
    ScopedPlatform p;
    std::vector<std::string> asked;
    // This opener's callback stands for a system that declines the address, and notes what it was
    // asked.
    AddressOpener failing([&](const std::string& a) {
        asked.push_back(a);
        return false;
    });
    // An opener without a callback has nothing to hand the address to, and must report failure as
    // well.
    AddressOpener none;
    LogCapture log;
    EXPECT_FALSE(failing.open("https://example.org"));
    EXPECT_FALSE(none.open("https://example.org"));
    // One entry: the callback was tried once, without a retry, and got the address unchanged.
    EXPECT_EQ(asked, std::vector<std::string>{"https://example.org"});
    // One error line from each of the two openers.
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
}

}  // namespace
}  // namespace vh
