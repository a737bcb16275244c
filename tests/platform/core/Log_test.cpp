// The log's captures: collecting ones and ones that pass lines to a sink, and
// that each puts back the sink it replaced.
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace taleon {
namespace {

TEST(LogCapture, ASinkCaptureTakesTheLinesWhileItLivesAndPutsBackTheOneBefore) {
    LogCapture outer;
    std::vector<std::string> passed;
    {
        const LogCapture inner([&passed](LogLevel level, std::string_view message) {
            passed.push_back(std::string(Log::Prefix(level)) + std::string(message));
        });
        Log::Error("inside");
        Log::Info("also inside");
    }
    Log::Warning("after");
    EXPECT_EQ(passed, (std::vector<std::string>{"error: inside", "log: also inside"}));
    EXPECT_EQ(outer.Lines(), (std::vector<LogLine>{{LogLevel::Warning, "after"}}));
}

}  // namespace
}  // namespace taleon
