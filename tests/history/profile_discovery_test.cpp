#include "history/chromium_profiles.h"
#include "history/firefox_profiles.h"
#include "history/ini_file.h"

#include "tests/history/history_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kelmora::history {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::FirefoxFamilyRoots;
using testing::MakeFirefoxProfiles;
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

// Each place a Firefox-family browser keeps its profile lists, as the browsers document them.
TEST_F(ProfileDiscoveryTest, EveryFirefoxAndLibreWolfLayoutIsFound) {
    for (const char* root : FirefoxFamilyRoots) {
        SCOPED_TRACE(root);
        testing_support::TTempFolder temp;
        const fs::path home = temp.Path();
        const auto made = MakeFirefoxProfiles(home, {"x1y2.default-release"}, root);
        fs::create_directories(home / root / "not-listed.default");
        EXPECT_THAT(FindFirefoxProfiles(home), ElementsAre(made[0]));
    }
}

// Each user data folder of a Chromium-family browser, with the usual first profile in it.
TEST_F(ProfileDiscoveryTest, EveryChromiumFamilyLayoutIsFound) {
    const char* roots[] = {
        ".config/chromium",
        ".config/google-chrome",
        "snap/chromium/common/chromium",
        ".var/app/org.chromium.Chromium/config/chromium",
        ".config/BraveSoftware/Brave-Browser",
        ".config/vivaldi",
        ".config/microsoft-edge",
    };
    for (const char* root : roots) {
        SCOPED_TRACE(root);
        testing_support::TTempFolder temp;
        const fs::path home = temp.Path();
        fs::create_directories(home / root / "Default");
        fs::create_directories(home / root / "Crashpad");
        EXPECT_THAT(FindChromiumProfiles(home), ElementsAre(home / root / "Default"));
    }
}

TEST_F(ProfileDiscoveryTest, OperasFolderIsItsProfile) {
    const fs::path opera = home_ / ".config/opera";
    fs::create_directories(opera / "Default");
    EXPECT_THAT(FindChromiumProfiles(home_), ElementsAre(opera, opera / "Default"));
}

TEST_F(ProfileDiscoveryTest, LocalStateNamesFurtherProfileFoldersButNoWayOut) {
    const fs::path brave = home_ / ".config/BraveSoftware/Brave-Browser";
    for (const auto* name : {"Default", "Work", "Profile 3", "Not listed"}) {
        fs::create_directories(brave / name);
    }
    fs::create_directories(home_ / "secret");
    WriteFile(brave / "Local State",
              R"({"profile": {"info_cache": {
                    "Default": {"name": "Person 1"}, "Work": {"name": "Work"},
                    "Profile 3": {}, "Gone": {}, "..": {}, "../../secret": {}, ".": {},
                    "": {}, "/etc": {}}},
                  "other": {"info_cache": {"Not listed": {}}}})");

    EXPECT_THAT(FindChromiumProfiles(home_),
                ElementsAre(brave / "Default", brave / "Profile 3", brave / "Work"));
}

TEST_F(ProfileDiscoveryTest, ALocalStateThatIsNotJsonListsNothingMore) {
    const fs::path vivaldi = home_ / ".config/vivaldi";
    fs::create_directories(vivaldi / "Default");
    fs::create_directories(vivaldi / "Work");
    for (const std::string_view text :
         {"", "{", "[1,2]", R"({"profile": 3})", R"({"profile": {"info_cache": []}})",
          "\xff\xfe{\"profile\"}"}) {
        SCOPED_TRACE(std::string(text));
        WriteFile(vivaldi / "Local State", text);
        EXPECT_THAT(FindChromiumProfiles(home_), ElementsAre(vivaldi / "Default"));
    }
    // A pipe under the name is never opened (opening it would wait for a writer).
    fs::remove(vivaldi / "Local State");
    ASSERT_EQ(mkfifo((vivaldi / "Local State").c_str(), 0600), 0);
    EXPECT_THAT(FindChromiumProfiles(home_), ElementsAre(vivaldi / "Default"));
}

} // namespace
} // namespace kelmora::history
