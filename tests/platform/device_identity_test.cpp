// The device identity: an install id that stays with its data folder, and fixed texts in place of
// anything that would name the machine.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <regex>
#include <string>

#include "platform/app_info.h"
#include "platform/device_identity.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "support/test_support.h"

namespace vh {
namespace {

// Each call plays one program start on a data folder: it opens the folder's settings store, loads
// the identity from it and drops the store on return, so a later call finds the same id only if
// the earlier one saved it. The tests compare such starts, on fresh folders and on one whose
// stored id is malformed.
DeviceIdentity startOn(const std::filesystem::path& folder) {
    SettingsStore settings(folder / "settings.json", realFileOps());
    AppInfo app;
    app.version = "1.2.3";
    return DeviceIdentity::load(settings, app, "com.example.varnholt");
}

TEST(DeviceIdentity, TheInstallIdSurvivesARestartOnItsFolderAndDiffersBetweenFolders) {
    test::TempDir one;
    test::TempDir two;
    const DeviceIdentity first = startOn(one.path());
    EXPECT_TRUE(std::regex_match(first.installId, std::regex("[0-9a-f]{32}"))) << first.installId;
    EXPECT_EQ(startOn(one.path()).installId, first.installId);  // read back from the saved store
    EXPECT_NE(startOn(two.path()).installId, first.installId);

    EXPECT_EQ(first.model, "desktop");
    EXPECT_EQ(first.name, "PC");
    EXPECT_EQ(first.appVersion, "1.2.3");
    EXPECT_EQ(first.appId, "com.example.varnholt");
    utsname u{};
    ASSERT_EQ(uname(&u), 0);
    EXPECT_EQ(first.operatingSystem, std::string(u.sysname) + " " + u.release);
}

TEST(DeviceIdentity, AStoredTextThatIsNoInstallIdIsReplacedWithAWarning) {
    test::TempDir folder;
    {
        SettingsStore settings(folder / "settings.json", realFileOps());
        // The text breaks the form of 32 lowercase hex digits in its letters, its hyphen, its line
        // end and its length. The inner scope closes this store before startOn opens the same
        // file.
        settings.SetString(kDeviceIdKey, "my-hostname\r\n");
        ASSERT_TRUE(settings.Save());
    }
    LogCapture log;
    const DeviceIdentity d = startOn(folder.path());
    EXPECT_TRUE(std::regex_match(d.installId, std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    // The replacement has to be saved too; an id made anew at each start would differ here.
    EXPECT_EQ(startOn(folder.path()).installId, d.installId);
}

}  // namespace
}  // namespace vh
