/*
 * Runs a LoadSaveController against an in-memory PreferenceStore and checks what saving, loading
 * and deleting do to keys, listeners, pictures and date labels. Fixture installs the store and a
 * fixed clock, then creates the controller with a provider that logs calls before they reach the
 * store, so tests can compare call order with stored keys. Recorder plays the listener side and
 * keeps its own log. The DateTime tests need no controller, and the last test uses a real SQLite
 * file, locked by a second connection, to make a flush fail.
 */
#include "common/loadsave/LoadSaveController.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/loadsave/DateTime.h"
#include "common/loadsave/LoadSave_DateTimeReader.h"
#include "platform/core/Log.h"
#include "platform/store/PreferenceStore.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

// Records the order of the calls that matter to a save.
class RecordingProvider : public LoadSave_PlayerPrefs {
public:
    // Not owned, and needed before the provider reaches Create, because Load uses it without a
    // null check.
    std::vector<std::string>* calls = nullptr;
    // Logs only. Save and SetString also pass the call on to the base class, but this one does
    // not.
    void Load() override { calls->push_back("load"); }
    // Logged before the base runs, so "flush" appears even when the base reports failure, and the
    // caller still gets the base's result.
    bool Save() override {
        calls->push_back("flush");
        return LoadSave_PlayerPrefs::Save();
    }
    // Only the key is logged, which keeps expectations such as "set 7.savedate" independent of the
    // clock.
    void SetString(const std::string& key, const std::string& value) override {
        calls->push_back("set " + key);
        LoadSave_PlayerPrefs::SetString(key, value);
    }
};

// A Component rather than a plain object, so a test can destroy its GameObject and see how a bound
// listener behaves afterwards.
class Recorder : public Component {
public:
    std::vector<std::string> calls;
    void Saved(std::int32_t slot) { calls.push_back("save " + std::to_string(slot)); }
    void Loaded(std::int32_t slot) { calls.push_back("load " + std::to_string(slot)); }
};

// Member order matters: installed refers to store, so it must be built after it and destroyed
// before it.
struct Fixture : ::testing::Test {
    World world;
    PreferenceStore store;  // in memory
    ScopedPreferenceStore installed{store};
    // SetClock hands back the clock it replaces, which is kept for TearDown. The fixed time makes
    // every expected date string a constant.
    DateTime::Clock previousClock = DateTime::SetClock([] { return DateTime{2024, 3, 7, 9, 5, 30}; });
    std::vector<std::string> calls;
    LoadSaveController* controller = nullptr;
    Recorder* recorder = nullptr;

    void SetUp() override {
        auto provider = std::make_unique<RecordingProvider>();
        // Must come before the move below: Create calls Load, which writes through this pointer.
        provider->calls = &calls;
        controller = &LoadSaveController::Create(std::move(provider));
        recorder = &world.CreateObject("recorder").AddComponent<Recorder>();
    }
    // The clock is static state. Without this, the fixed clock, or the one SaveDateForASlot swaps
    // in, would stay in place for later tests.
    void TearDown() override { DateTime::SetClock(previousClock); }

    // Each call builds a new listener. Removal with a second Load(&other) works because listeners
    // bound to the same method and object compare equal.
    LoadSaveListener Save(Recorder* r) { return LoadSaveListener::Bind<&Recorder::Saved>(r); }
    LoadSaveListener Load(Recorder* r) { return LoadSaveListener::Bind<&Recorder::Loaded>(r); }
};

using LoadSaveControllerTest = Fixture;

TEST_F(LoadSaveControllerTest, CreateMakesTheInstanceOnItsOwnObject) {
    EXPECT_EQ(LoadSaveController::Instance(), controller);
    EXPECT_EQ(controller->gameObject().name, "[LoadSaveController]");
    EXPECT_FALSE(controller->gameObject().survivesSceneLoad());
    // Creation reads once and neither writes nor flushes.
    EXPECT_EQ(calls, std::vector<std::string>{"load"});
    EXPECT_EQ(LoadSaveController::SEP_UNIT, '\x1F');
    EXPECT_EQ(LoadSaveController::SEP_RECORD, '\x1E');
}

TEST_F(LoadSaveControllerTest, SaveWritesTheDateThenListenersThenFlushes) {
    controller->RegisterLoadSaveListener(Save(recorder), Load(recorder));
    // Drops the "load" entry left by SetUp, so the list compared below holds only what the two
    // saves did.
    calls.clear();
    EXPECT_FALSE(controller->SlotHasData(7));
    controller->SaveToSlot(7);
    // A negative slot is an ordinary one: its number, sign included, becomes the key's prefix, as
    // in "-2.savedate".
    controller->SaveToSlot(-2);
    EXPECT_TRUE(controller->SlotHasData(7));
    EXPECT_TRUE(controller->SlotHasData(-2));
    EXPECT_TRUE(store.HasKey("-2.savedate"));
    EXPECT_EQ(store.GetString("7.savedate"), "03/07/2024 09:05:30");
    EXPECT_EQ(calls, (std::vector<std::string>{"set 7.savedate", "flush", "set -2.savedate", "flush"}));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"save 7", "save -2"}));
    EXPECT_FALSE(store.HasPendingChanges());
}

// A save keeps the thumbnail source's picture beside the slot, any bytes
// (every byte value, a zero among them), in lengths that fill base64's
// groups and not; a source that gives none removes an older picture; a
// stored picture that is not base64 reads as none.
TEST_F(LoadSaveControllerTest, ASaveKeepsThePictureOfTheFrameBesideTheSlot) {
    std::string all;
    // b is an int because an 8-bit counter could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // The lengths are 256, 257, 258 and 5, which leave 1, 2, 0 and 2 bytes over after groups of
    // three. The last string needs its explicit length, or it would stop before the zero byte.
    for (const std::string& picture : {all, all + "x", all + "xy", std::string("\x89PNG\0", 5)}) {
        // The lambda refers to the loop's own picture, so the source is replaced in each round and
        // again after the loop, before the next save.
        controller->thumbnailSource = [&picture] { return picture; };
        controller->SaveToSlot(4);
        EXPECT_EQ(controller->ThumbnailForSlot(4), picture);
    }
    EXPECT_EQ(controller->ThumbnailForSlot(5), "");
    controller->thumbnailSource = [] { return std::string(); };
    controller->SaveToSlot(4);
    // ThumbnailForSlot returns "" for a missing key and for unreadable text alike, so only HasKey
    // proves that the old picture was removed.
    EXPECT_FALSE(store.HasKey(LoadSaveController::SlotThumbnailKey(4)));
    EXPECT_EQ(controller->ThumbnailForSlot(4), "");
    // In turn: a length that is no multiple of four, padding before data, a single data character
    // (6 bits, less than a byte), and a line break inside the text.
    for (const char* damaged : {"abc", "ab=c", "a===", "ab\ncd=="}) {
        store.SetString("4.thumbnail", damaged);
        EXPECT_EQ(controller->ThumbnailForSlot(4), "") << damaged;
    }
    // Without a source a save leaves what the slot's key holds alone.
    controller->thumbnailSource = nullptr;
    // "QUJD" is base64 for "ABC", so reading "ABC" after the save shows that the key was not
    // touched.
    store.SetString("4.thumbnail", "QUJD");
    controller->SaveToSlot(4);
    EXPECT_EQ(controller->ThumbnailForSlot(4), "ABC");
}

TEST_F(LoadSaveControllerTest, ASlotWithoutListenersStillHasData) {
    controller->SaveToSlot(7);
    EXPECT_TRUE(controller->SlotHasData(7));
    EXPECT_FALSE(controller->SlotHasData(3));
}

TEST_F(LoadSaveControllerTest, LoadCallsListenersOnlyForASavedSlot) {
    controller->RegisterLoadSaveListener(Save(recorder), Load(recorder));
    LogCapture log;
    controller->LoadFromSlot(5);
    EXPECT_TRUE(recorder->calls.empty());
    // An unsaved slot is reported at the Plain level, not as a warning or an error.
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Plain, "There is no data saved to slot: 5"}}));
    controller->SaveToSlot(5);
    controller->LoadFromSlot(5);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"save 5", "load 5"}));
}

TEST_F(LoadSaveControllerTest, ListenerListsKeepOrderDuplicatesAndRemoveTheLatest) {
    auto& other = world.CreateObject("other").AddComponent<Recorder>();
    std::vector<std::string> order;
    auto first = LoadSaveListener::FromClosure([&](std::int32_t) { order.push_back("first"); });
    auto second = LoadSaveListener::FromClosure([&](std::int32_t) { order.push_back("second"); });
    controller->RegisterLoadSaveListener(first, {});
    controller->RegisterLoadSaveListener(second, Load(recorder));
    controller->RegisterLoadSaveListener(first, {});
    controller->RegisterLoadSaveListener({}, Load(&other));
    // Empty listeners are not added: four registrations leave three save entries (first, second,
    // first) and two load entries (recorder, other).
    EXPECT_EQ(controller->OnSave().size(), 3u);
    EXPECT_EQ(controller->OnLoad().size(), 2u);
    controller->SaveToSlot(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first"}));

    // The most recent "first" goes; "second" stays; absent entries are ignored.
    controller->RemoveLoadSaveListener(first, Load(&other));
    controller->RemoveLoadSaveListener(LoadSaveListener::FromClosure([](std::int32_t) {}), {});
    order.clear();
    controller->SaveToSlot(1);
    // From first, second, first the last entry went. Removing the earliest match would have left
    // second, first.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    controller->LoadFromSlot(1);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"load 1"});
    EXPECT_TRUE(other.calls.empty());

    // A listener whose object is gone is skipped, never called.
    world.DestroyImmediate(recorder->gameObject());
    // Slot 1 has data, so the load does reach the listener list. recorder now points to a
    // destroyed component and must not be read after this.
    controller->LoadFromSlot(1);
}

TEST_F(LoadSaveControllerTest, DeleteAllRemovesSlotsAndSettings) {
    // Written straight to the store and tied to no slot, to show that DeleteAll clears everything
    // and not just save slots.
    store.SetFloat("MainVolume", 0.5f);
    controller->SaveToSlot(1);
    controller->SaveToSlot(2);
    calls.clear();
    controller->DeleteAll();
    EXPECT_FALSE(controller->SlotHasData(1));
    EXPECT_FALSE(controller->SlotHasData(2));
    EXPECT_FALSE(store.HasKey("MainVolume"));
    EXPECT_TRUE(calls.empty());  // no flush requested
}

TEST_F(LoadSaveControllerTest, SaveDateForASlot) {
    EXPECT_EQ(controller->GetSaveDateForSlot(4, "MMM d, HH:mm", "-empty-"), "-empty-");
    controller->SaveToSlot(4);
    EXPECT_EQ(controller->GetSaveDateForSlot(4, "MMM d, HH:mm", "-empty-"), "Mar 7, 09:05");
    EXPECT_EQ(controller->GetSaveDateForSlot(4, "dddd d MMMM yyyy h:mm:ss tt", ""), "Thursday 7 March 2024 9:05:30 AM");
    // A stored date that does not read shows the current time.
    store.SetString("4.savedate", "yesterday");
    // Differs from the time of the save, so "Dec 31, 23:59" can only come from the clock and not
    // from the stored value.
    DateTime::SetClock([] { return DateTime{2025, 12, 31, 23, 59, 0}; });
    EXPECT_EQ(controller->GetSaveDateForSlot(4, "MMM d, HH:mm", "-empty-"), "Dec 31, 23:59");
    // An empty stored date counts as no save and gives the caller's fallback, unlike unreadable
    // text, which gives the current time.
    store.SetString("4.savedate", "");
    EXPECT_EQ(controller->GetSaveDateForSlot(4, "MMM d", "none"), "none");
}

TEST_F(LoadSaveControllerTest, ForwardsTypedOperations) {
    controller->SetVector3("v", {1, 2, 3});
    controller->SetBool("b", true);
    controller->SetInt("i", 4);
    EXPECT_EQ(controller->GetVector3("v"), (Vector3{1, 2, 3}));
    EXPECT_TRUE(controller->GetBool("b"));
    EXPECT_EQ(controller->GetInt("i"), 4);
    EXPECT_EQ(controller->GetString("missing", "d"), "d");
}

TEST_F(LoadSaveControllerTest, DateLabelsFollowTheirSlot) {
    GameObject& labelObject = world.CreateObject("label");
    auto& text = labelObject.AddComponent<Text>();
    auto& reader = labelObject.AddComponent<LoadSave_DateTimeReader>();
    // Reset finds the Text on the reader's own object, so no target has to be assigned here.
    reader.Reset();
    EXPECT_EQ(reader.target, Handle<Text>(&text));
    reader.slot = 2;
    reader.UpdateText();
    EXPECT_EQ(text.text, "-empty-");

    GameObject& hiddenObject = world.CreateObject("hidden");
    auto& hiddenText = hiddenObject.AddComponent<Text>();
    hiddenText.text = "before";
    // Deactivated before the reader is added, so the reader is not enabled, and cannot replace
    // "before", until SetActive(true) below.
    hiddenObject.SetActive(false);
    auto& hidden = hiddenObject.AddComponent<LoadSave_DateTimeReader>();
    hidden.target = &hiddenText;
    hidden.slot = 2;

    controller->SaveToSlot(2);
    // No UpdateText call comes between, so the save itself refreshed the active label.
    EXPECT_EQ(text.text, "Mar 7, 09:05");
    EXPECT_EQ(hiddenText.text, "before");  // inactive: not refreshed by the save
    hiddenObject.SetActive(true);
    EXPECT_EQ(hiddenText.text, "Mar 7, 09:05");  // refreshes itself when enabled
}

// Uses TEST instead of the fixture so that no controller is created, which is what the null
// Instance below confirms.
TEST(LoadSave_DateTimeReader, WithoutControllerShowsTheEmptyText) {
    World world;
    GameObject& object = world.CreateObject("label");
    auto& text = object.AddComponent<Text>();
    auto& reader = object.AddComponent<LoadSave_DateTimeReader>();
    reader.emptyText = "nothing";
    reader.UpdateText();  // no target: nothing happens
    EXPECT_EQ(text.text, "");
    reader.target = &text;
    reader.UpdateText();
    EXPECT_EQ(LoadSaveController::Instance(), nullptr);
    EXPECT_EQ(text.text, "nothing");
}

TEST(DateTime, FormatsCustomPatterns) {
    // Single-digit fields make padded and unpadded specifiers give different text.
    const DateTime morning{2024, 3, 7, 9, 5, 3};
    // Hour 0 checks that the 12-hour form shows midnight as 12 AM and not 00.
    const DateTime evening{1999, 12, 31, 0, 0, 0};
    struct Case {
        DateTime when;
        const char* pattern;
        const char* expected;
    };
    // Quoted text and characters after a backslash are copied literally, so "'d' \\M %d" gives "d
    // M 7", where %d is the lone day specifier. Brackets pass through unchanged. "fff" gives 000
    // because these times carry no fraction of a second.
    const std::vector<Case> cases = {
        {morning, "d dd ddd dddd", "7 07 Thu Thursday"},
        {morning, "M MM MMM MMMM", "3 03 Mar March"},
        {morning, "y yy yyyy", "24 24 2024"},
        {morning, "h hh H HH m mm s ss t tt", "9 09 9 09 5 05 3 03 A AM"},
        {evening, "hh:mm tt, dddd", "12:00 AM, Friday"},
        {DateTime{2024, 3, 7, 15, 0, 0}, "h tt HH", "3 PM 15"},
        {morning, "'Saved' d/M \"at\" H\\h", "Saved 7/3 at 9h"},
        {morning, "'d' \\M %d", "d M 7"},
        {morning, "ss.fff", "03.000"},
        {morning, "[MMM]", "[Mar]"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.when, c.pattern), c.expected) << c.pattern;
}

TEST(DateTime, GeneralFormRoundTripsAndRejectsOtherText) {
    const DateTime when{2024, 2, 29, 23, 59, 58};
    EXPECT_EQ(FormatGeneral(when), "02/29/2024 23:59:58");
    EXPECT_EQ(ParseGeneral(" 02/29/2024 23:59:58 "), when);
    // Impossible dates (30 February, 29 February in a non-leap year, month 13), hour 24, unpadded
    // fields, a missing time and wrong separators are all refused. Only spaces around the text
    // were accepted above.
    for (const char* bad : {"", "02/30/2024 10:00:00", "02/29/2023 10:00:00", "13/01/2024 10:00:00",
                            "01/01/2024 24:00:00", "1/1/2024 10:00:00", "01/01/2024", "01-01-2024 10:00:00"})
        EXPECT_FALSE(ParseGeneral(bad)) << bad;
}

// The flush fails while another program holds the file's write lock: the
// caller hears of it, and the next save after the lock is gone lands both.
TEST(LoadSaveControllerFile, SaveToSlotTellsTheCallerWhenTheFlushFailed) {
    // Declared first so that it is destroyed last, after the store that has a file open inside it.
    testing::TempDir dir;
    World world;
    std::string error;
    auto store = PreferenceStore::Open(dir / "prefs.sqlite", error);
    ASSERT_TRUE(store) << error;
    ScopedPreferenceStore installed{*store};
    LoadSaveController& controller = LoadSaveController::Create(std::make_unique<LoadSave_PlayerPrefs>());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would take no lock until a later
    // statement needed one.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    EXPECT_FALSE(controller.SaveToSlot(1));
    EXPECT_TRUE(controller.SlotHasData(1));  // in this run's memory, not on disk
    EXPECT_TRUE(store->SavedKeys().empty());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(controller.SaveToSlot(2));
    // The first save's date was still pending in memory, so the second flush wrote both keys.
    EXPECT_EQ(store->SavedKeys(), (std::vector<std::string>{"1.savedate", "2.savedate"}));
    // Only the failed flush logs a line; the later successful save adds none.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].message.find("could not be saved: database is locked"), std::string::npos);
}

}  // namespace
}  // namespace taleon
