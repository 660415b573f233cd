#include "history/chromium_profiles.h"
#include "history/firefox_profiles.h"
#include "history/ini_file.h"

#include "tests/history/history_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelmora::history {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing::WriteFile;

// Flattens a parsed file to "section/key=value" lines.
std::vector<std::string> Flatten(const IniFile& ini) {
    std::vector<std::string> lines;
    for (const auto& section : ini.sections()) {
        for (const auto& [key, value] : section.entries) {
            lines.push_back(section.name + "/" + key + "=" + value);
        }
    }
    return lines;
}

TEST(IniFileTest, ParsesTheFormsFirefoxWrites) {
    struct Case {
        const char* name;
        std::string_view text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"plain",
         "[Profile0]\nName=default\nPath=ab.default\n",
         {"Profile0/Name=default", "Profile0/Path=ab.default"}},
        {"CRLF and byte order mark",
         "\xEF\xBB\xBF[Profile0]\r\nPath=x y\r\n",
         {"Profile0/Path=x y"}},
        {"comments, blank lines, spaces", "; c\n# c\n\n [S] \n  Path = a=b \n", {"S/Path=a=b"}},
        {"entries before any section and lines without '='",
         "Path=lost\n[S]\njunk\nK=\n",
         {"S/K="}},
        {"no final newline", "[S]\nK=v", {"S/K=v"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Flatten(IniFile::Parse(c.text)), c.expected);
    }
}

TEST(IniFileTest, ValueReturnsTheFirstEntryOfAKey) {
    const auto ini = IniFile::Parse("[S]\nK=1\nK=2\n");
    EXPECT_EQ(ini.sections().at(0).Value("K"), "1");
    EXPECT_EQ(ini.sections().at(0).Value("k"), std::nullopt);
}

class ProfileDiscoveryTest : public ::testing::Test {
protected:
    testing_support::TTempFolder temp_;
    fs::path home_ = fs::path(temp_.Path());
};

TEST_F(ProfileDiscoveryTest, FirefoxProfilesFromBothIniFilesAndBothLocations) {
    const fs::path root = home_ / ".mozilla/firefox";
    const fs::path elsewhere = home_ / "elsewhere/abs.profile";
    for (const auto& dir : {root / "rel.default", root / "install.only", root / "dflt", elsewhere,
                            home_ / ".config/mozilla/firefox/xdg.default"}) {
        fs::create_directories(dir);
    }
    WriteFile(root / "profiles.ini", "[General]\nVersion=2\n"
                                     "[Profile0]\nName=a\nIsRelative=1\nPath=rel.default\n"
                                     "Default=1\n"
                                     "[Profile1]\nName=b\nIsRelative=0\nPath=" +
                                         elsewhere.string() +
                                         "\n"
                                         "[Profile2]\nName=c\nPath=./rel.default/\n"
                                         "[Profile3]\nName=missing\nIsRelative=1\nPath=gone\n"
                                         "[Install11]\nDefault=dflt\nLocked=1\n");
    WriteFile(root / "installs.ini", "[22]\nDefault=install.only\n[33]\nDefault=rel.default\n");
    WriteFile(home_ / ".config/mozilla/firefox/profiles.ini",
              "[Profile0]\nIsRelative=1\nPath=xdg.default\n");

    EXPECT_THAT(FindFirefoxProfiles(home_),
                UnorderedElementsAre(root / "install.only", root / "rel.default", elsewhere,
                                     root / "dflt", home_ / ".config/mozilla/firefox/xdg.default"));
}

TEST_F(ProfileDiscoveryTest, FirefoxLocationsLinkedTogetherGiveEachProfileOnce) {
    const fs::path root = home_ / ".mozilla/firefox";
    fs::create_directories(root / "p.default");
    WriteFile(root / "profiles.ini", "[Profile0]\nIsRelative=1\nPath=p.default\n");
    fs::create_directories(home_ / ".config/mozilla");
    fs::create_directory_symlink(root, home_ / ".config/mozilla/firefox");

    EXPECT_THAT(FindFirefoxProfiles(home_), ElementsAre(root / "p.default"));
}

TEST_F(ProfileDiscoveryTest, ChromiumProfilesAreDefaultAndNumberedFolders) {
    const fs::path chromium = home_ / ".config/chromium";
    for (const auto* name :
         {"Profile 10", "Default", "Profile 2", "Profile 1", "Profile", "Profile x", "Profile 3a",
          "Guest Profile", "System Profile", "Crashpad", "default"}) {
        fs::create_directories(chromium / name);
    }
    WriteFile(chromium / "Profile 4", "a file, not a profile");
    fs::create_directories(home_ / ".config/google-chrome/Default");

    EXPECT_THAT(FindChromiumProfiles(home_),
                ElementsAre(chromium / "Default", chromium / "Profile 1", chromium / "Profile 2",
                            chromium / "Profile 10", home_ / ".config/google-chrome/Default"));
}

} // namespace
} // namespace kelmora::history
