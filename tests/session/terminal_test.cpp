// What kelmora-grid writes on the terminal while it starts and shows a page: nothing of the
// engine's own start-up report, unless the user's logging rules ask for it.
#include "tests/session/run_session.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace std::chrono_literals;
using testing_support::RunSession;

TEST(TerminalTest, TheEngineStartsQuietlyUnlessTheUsersRulesAskForItsReport) {
    testing_support::TTempFolder dir;
    const std::string folder = dir.Path() + "/pages";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/a-ff0000.htm") << "<body style=\"background:#ff0000\">a</body>";

    struct Case {
        const char* rules;
        bool reported;
    } cases[] = {
        {"", false},
        {"qt.webenginecontext.info=true", true},
        {"*.info=true", true},
        {"qt.qpa.*=false", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        const auto end = RunSession({"--folder", folder, "--until-shown", "30000", "--end"}, 60s,
                                    {{"QT_LOGGING_RULES", c.rules}});
        ASSERT_TRUE(end.Ended);
        EXPECT_EQ(end.ExitStatus, 0) << end.Errors;
        // The page was rendered, so the engine did start.
        EXPECT_NE(end.Errors.find("kelmora-session: shown after"), std::string::npos) << end.Errors;
        for (const char* line : {"GL Type:", "Init Parameters:"})
            EXPECT_EQ(end.Errors.find(line) != std::string::npos, c.reported) << end.Errors;
    }
}
