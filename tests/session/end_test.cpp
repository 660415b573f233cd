// How the whole of kelmora-grid ends, run as a program of its own: "End" and closing the main
// window end it with status 0, at once, whatever its panes were given.
#include "tests/session/run_session.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;
using testing_support::RunSession;

namespace {

// Longer than any ordinary end of the program on a slow machine, far shorter than a hang.
constexpr auto Limit = 60s;

class EndTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = Dir.Path() + "/pages";
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ + "/a.htm") << "<body style=\"background:#f00\">a</body>";
        ASSERT_EQ(mkfifo((folder_ + "/x.htm").c_str(), 0600), 0);
        std::filesystem::create_symlink("/dev/zero", folder_ + "/zero.htm");
        std::ofstream(folder_ + "/b.htm") << "<body><img src=\"x.htm\"><iframe src=\"x.htm\">"
                                             "</iframe><iframe src=\"zero.htm\"></iframe></body>";
    }
    testing_support::TTempFolder Dir;
    std::string folder_;
};

} // namespace

TEST_F(EndTest, PipesAndDevicesAmongThePagesDoNotHoldUpTheEnd) {
    for (const char* last : {"--end", "--close"}) {
        SCOPED_TRACE(last);
        const auto end =
            RunSession({"--folder", folder_, "--pane", "8", folder_ + "/x.htm", "--pane", "9",
                        "file://" + folder_ + "/x.htm", "--wait", "1500", last},
                       Limit);
        EXPECT_TRUE(end.Ended) << "still running after " << end.Seconds << " s";
        EXPECT_EQ(end.ExitStatus, 0) << "signal " << end.Signal << "\n" << end.Errors;
    }
}

// Whatever the clean-up after the message loop meets, a hang or a crash, the program ends
// with the status it was asked to end with, within the clean-up's limit.
TEST_F(EndTest, AHangOrACrashWhileEndingStillEndsWithStatusZero) {
    const std::pair<const char*, const char*> cases[] = {{"--hang-at-end", "--end"},
                                                         {"--crash-at-end", "--close"}};
    for (const auto& [trouble, last] : cases) {
        SCOPED_TRACE(std::string(trouble) + " " + last);
        const auto end = RunSession({"--folder", folder_, trouble, "--wait", "500", last}, Limit);
        EXPECT_TRUE(end.Ended) << "still running after " << end.Seconds << " s";
        EXPECT_EQ(end.ExitStatus, 0) << "signal " << end.Signal << "\n" << end.Errors;
        EXPECT_NE(end.Errors.find("kelmora: the browser engine"), std::string::npos);
    }
}
