// Labels, copies and value records of the story model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "engine/story/Actions.h"

namespace taleon {
namespace {

// Checks the story model's actions without playing a story: the class list against the header and
// the guide, the label texts, what a copy shares or duplicates, the defaults of the value records
// and how a scene copies its chain. Two of the checks go over ActionTypes with a templated lambda,
// so a class added to that list is covered with no new test code. The first reads the header and
// the guide as text from the source tree through SourceText. The last part pairs ChangeValue with
// the field lists: it alters one field of a fresh object and compares what the fingerprint is fed.
std::string SourceText(const char* path) {
    std::ifstream in(std::filesystem::path(TALEON_SOURCE_DIR) / path, std::ios::binary);
    std::ostringstream text;
    // A file that could not be opened adds no characters here, so the caller gets an empty string
    // and has to check for it.
    text << in.rdbuf();
    return text.str();
}

// The readers, the schema and the fingerprint know the action classes from
// ActionTypes alone: a class declared and not listed would load as an
// unknown type, and one listed must have its row in the format's guide.
TEST(ActionTypes, EveryDeclaredClassIsListedOnceAndDocumented) {
    // Filled in the order of ActionTypes, because the comparison below is between sequences, not
    // sets: a class listed twice or in another place fails too.
    std::vector<std::string> listed;
    ActionTypes::ForEach([&]<class T>() { listed.emplace_back(T::kTypeName); });
    const std::string header = SourceText("engine/story/Actions.h");
    // Between the line break and the macro's name there may be white space and nothing else, so a
    // #define of the macro or a mention of it in a // comment is not taken for a declaration.
    const std::regex declaration(R"(\n\s*TALEON_ACTION_CLASS\((\w+)\))");
    std::vector<std::string> declared;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration); it != std::sregex_iterator(); ++it)
        declared.push_back((*it)[1]);
    // An unread header, or a macro renamed there, would leave no matches; the test stops here with
    // that cause and not with a long difference of lists.
    ASSERT_FALSE(declared.empty());
    EXPECT_EQ(listed, declared) << "list each class of engine/story/Actions.h once in ActionTypes, in the same order";
    const std::string guide = SourceText("docs/game-projects.md");
    // The backticks and bars are part of the text looked for, so a class named in the guide's
    // prose does not pass for a table row.
    for (const std::string& type : listed)
        EXPECT_NE(guide.find("| `" + type + "` |"), std::string::npos) << type << " has no row in docs/game-projects.md";
}

TEST(ActionLabels, EachClassBuildsItsLabel) {
    World world;
    // The cases below hold the address of this object and capture these locals by reference, so
    // they are declared before the table and outlive it.
    GameObject& door = world.CreateObject("Door");
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "beach";
    auto clip = std::make_shared<AudioClip>();
    clip->name = "waves";

    // The factory hides the concrete class behind the base pointer, which lets actions of
    // different classes stand in one vector; the action itself is made when the loop calls it.
    struct Case {
        std::function<std::unique_ptr<TaleonAction>()> make;
        std::string label;
    };
    // Turns a lambda that fills in an action into a factory for that action. The class comes from
    // the lambda's parameter: for [](TA_Wait& a) the deduced std::function has the argument type
    // TA_Wait&, and T is TA_Wait. A fill lambda therefore takes exactly one parameter, a reference
    // to a concrete class.
    auto make = [](auto fill) {
        return [fill]() -> std::unique_ptr<TaleonAction> {
            using T = std::remove_reference_t<typename decltype(std::function{fill})::argument_type>;
            auto a = std::make_unique<T>();
            // Runs on a newly constructed action, so what a case leaves out has its default:
            // TA_Wait with nothing set reads "Wait for 1 second(s)".
            fill(*a);
            return a;
        };
    };
    // One text over the label's limit of 35 characters and one exactly at it: the 40 digits lose
    // their last five, the 35 stay whole.
    const std::string forty = "0123456789012345678901234567890123456789";
    const std::string thirtyFive = forty.substr(0, 35);
    // Besides the plain labels, the table fixes the odd inputs. An enum value outside its range
    // gives an empty label, and a missing target reads "-invalid-" in TA_SetImage and TA_UIText
    // but leaves an empty name in TA_GameObject. In the text of 34 letters and two "é", 36
    // characters in 38 bytes, the cut leaves 35 characters in 36 bytes.
    const std::vector<Case> cases = {
        {make([](TA_Animation& a) { a.opt = TaleonTargetObject::Character; }), "Character Animation"},
        {make([](TA_Branch&) {}), "Branch"},
        {make([](TA_Buttons&) {}), "Show Buttons"},
        {make([&](TA_ChangeBackground& a) { a.image = sprite; }), "Show: beach"},
        {make([](TA_ChangeBackground&) {}), "Show: "},
        {make([](TA_CharaEnter& a) { a.characterName = "Ann"; }), "Enter: Ann"},
        {make([](TA_CharaExit& a) { a.characterName = "Ann"; }), "Exit: Ann"},
        {make([](TA_CharaPose& a) { a.characterName = "Ann", a.poseName = "smile"; }), "Change: Ann pose to smile"},
        {make([](TA_Console& a) { a.message = "hi"; }), "Log: hi"},
        {make([](TA_Console& a) { a.message = "hi", a.varName = "gold", a.opt = ConsoleVarOpt::Switch; }),
         "Log: hi [gold]"},
        {make([&](TA_Dialogue& a) { a.text = forty; }), ":: " + thirtyFive},
        {make([&](TA_Dialogue& a) { a.text = thirtyFive; }), ":: " + thirtyFive},
        // Characters, not bytes: "é" is two bytes and is never cut in half.
        {make([](TA_Dialogue& a) { a.text = std::string(34, 'a') + "éé"; }), ":: " + std::string(34, 'a') + "é"},
        {make([&](TA_GameObject& a) { a.target = &door, a.opt = TaleonEnableOption::Disable; }), "Disable: Door"},
        {make([](TA_GameObject&) {}), "Enable: "},
        {make([](TA_Goto& a) { a.labelName = "End"; }), "Goto: [ End ]"},
        {make([](TA_Goto& a) { a.gotoOpt = TaleonGotoOption::Scene, a.sceneName = "Two"; }), "Goto: Two"},
        {make([](TA_Goto& a) { a.gotoOpt = TaleonGotoOption::Scene, a.sceneName = "Two", a.labelName = "L",
                               a.gotoSceneLabel = true; }),
         "Goto: Two [ L ]"},
        {make([](TA_Goto& a) { a.gotoOpt = TaleonGotoOption::SceneTop; }), "Goto: Scene Top"},
        {make([](TA_Goto& a) { a.gotoOpt = TaleonGotoOption::SceneEnd; }), "Goto: Scene End"},
        {make([](TA_Goto& a) { a.gotoOpt = static_cast<TaleonGotoOption>(9); }), ""},
        {make([](TA_Hotspots&) {}), "Enable: -none-"},
        {make([](TA_Label& a) { a.labelName = "Start"; }), "[ Start ]"},
        {make([](TA_MoveObj&) {}), "Move Object"},
        {make([&](TA_PlaySound& a) { a.clip = clip; }), "Play sound: waves"},
        {make([&](TA_PlaySound& a) { a.clip = clip, a.soundName = "sea"; }), "Play sound: waves as sea"},
        {make([](TA_Script& a) { a.functionName = "Open"; }), "Call: Open( )"},
        {make([&](TA_SetImage& a) { a.target = &door, a.sp = sprite; }), "Door = beach"},
        {make([](TA_SetImage&) {}), "-invalid- = "},
        {make([&](TA_StartMusic& a) { a.clip = clip; }), "Start music: waves"},
        {make([](TA_StopMusic&) {}), "Stop music"},
        {make([](TA_StopSound& a) { a.soundName = "sea"; }), "Stop sound: sea"},
        {make([](TA_Switch& a) { a.varName = "door", a.opt = TaleonSwitchOperation::Toggle; }), "Toggle door On/ Off"},
        {make([](TA_Switch& a) { a.varName = "door", a.opt = TaleonSwitchOperation::Off; }), "door = Off"},
        {make([](TA_UIPanel& a) { a.panelName = "Menu", a.viewOpt = TaleonViewOption::Hide; }), "Hide panel: Menu"},
        {make([&](TA_UIText& a) { a.target = &door, a.text = forty; }), "Door = " + thirtyFive},
        {make([&](TA_UIText& a) { a.text = "x"; }), "-invalid- = x"},
        {make([](TA_Variable& a) { a.varName = "gold", a.value = "5"; }), "gold = \"5\""},
        {make([](TA_Variable& a) { a.varName = "g", a.value = "5", a.opt = TaleonVarOperation::Append; }), "g = g + \"5\""},
        {make([](TA_Variable& a) { a.varName = "g", a.value = "5", a.opt = TaleonVarOperation::Add; }), "g = g + \"5\""},
        {make([](TA_Variable& a) { a.varName = "g", a.value = "5", a.opt = TaleonVarOperation::Subtract; }),
         "g = g - \"5\""},
        {make([](TA_Variable& a) { a.varName = "g", a.value = "5", a.opt = TaleonVarOperation::Multiply; }),
         "g = g * \"5\""},
        {make([](TA_Variable& a) { a.varName = "g", a.value = "5", a.opt = TaleonVarOperation::Divide; }),
         "g = g / \"5\""},
        {make([](TA_Variable& a) { a.varName = "g", a.value = "1", a.value2 = "6", a.opt = TaleonVarOperation::Random; }),
         "g = Random(1 <-> 6)"},
        {make([](TA_Variable& a) { a.opt = static_cast<TaleonVarOperation>(40); }), ""},
        {make([](TA_Wait& a) { a.waitTime = 2.5f; }), "Wait for 2.5 second(s)"},
        {make([](TA_Wait&) {}), "Wait for 1 second(s)"},
        {make([](TA_Wait& a) { a.opt = WaitOption::MouseClick; }), "Wait for Mouse Click"},
        {make([](TA_Wait& a) { a.opt = WaitOption::AnyButton; }), "Wait for Any Button"},
        {make([](TA_Wait& a) { a.opt = WaitOption::Forever; }), "Wait Forever"},
    };
    for (const auto& c : cases) {
        auto action = c.make();
        // An EXPECT lets the remaining cases run after a mismatch, and the type name tells which
        // class it was.
        EXPECT_EQ(action->ToString(), c.label) << action->TypeName();
    }
}

TEST(ActionCopies, EasingRecordsAreDuplicatedExceptByTheBackgroundChange) {
    TA_CharaPose pose;
    pose.fadeEasing->time = 2;
    auto poseCopy = pose.Copy();
    // Writes through the copy and then reads the original: 2 is still there because the copy has
    // an easing record of its own.
    static_cast<TA_CharaPose&>(*poseCopy).fadeEasing->time = 5;
    EXPECT_EQ(pose.fadeEasing->time, 2);

    TA_ChangeBackground bg;
    auto bgCopy = bg.Copy();
    static_cast<TA_ChangeBackground&>(*bgCopy).fadeEasing->time = 5;
    // The opposite of the pose above: the 5 written through the copy shows in the original, since
    // both actions point to one record. Making this copy a deep one changes behaviour that this
    // line holds fast.
    EXPECT_EQ(bg.fadeEasing->time, 5);

    TA_CharaEnter enter;
    // release() hands the object to this raw pointer, so the delete at the end is what frees it.
    // The checks between are EXPECTs, which do not leave the function early.
    auto enterCopy = static_cast<TA_CharaEnter*>(enter.Copy().release());
    // These compare the pointers, not the easing values, which are equal in a new copy.
    EXPECT_NE(enterCopy->moveEasing, enter.moveEasing);
    EXPECT_NE(enterCopy->fadeEasing, enter.fadeEasing);
    delete enterCopy;
}

TEST(ActionCopies, AuthoringCachesKeepTheirConstructorValues) {
    TA_Hotspots hs;
    // The two cached fields get values unlike their defaults, so that a copy taking them over
    // would show; overlayIdent is an ordinary field beside them and has to come across.
    hs._cachedName = "Beach";
    hs._cachedIdx = 3;
    hs.overlayIdent = 7;
    auto copy = hs.Copy();
    const auto& c = static_cast<const TA_Hotspots&>(*copy);
    EXPECT_EQ(c._cachedName, "-none-");
    EXPECT_EQ(c._cachedIdx, -1);
    EXPECT_EQ(c.overlayIdent, 7);

    TA_CharaEnter enter;
    enter._poseNames = std::vector<std::string>{"a"};
    enter._poseIdx = 2;
    // Building the location from two numbers also marks it as used, and the copy has to carry that
    // flag along with the value.
    enter.customLocation = Vector2Optional(1, 2);
    auto e = enter.Copy();
    const auto& ec = static_cast<const TA_CharaEnter&>(*e);
    EXPECT_FALSE(ec._poseNames.has_value());
    EXPECT_EQ(ec._poseIdx, -1);
    EXPECT_TRUE(ec.customLocation.isUsed);
    EXPECT_EQ(ec.customLocation.value.y, 2);
}

TEST(ActionCopies, OptionListsAreNewListsAndBaseDataIsCopiedSeparately) {
    TA_Buttons buttons;
    // The button holds a list of its own, so the change made further down reaches two levels deep:
    // a copy sharing either list would alter the original's "S".
    buttons.buttons.push_back({"Yes", 4, {TaleonActionOptDef{Action::Goto, "S", "L", "", {}, {}, {}}}});
    buttons.timeoutOpt = 0;
    buttons.timeoutTime = 3;
    buttons.name = "choice";
    buttons.id = 9;
    buttons.active = false;
    auto copy = buttons.Copy();
    auto& c = static_cast<TA_Buttons&>(*copy);
    ASSERT_EQ(c.buttons.size(), 1u);
    c.buttons[0].actions[0].s_opt1 = "changed";
    EXPECT_EQ(buttons.buttons[0].actions[0].s_opt1, "S");
    EXPECT_EQ(c.timeoutTime, 3);
    // Copy() leaves the base fields alone; CopyBaseDataTo copies name and flags.
    EXPECT_TRUE(c.active);
    // The source is named "choice" and inactive, yet the copy still has an empty name and is
    // active. Code that needs a full duplicate has to make both calls.
    EXPECT_EQ(c.name, "");
    TaleonScene scene;
    // The scene passed in becomes the copy's owner; it is not taken from the source.
    buttons.CopyBaseDataTo(c, &scene);
    EXPECT_EQ(c.name, "choice");
    EXPECT_FALSE(c.active);
    // The source has id 9, and the copy keeps 0 even after the base data is copied: ids do not
    // travel with a copy.
    EXPECT_EQ(c.id, 0);
    EXPECT_EQ(c.owner, &scene);

    // The same demand for a branch, whose conditions are a list inside a list: "x" set in the copy
    // must not reach the original's condition.
    TA_Branch branch;
    branch.branches.push_back({TaleonGotoOption::Scene, "S", "L", {TaleonConditionDef{}}});
    auto bc = branch.Copy();
    auto& b = static_cast<TA_Branch&>(*bc);
    b.branches[0].conditions[0].opt1 = "x";
    EXPECT_EQ(branch.branches[0].conditions[0].opt1, "");
    EXPECT_EQ(b.branches[0].sceneName, "S");
}

TEST(ValueRecords, DefaultsAndConversions) {
    zelEasing e;
    EXPECT_EQ(e.time, 1);
    EXPECT_EQ(e.ease, 7);
    // TA_SetImage replaces the general default of 1 with 0, so a change to the record's default
    // must not be assumed to reach it.
    EXPECT_EQ(TA_SetImage().fadeEasing->time, 0);
    Vector2Optional unused;
    unused.value = {3, 4};
    // The conversion does not look at isUsed: an unused location still gives its stored numbers,
    // here (3, 4, 0). Callers have to test the flag themselves.
    const Vector3 p = unused.ToVector3();
    EXPECT_FALSE(unused.isUsed);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    EXPECT_EQ(p.z, 0);
    EXPECT_TRUE(Vector2Optional(Vector2{1, 1}).isUsed);
    EXPECT_EQ(EnumName(TaleonSceneSide::BottomRight), "BottomRight");
    // Pins the number behind the name, so that reordering the enumerators shows up here.
    EXPECT_EQ(static_cast<int>(TaleonVarCondition::BiggerThanOrEqual), 5);
    // The result is dereferenced unchecked, which needs "Forever" to be a name the lookup knows.
    EXPECT_EQ(static_cast<int>(*EnumFromName<WaitOption>("Forever")), 3);
}

TEST(SceneCopy, CopiesTheChainAndLinksIt) {
    TaleonScene source;
    for (const char* label : {"A", "B", "C"}) {
        auto l = std::make_unique<TA_Label>();
        l->labelName = label;
        source.actions.push_back(std::move(l));
    }
    // Run once all three actions are in the list, since the links join neighbours and the first
    // action has to be known.
    source.LinkActions();
    TaleonScene target;
    source.CopyTo(target);
    // Stops the test unless all three actions arrived, because the lines below index them. The
    // target was not linked here: CopyTo has to do that itself.
    ASSERT_EQ(target.actions.size(), 3u);
    EXPECT_EQ(target.firstAction, target.actions[0].get());
    EXPECT_EQ(target.actions[0]->prev, nullptr);
    EXPECT_EQ(target.actions[0]->next, target.actions[1].get());
    EXPECT_EQ(target.actions[2]->prev, target.actions[1].get());
    EXPECT_EQ(target.actions[2]->next, nullptr);
    EXPECT_EQ(target.actions[1]->owner, &target);
    EXPECT_EQ(target.actions[1]->ToString(), "[ B ]");
    EXPECT_EQ(target.GetActionIdx(target.actions[2].get()), 2);
    // The lookup goes by the action's address. The source's third action has the same label as the
    // target's, but belongs to another scene and gives -1.
    EXPECT_EQ(target.GetActionIdx(source.actions[2].get()), -1);

    TaleonScene empty, into;
    // Gives the destination three actions beforehand, so that copying an empty scene proves that
    // the old ones are replaced and not added to.
    into.actions = std::move(target.actions);
    empty.CopyTo(into);
    EXPECT_EQ(into.firstAction, nullptr);
    EXPECT_TRUE(into.actions.empty());
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// What the story's fingerprint hashes of a value (detail::AddValueText).
struct FingerprintTexts {
    // One entry for each Add, so the boundaries count in the comparison: "ab", "c" differs from
    // "a", "bc".
    std::vector<std::string> texts;
    void Add(std::string_view text) { texts.emplace_back(text); }
};

// Changes `v` to another value of its type; false for a type changed here
// in no simple way (an object, an image, a clip).
template <class V>
bool ChangeValue(V& v) {
    // The order of the branches matters. bool is an arithmetic type too, and true + 1 cast back to
    // bool is still true, so it must be caught before the arithmetic branch and flipped.
    if constexpr (std::is_same_v<V, std::string>) v += "x";
    else if constexpr (std::is_same_v<V, bool>) v = !v;
    else if constexpr (std::is_enum_v<V>) v = static_cast<V>(static_cast<long long>(v) + 1);
    else if constexpr (std::is_arithmetic_v<V>) v = static_cast<V>(v + 1);
    else if constexpr (requires { v.emplace_back(); }) v.emplace_back();
    else if constexpr (requires { v.reset(); v.emplace(); }) {
        // An optional changes by gaining or losing its value. Smart pointers have reset() but no
        // emplace(), so they do not come here and end in the false below.
        if (v) v.reset();
        else v.emplace();
    } else return false;
    return true;
}

// Each field of T's list that playing reads, changed alone, changes what
// the fingerprint hashes; returns how many fields were changed.
template <class T>
int CheckEveryFieldIsHashed() {
    int changed = 0;
    std::apply(
        [&](const auto&... field) {
            (
                [&](const auto& f) {
                    // The return leaves the lambda called for this one field, not the function;
                    // the fold then goes on with the next field.
                    if (f.copy == FieldCopy::Kept || f.form == FieldForm::Ignored || f.authoring) return;
                    // Two new objects for the field at hand, so a difference in the texts can come
                    // from this field alone and not from one changed earlier.
                    T base, other;
                    if (!ChangeValue(other.*f.member)) return;
                    FingerprintTexts a, b;
                    detail::AddValueText(a, base);
                    detail::AddValueText(b, other);
                    EXPECT_NE(a.texts, b.texts) << typeid(T).name() << "::" << f.name << " is not in the fingerprint";
                    ++changed;
                }(field),
                ...);
        },
        T::Fields());
    return changed;
}

// The records inside actions (a button, its action list, a branch and its
// conditions) are hashed through their own field lists: a field added to
// one is in the fingerprint with nothing else written; so are the actions'
// own fields.
TEST(StoryFingerprintFields, EveryFieldThatPlayingReadsIsHashed) {
    // The count must be above zero, or a list whose fields were all skipped would pass without a
    // single comparison.
    EXPECT_GT(CheckEveryFieldIsHashed<TaleonActionOptDef>(), 0);
    EXPECT_GT(CheckEveryFieldIsHashed<TaleonButtonDef>(), 0);
    EXPECT_GT(CheckEveryFieldIsHashed<TaleonConditionDef>(), 0);
    EXPECT_GT(CheckEveryFieldIsHashed<TaleonBranchDef>(), 0);
    // The count is dropped here: an action class with no field to change is allowed.
    ActionTypes::ForEach([&]<class T>() { CheckEveryFieldIsHashed<T>(); });
}

}  // namespace
}  // namespace taleon
