// The reading of game.json's values met on demand through a reader written
// for parsed documents: the way a story still reads a field type that has
// only such a reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/detail/Reader.h"

namespace taleon {
namespace {

using detail::Element;
using detail::PathFrame;
using detail::Reader;
using detail::Value;

// GIVEN the members of an object read on demand, WHEN each is read through
// a document by the Element reader of a vector, THEN a written vector is
// read as that reader reads it, a value of another kind is reported at its
// path as that reader reports it, and text that is not JSON is found.
TEST(OnDemandReader, AValueIsReadThroughADocumentByAReaderOfParsedDocuments) {
    const simdjson::padded_string json(std::string(
        R"({ "list": [1, 2.5, 3], "fields": { "y": 4 }, "text": "far", "broken": [1 2] })"));
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc;
    ASSERT_EQ(parser.iterate(json).get(doc), simdjson::SUCCESS);
    simdjson::ondemand::object top;
    ASSERT_EQ(doc.get_object().get(top), simdjson::SUCCESS);

    std::vector<LoadProblem> problems;
    Reader r;
    r.file = "game.json";
    r.problems = &problems;
    std::vector<std::pair<std::string, Vector3>> read;
    std::vector<std::string> malformedAt;
    r.ForEachMember(top, nullptr, [&](std::string_view key, Value& v, const PathFrame* f) {
        Vector3 out{9, 9, 9};
        if (r.ThroughDocument(v, [&](Element x) { return r.Read(x, f, out); })) read.emplace_back(key, out);
        if (r.malformed) malformedAt.emplace_back(key);
        return true;
    });

    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].first, "list");
    EXPECT_EQ(read[0].second.x, 1);
    EXPECT_EQ(read[0].second.y, 2.5f);
    EXPECT_EQ(read[0].second.z, 3);
    EXPECT_EQ(read[1].first, "fields");
    EXPECT_EQ(read[1].second.x, 9);  // what the object leaves out stays
    EXPECT_EQ(read[1].second.y, 4);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].ToString(),
              "game.json: text: expected a vector ([x, y] or {\"x\": .., \"y\": ..}) but found a string");
    EXPECT_EQ(malformedAt, std::vector<std::string>{"broken"});
}

}  // namespace
}  // namespace taleon
