// Lines and columns of the places problems name by their JSON path.
#include "content/JsonPlaces.h"

#include <gtest/gtest.h>

namespace taleon {
namespace {

TEST(JsonPlaces, EachPathIsFoundAtTheStartOfItsValueOrItsKey) {
    const std::string text = "{ \"story\": { \"scenes\": [\n"
                             "  { \"name\": \"A\", \"actions\": [\n"
                             "    { \"type\": \"TA_Goto\", \"labelName\": \"x\\\"y\" },\n"
                             "\t{ \"type\": \"TA_Buttons\", \"buttons\": [ { \"text\": \"Go\" } ] } ] } ] },\n"
                             "  \"objects\": [] }\n";
    const std::vector<std::pair<std::string, std::optional<JsonTextPlace>>> cases = {
        {"story.scenes[0].actions[0]", JsonTextPlace{3, 5}},
        {"story.scenes[0].actions[0] (TA_Goto).labelName", JsonTextPlace{3, 26}},  // the key, notes passed over
        {"story.scenes[0].actions[1] (TA_Buttons).buttons[0].text", JsonTextPlace{4, 41}},
        {"story.scenes[0]", JsonTextPlace{2, 3}},
        {"objects", JsonTextPlace{5, 3}},
        {"story.scenes[1]", std::nullopt},  // not in the text
        {"objects: GUI/Menu", std::nullopt},  // another form of place
    };
    std::vector<std::string> paths;
    for (const auto& c : cases) paths.push_back(c.first);
    const auto found = LocateJsonPaths(text, paths);
    ASSERT_EQ(found.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(found[i].has_value(), cases[i].second.has_value()) << cases[i].first;
        if (!found[i]) continue;
        EXPECT_EQ(found[i]->line, cases[i].second->line) << cases[i].first;
        EXPECT_EQ(found[i]->column, cases[i].second->column) << cases[i].first;
    }
    // A text that is not JSON where it is walked places nothing.
    EXPECT_FALSE(LocateJsonPaths("{ \"story\": [ 1, ", {"story[0]"})[0].has_value());
}

}  // namespace
}  // namespace taleon
