// The story-script reader: each statement builds the same actions as the
// JSON story that says the same, field by field; bad input gets a problem at
// its line and column, never a crash; a script game checks, runs and plays
// as its JSON form does.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/GameProject.h"
#include "content/StoryPlaces.h"
#include "engine/story/Actions.h"
#include "engine/story/SavedGame.h"
#include "platform/core/Log.h"
#include "tests/support/RunTaleon.h"
#include "tests/support/TempDir.h"

namespace taleon {
namespace {

using testing::ReadFile;
using testing::TempDir;

// Root under which the tests find the fixture images and sounds, the hand-written scripts, the
// example games and their recorded outputs. The macro is defined outside this file and has to
// expand to something a path can be made from.
const std::filesystem::path kSource = TALEON_SOURCE_DIR;

// The objects, templates and assets the statements of the tests name.
constexpr const char* kObjects = R"("objects": [ { "name": "_CustomScripts_" },
    { "name": "_GameObjects_", "children": [ { "name": "Door" }, { "name": "Boat" } ] } ],
  "templates": [ { "name": "Eli", "children": [ { "name": "calm" }, { "name": "smile" } ] } ])";
// Put in front of a scene, these two lines move the scene's own lines down by two. The `{#2}`
// comes back as langId_characterName 2 and the colour as a `<color=#e8c070>` tag around the shown
// name. The narrator's empty name and images/b.png are what a bare quoted line of narration gets.
// The text ends in a line break so that a statement can follow it directly.
constexpr const char* kCharacters =
    "character eli \"Eli{#2}\" color #e8c070 portrait images/a.png template Eli\n"
    "character narrator \"\" portrait images/b.png\n";

// Gives a game folder the files the statements name, because an image file that is not there is
// itself a problem that stops the load. Call it once for each fresh folder: copy_file without
// options throws when the target already exists.
void WriteAssets(const TempDir& dir) {
    // copy_file does not make the folders of its target, so both folders have to be there before
    // the copies.
    std::filesystem::create_directories(dir / "images");
    std::filesystem::create_directories(dir / "audio");
    std::filesystem::copy_file(kSource / "tests/fixtures/images/tile_32x16.png", dir / "images/a.png");
    // The same picture under a second name: a.png and b.png differ in path only, so a test that
    // tells them apart does so by the path an action keeps.
    std::filesystem::copy_file(kSource / "tests/fixtures/images/tile_32x16.png", dir / "images/b.png");
    std::filesystem::copy_file(kSource / "tests/fixtures/audio/tone_260ms.wav", dir / "audio/v.wav");
}

// What one load leaves behind, kept together so that a test can look at the result after the game
// folder is gone. Members are destroyed in reverse order, so the story, declared after the world,
// goes before it.
struct Read {
    World world;
    std::vector<LoadProblem> problems;
    std::unique_ptr<TaleonDataAsset> story;
    StoryPlaces places;
    bool ok = false;
    // One line for each problem, in the order they were reported, for the message of a failed
    // assertion. It is empty when nothing was reported.
    std::string Problems() const {
        std::string out;
        for (const auto& p : problems) out += p.ToString() + "\n";
        return out;
    }
};

// Loads a game folder the way both story forms need it and hands back the result whether or not
// the load succeeded; a caller checks `ok` before it uses `story`. The result is made on the heap
// first because the options hold the addresses of its members, which must not move while the
// loader fills them.
std::unique_ptr<Read> Load(const TempDir& dir) {
    auto r = std::make_unique<Read>();
    // Its sink drops what it is given, so the problems that tests cause on purpose do not fill the
    // test output. It needs a name: a temporary would be destroyed at the end of this statement,
    // before the load begins.
    const LogCapture quiet([](LogLevel, std::string_view) {});
    LoadOptions options;
    options.createHost = false;
    // The story and the places are handed out through these pointers into `r`, while the world and
    // the problems go to the loader by reference.
    options.storyOut = &r->story;
    options.placesOut = &r->places;
    r->ok = GameProject::Load(dir.path(), r->world, r->problems, options);
    return r;
}

// The game with `script` as its one story file.
std::unique_ptr<Read> LoadScript(const std::string& script) {
    // The load in the return statement is finished before this folder object is destroyed, so the
    // caller gets a result that was read while the files were still there.
    TempDir dir;
    WriteAssets(dir);
    // No "story" member goes in here: a story in game.json beside one in scripts is a problem of
    // its own. kObjects already starts with its `"objects":` key, so only the outer braces are
    // added.
    dir.Write("game.json", std::string("{ ") + kObjects + " }");
    dir.Write("story/story.tale", script);
    return Load(dir);
}
// The game with `actions` (JSON) as its one scene.
std::unique_ptr<Read> LoadJson(const std::string& actions) {
    TempDir dir;
    WriteAssets(dir);
    // The empty second scene matches the `scene T` line that the tests put at the end of their
    // scripts. Describe writes a heading for each scene, so both forms must have the same scenes
    // in the same order, and a jump to scene T has somewhere to go.
    dir.Write("game.json", std::string("{ \"story\": { \"scenes\": [ { \"name\": \"S\", \"actions\": ") + actions +
                               " }, { \"name\": \"T\", \"actions\": [] } ] }, " + kObjects + " }");
    return Load(dir);
}

// Every field of an action as texts: the type, the fields playing reads,
// and the authoring ones (name, id, active).
struct Texts final : FieldTextSink {
    std::string out;
    // Each text is closed by a bar, so an empty one still leaves a mark: "varName", "" and "opt"
    // become `varName||opt|`. Without it a value that moved to the neighbouring field could give
    // the same string.
    void Add(std::string_view text) override { (out += text) += '|'; }
};
// Turns a story into text that two loads can be compared by: a heading for each scene, then one
// line for each action. A missing, added or reordered action therefore shows as a difference in
// lines, and gtest prints both texts when they differ.
std::string Describe(const TaleonDataAsset& story) {
    std::string out;
    for (const auto& scene : story.scenes) {
        out += "scene " + scene->name + "\n";
        for (const auto& a : scene->actions) {
            Texts t;
            a->AddFieldTexts(t);
            // name, id and active are added by hand after the sink's texts. A label made by the
            // reader, for example, ends as `labelName|if.2.1| name= id=0 active=1`.
            out += std::string(a->TypeName()) + " " + t.out + " name=" + a->name + " id=" + std::to_string(a->id) +
                   " active=" + std::to_string(a->active) + "\n";
        }
    }
    return out;
}

// A pair that must load to the same story. Where `statements` is put after "scene S" and two
// blanks, its first line has no indentation of its own and the later ones bring theirs; the tests
// of defaults and of asset names write the scene heading into it themselves.
struct Same {
    const char* statements;  // the lines of scene S
    const char* json;        // its actions in game.json
};

TEST(StoryScripts, EachStatementBuildsTheActionsOfTheJsonThatSaysTheSame) {
    const Same cases[] = {
        {"eli: Hi, <b>you</b>.{#5}",
         R"([{"type":"TA_Dialogue","characterName":"<color=#e8c070>Eli</color>","text":"Hi, <b>you</b>.",
             "portrait":"images/a.png","langId_characterName":2,"langId_text":5}])"},
        // A pinned id ends a line: the first action the statement makes
        // has it (the line of a speaker's line with a pose); escaped, it is text.
        {"eli: Hi.{#5} {id=7}\n  wait 1 {id=8}\n  eli: Hi \\{id=9}\n  eli smile: Hey {id=10}",
         R"([{"type":"TA_Dialogue","characterName":"<color=#e8c070>Eli</color>","text":"Hi.",
             "portrait":"images/a.png","langId_characterName":2,"langId_text":5,"id":7},
             {"type":"TA_Wait","waitTime":1,"id":8},
             {"type":"TA_Dialogue","characterName":"<color=#e8c070>Eli</color>","text":"Hi {id=9}",
              "portrait":"images/a.png","langId_characterName":2},
             {"type":"TA_CharaPose","characterName":"Eli","poseName":"smile"},
             {"type":"TA_Dialogue","characterName":"<color=#e8c070>Eli</color>","text":"Hey",
              "portrait":"images/a.png","langId_characterName":2,"id":10}])"},
        {"eli smile: Hey # a comment",
         R"([{"type":"TA_CharaPose","characterName":"Eli","poseName":"smile"},
             {"type":"TA_Dialogue","characterName":"<color=#e8c070>Eli</color>","text":"Hey",
              "portrait":"images/a.png","langId_characterName":2}])"},
        {"\"Narration, \\\"quoted\\\" {_x_}\\nnext\"",
         R"([{"type":"TA_Dialogue","characterName":"","text":"Narration, \"quoted\" {_x_}\nnext",
              "portrait":"images/b.png"}])"},
        {"\"Stranger\": Hello. #4 stays\n    voice audio/v.wav\n    balance -0.3\n    portrait none\n  \"\": x",
         R"([{"type":"TA_Dialogue","characterName":"Stranger","text":"Hello. #4 stays","clip":"audio/v.wav",
              "balance":-0.3},{"type":"TA_Dialogue","characterName":"","text":"x"}])"},
        {"label A\n  -> A\n  -> scene T\n  -> S.A\n  -> .top\n  -> .end\n  -> @where",
         R"([{"type":"TA_Label","labelName":"A"},{"type":"TA_Goto","labelName":"A"},
             {"type":"TA_Goto","gotoOpt":"Scene","sceneName":"T"},
             {"type":"TA_Goto","gotoOpt":"Scene","sceneName":"S","labelName":"A","gotoSceneLabel":true},
             {"type":"TA_Goto","gotoOpt":"SceneTop"},{"type":"TA_Goto","gotoOpt":"SceneEnd"},
             {"type":"TA_Goto","labelName":"@where"}])"},
        {"set x = 3\n  set x += 2\n  set x -= @y\n  set x *= 2\n  set x /= 4\n  set n .= \" the Bold\"\n"
         "  set d = random 1 6\n  switch lamp toggle\n  switch lamp off",
         R"([{"type":"TA_Variable","varName":"x","value":"3"},{"type":"TA_Variable","varName":"x","value":"2","opt":"Add"},
             {"type":"TA_Variable","varName":"x","value":"@y","opt":"Subtract"},
             {"type":"TA_Variable","varName":"x","value":"2","opt":"Multiply"},
             {"type":"TA_Variable","varName":"x","value":"4","opt":"Divide"},
             {"type":"TA_Variable","varName":"n","value":" the Bold","opt":"Append"},
             {"type":"TA_Variable","varName":"d","value":"1","value2":"6","opt":"Random"},
             {"type":"TA_Switch","varName":"lamp","opt":"Toggle"},{"type":"TA_Switch","varName":"lamp","opt":"Off"}])"},
        {"label A\n  if gold > 10 and lamp or not dark -> A\n  elif who == \"the keeper\" -> scene T\n"
         "  elif n <= 1 and n != 0 and n >= -1 and n < 2 -> T.B",
         R"([{"type":"TA_Label","labelName":"A"},{"type":"TA_Branch","branches":[
             {"goOpt":"Label","labelName":"A","conditions":[
               {"chectType":"Variable","opt1":"gold","varOpt":"BiggerThan","opt2":"10"},
               {"chectType":"Switch","opt1":"lamp","swOpt":"IsOn","combine":"And"},
               {"chectType":"Switch","opt1":"dark","swOpt":"IsOff","combine":"Or"}]},
             {"goOpt":"Scene","sceneName":"T","conditions":[
               {"opt1":"who","varOpt":"EqualTo","opt2":"the keeper"}]},
             {"goOpt":"Scene","sceneName":"T","labelName":"B","conditions":[
               {"opt1":"n","varOpt":"SmallerThanOrEqual","opt2":"1"},{"opt1":"n","varOpt":"NotEqualTo","opt2":"0"},
               {"opt1":"n","varOpt":"BiggerThanOrEqual","opt2":"-1"},{"opt1":"n","varOpt":"SmallerThan","opt2":"2"}]}]}])"},
        {"call Shop\n  call scene T\n  call T.Top # a comment\n  call @where\n  return\n  label Shop",
         R"([{"type":"TA_Call","labelName":"Shop"},{"type":"TA_Call","sceneName":"T"},
             {"type":"TA_Call","sceneName":"T","labelName":"Top"},{"type":"TA_Call","labelName":"@where"},
             {"type":"TA_Return"},{"type":"TA_Label","labelName":"Shop"}])"},
        // One word after "=" is the text it always was; more, or ":=", an expression.
        {"set x = a+1\n  set x = \"a + 1\"\n  set x := a\n  set x = a + 1  \n  set x = min(x, 2) * 3 # c\n"
         "  set n = \"Sir \" + name",
         R"([{"type":"TA_Variable","varName":"x","value":"a+1"},{"type":"TA_Variable","varName":"x","value":"a + 1"},
             {"type":"TA_Variable","varName":"x","value":"a","opt":"Expression"},
             {"type":"TA_Variable","varName":"x","value":"a + 1","opt":"Expression"},
             {"type":"TA_Variable","varName":"x","value":"min(x, 2) * 3","opt":"Expression"},
             {"type":"TA_Variable","varName":"n","value":"\"Sir \" + name","opt":"Expression"}])"},
        // A condition in the plain form reads so; any other is an expression.
        {"label A\n  if x == y -> A\n  elif a + 1 > b -> A\n  elif not (a == 1) or len(name) > 3 -> scene T\n"
         "  if gold >= 2 * cost:\n    log rich\n  log end",
         R"([{"type":"TA_Label","labelName":"A"},{"type":"TA_Branch","branches":[
             {"goOpt":"Label","labelName":"A","conditions":[{"opt1":"x","varOpt":"EqualTo","opt2":"y"}]},
             {"goOpt":"Label","labelName":"A","conditions":[{"chectType":"Expression","opt1":"a + 1 > b"}]},
             {"goOpt":"Scene","sceneName":"T","conditions":[
               {"chectType":"Expression","opt1":"not (a == 1) or len(name) > 3"}]}]},
             {"type":"TA_Branch","branches":[{"goOpt":"Label","labelName":"if.8.1","conditions":[
               {"chectType":"Expression","opt1":"gold >= 2 * cost"}]}]},
             {"type":"TA_Goto","labelName":"if.8.end"},{"type":"TA_Label","labelName":"if.8.1"},
             {"type":"TA_Console","message":"rich"},{"type":"TA_Label","labelName":"if.8.end"},
             {"type":"TA_Console","message":"end"}])"},
        {"choice\n    \"Shop.\":\n      set gold = gold - 2\n      call T.Top\n    \"Inn.\":\n      call Inn\n  label Inn",
         R"([{"type":"TA_Buttons","buttons":[
             {"text":"Shop.","actions":[{"act":"Variable","s_opt1":"gold","s_opt2":"gold - 2","varOpt":"Expression"},
               {"act":"Call","goOpt":"Scene","s_opt1":"T","s_opt2":"Top"}]},
             {"text":"Inn.","actions":[{"act":"Call","goOpt":"Label","s_opt2":"Inn"}]}]},
             {"type":"TA_Label","labelName":"Inn"}])"},
        {"choice timeout 10 default 2\n    \"The light.{#11}\" -> A\n    \"The keeper.\":\n      set asked = keeper\n"
         "      set t = random 1 3\n      switch met on\n      -> T.A\n    \"Nothing.\"\n  label A",
         R"([{"type":"TA_Buttons","timeoutTime":10,"timeoutOpt":1,"buttons":[
             {"text":"The light.","langId_text":11,"actions":[{"act":"Goto","goOpt":"Label","s_opt2":"A"}]},
             {"text":"The keeper.","actions":[{"act":"Variable","s_opt1":"asked","s_opt2":"keeper"},
               {"act":"Variable","s_opt1":"t","s_opt2":"1","s_opt3":"3","varOpt":"Random"},
               {"act":"Switch","s_opt1":"met","swOpt":"On"},
               {"act":"Goto","goOpt":"Scene","s_opt1":"T","s_opt2":"A"}]},
             {"text":"Nothing.","actions":[]}]},{"type":"TA_Label","labelName":"A"}])"},
        {"wait 1.5\n  wait click\n  wait key\n  wait forever",
         R"([{"type":"TA_Wait","waitTime":1.5},{"type":"TA_Wait","opt":"MouseClick"},{"type":"TA_Wait","opt":"AnyButton"},
             {"type":"TA_Wait","opt":"Forever"}])"},
        {"choice \"Where to?\" timeout 3\n    \"North\"\n  choice \"South?{#7}\"\n    \"Yes\"",
         R"([{"type":"TA_Buttons","caption":"Where to?","timeoutTime":3,"buttons":[{"text":"North"}]},
             {"type":"TA_Buttons","caption":"South?","langId_caption":7,"buttons":[{"text":"Yes"}]}])"},
        {"nvl on\n  nvl clear\n  nvl off",
         R"([{"type":"TA_Nvl"},{"type":"TA_Nvl","opt":"Clear"},{"type":"TA_Nvl","opt":"Off"}])"},
        {"background images/a.png fit height fade 1.5 out-cubic wait\n  background none fit crop fade 0\n"
         "  background images/b.png ppu 50 pivot 0 1 fit stretch-both",
         R"([{"type":"TA_ChangeBackground","image":"images/a.png","scaleType":"FitToHeight",
              "fadeEasing":{"time":1.5,"ease":"OutCubic"},"waitComplete":true},
             {"type":"TA_ChangeBackground","image":null,"scaleType":"ScaleAndCrop","fadeEasing":{"time":0}},
             {"type":"TA_ChangeBackground","image":{"path":"images/b.png","pixelsPerUnit":50,"pivot":[0,1]},
              "scaleType":"StretchBoth"}])"},
        {"enter eli calm at left from bottom-left back move 0.8 out-cubic fade 0.5 mirror offset 10 -2 nowait\n"
         "  enter \"Tom\" \"\" at 1.5 2 order 5 template Eli",
         R"([{"type":"TA_CharaEnter","characterFab":"Eli","characterName":"Eli","poseName":"calm","sceneLocation":"Left",
              "enterFrom":"BottomLeft","sortOrder":"Back","moveEasing":{"time":0.8,"ease":"OutCubic"},
              "fadeEasing":{"time":0.5},"mirror":true,"offset":[10,-2],"waitComplete":false},
             {"type":"TA_CharaEnter","characterFab":"Eli","characterName":"Tom","sceneLocation":"Custom",
              "customLocation":[1.5,2],"sortOrder":"Custom","customSortOrder":5}])"},
        {"exit eli to right move 0.8 in-cubic fade 0.6 wait\n  pose eli smile fade 0.3 linear wait\n  pose \"Tom\" calm fade 2 9",
         R"([{"type":"TA_CharaExit","characterName":"Eli","exitTo":"Right","moveEasing":{"time":0.8,"ease":"InCubic"},
              "fadeEasing":{"time":0.6},"waitComplete":true},
             {"type":"TA_CharaPose","characterName":"Eli","poseName":"smile","fadeEasing":{"time":0.3,"ease":"Linear"},
              "waitComplete":true},{"type":"TA_CharaPose","characterName":"Tom","poseName":"calm","fadeEasing":{"time":2,"ease":9}}])"},
        {"background images/a.png wipe right 1.5 out-cubic wait\n  background images/b.png dissolve images/a.png soft 0.3 2\n"
         "  background none with fade \"#203040\" fade 0.5\n  background images/a.png iris in\n"
         "  background images/a.png with pixellate 1\n  background images/b.png with crossfade",
         R"([{"type":"TA_ChangeBackground","image":"images/a.png","fadeEasing":{"time":1.5,"ease":"OutCubic"},
              "waitComplete":true,"transition":"Wipe","transitionDirection":"Right"},
             {"type":"TA_ChangeBackground","image":"images/b.png","fadeEasing":{"time":2},"transition":"Dissolve",
              "transitionMask":"images/a.png","transitionSoftness":0.3},
             {"type":"TA_ChangeBackground","image":null,"fadeEasing":{"time":0.5},"transition":"Fade",
              "transitionColor":"#203040"},
             {"type":"TA_ChangeBackground","image":"images/a.png","transition":"Iris","transitionDirection":"In"},
             {"type":"TA_ChangeBackground","image":"images/a.png","fadeEasing":{"time":1},"transition":"Pixellate"},
             {"type":"TA_ChangeBackground","image":"images/b.png"}])"},
        {"enter eli calm from left with fade black 0.5\n  pose eli smile slide up 0.4 wait\n"
         "  exit eli to right push down\n  pose eli calm with iris out",
         R"([{"type":"TA_CharaEnter","characterFab":"Eli","characterName":"Eli","poseName":"calm","enterFrom":"Left",
              "fadeEasing":{"time":0.5},"transition":"Fade"},
             {"type":"TA_CharaPose","characterName":"Eli","poseName":"smile","fadeEasing":{"time":0.4},
              "waitComplete":true,"transition":"Slide","transitionDirection":"Up"},
             {"type":"TA_CharaExit","characterName":"Eli","exitTo":"Right","transition":"Push","transitionDirection":"Down"},
             {"type":"TA_CharaPose","characterName":"Eli","poseName":"calm","transition":"Iris","transitionDirection":"Out"}])"},
        {"image _GameObjects_/Door images/a.png ppu 130 pivot 0.5 0 fade 0.6 wait\n  image _GameObjects_/Door none\n"
         "  text _GameObjects_/Door \"_found_ / 3\"",
         R"([{"type":"TA_SetImage","target":"_GameObjects_/Door","sp":{"path":"images/a.png","pixelsPerUnit":130,
              "pivot":[0.5,0]},"fadeEasing":{"time":0.6},"waitComplete":true},
             {"type":"TA_SetImage","target":"_GameObjects_/Door","sp":null},
             {"type":"TA_UIText","target":"_GameObjects_/Door","text":"_found_ / 3"}])"},
        {"show panel Counter\n  show panel Counter alone\n  hide panel Counter\n  enable _GameObjects_/Door\n"
         "  disable _GameObjects_/Boat\n  animate _GameObjects_/Door Run\n  animate character eli Wave\n"
         "  move _GameObjects_/Boat to _GameObjects_/Door in 2.5",
         R"([{"type":"TA_UIPanel","panelName":"Counter"},{"type":"TA_UIPanel","panelName":"Counter","additive":false},
             {"type":"TA_UIPanel","panelName":"Counter","viewOpt":"Hide"},
             {"type":"TA_GameObject","target":"_GameObjects_/Door"},
             {"type":"TA_GameObject","target":"_GameObjects_/Boat","opt":"Disable"},
             {"type":"TA_Animation","targetObj":"_GameObjects_/Door","aniName":"Run"},
             {"type":"TA_Animation","opt":"Character","targetChara":"Eli","aniName":"Wave"},
             {"type":"TA_MoveObj","targetObj":"_GameObjects_/Boat","targetTr":"_GameObjects_/Door","speed":2.5}])"},
        {"move eli to right 0.5 ease out-quad\n  move _GameObjects_/Boat to 0.25,1 2 wait\n"
         "  transform eli scale 1.2 rotate 5 0.3 then shake repeat 3 wait\n  transform character \"Tom\" float repeat\n"
         "  transform _GameObjects_/Door flip",
         R"([{"type":"TA_Transform","targetChara":"Eli","steps":"to right 0.5 ease out-quad"},
             {"type":"TA_Transform","opt":"Object","targetObj":"_GameObjects_/Boat","steps":"to 0.25,1 2",
              "waitComplete":true},
             {"type":"TA_Transform","targetChara":"Eli","steps":"scale 1.2 rotate 5 0.3 then shake","repeat":3,
              "waitComplete":true},
             {"type":"TA_Transform","targetChara":"Tom","steps":"float","repeat":0},
             {"type":"TA_Transform","opt":"Object","targetObj":"_GameObjects_/Door","steps":"flip"}])"},
        {"hotspots 1 nowait keep scale screen\n  hotspots off",
         R"([{"type":"TA_Hotspots","overlayIdent":1,"wait":false,"autoDisable":false,"refScale":"Screen"},
             {"type":"TA_Hotspots","opt":"Disable"}])"},
        {"music audio/v.wav fade 2 once\n  stop music fade 2\n  sound audio/v.wav as sea loop balance 0.2\n"
         "  stop sound sea\n  run OpenDoor\n  log \"Gold:\" var gold\n  log \"Lamp\" switch lamp\n  log plain",
         R"([{"type":"TA_StartMusic","clip":"audio/v.wav","fadeEasing":{"time":2},"loop":false},
             {"type":"TA_StopMusic","fadeEasing":{"time":2}},
             {"type":"TA_PlaySound","clip":"audio/v.wav","soundName":"sea","loop":true,"balance":0.2},
             {"type":"TA_StopSound","soundName":"sea"},{"type":"TA_Script","functionName":"OpenDoor"},
             {"type":"TA_Console","message":"Gold:","opt":"Variable","varName":"gold"},
             {"type":"TA_Console","message":"Lamp","opt":"Switch","varName":"lamp"},
             {"type":"TA_Console","message":"plain"}])"},
        {"do TA_Wait opt=forever waitTime=0.4 name=\"short pause\" id=17 active=false _expanded=false\n"
         "  do TA_Buttons timeoutOpt=1 timeoutTime=4\n    buttons text=\"Show, him\" langId_text=3\n"
         "      actions act=Variable s_opt1=trust s_opt2=2 varOpt=add swOpt=toggle\n    buttons text=x\n"
         "  do TA_CharaEnter characterFab=Eli customLocation=none offset=1,2 fadeEasing=0.5,7 _poseNames=calm,smile\n"
         "  do TA_Branch\n    branches goOpt=SceneEnd\n      conditions chectType=Switch opt1=a swOpt=IsOff varOpt=BiggerThan",
         R"([{"type":"TA_Wait","opt":"Forever","waitTime":0.4,"name":"short pause","id":17,"active":false,"_expanded":false},
             {"type":"TA_Buttons","timeoutOpt":1,"timeoutTime":4,"buttons":[
               {"text":"Show, him","langId_text":3,"actions":[{"act":"Variable","s_opt1":"trust","s_opt2":"2",
                 "varOpt":"Add","swOpt":"Toggle"}]},{"text":"x"}]},
             {"type":"TA_CharaEnter","characterFab":"Eli","offset":[1,2],"fadeEasing":{"time":0.5,"ease":7},
              "_poseNames":["calm","smile"]},
             {"type":"TA_Branch","branches":[{"goOpt":"SceneEnd","conditions":[
               {"chectType":"Switch","opt1":"a","swOpt":"IsOff","varOpt":"BiggerThan"}]}]}])"},
    };
    for (const Same& c : cases) {
        // Names the row in a failure's message; without it a difference inside the loop would not
        // tell which statements caused it.
        SCOPED_TRACE(c.statements);
        // Each is described while its world is the last made (a handle
        // finds its object in that one).
        const auto script = LoadScript(std::string(kCharacters) + "scene S\n  " + c.statements + "\nscene T\n");
        // An ASSERT leaves the whole test, so the rows after a failed one are not tried. It has to
        // come before the next line, which follows the story pointer.
        ASSERT_TRUE(script->ok) << script->Problems();
        const std::string fromScript = Describe(*script->story);
        const auto json = LoadJson(c.json);
        ASSERT_TRUE(json->ok) << json->Problems();
        // The script's side is already plain text by now, so only the JSON story, whose world is
        // the newer one, still has its handles looked up here.
        EXPECT_EQ(fromScript, Describe(*json->story));
    }
}

// A `defaults` line stands outside the scenes, and a statement's own options replace its options
// one at a time. With `enter` defaulting to left, back, move 0.8 and fade 0.5, the line `at 1 2
// order 3` changes the place to Custom [1,2] and the order to Custom 3 and keeps the side, the
// times and the nowait.
TEST(StoryScripts, DefaultsGiveTheStageStatementsTheirOptionsAndALineOverridesThem) {
    // Where a line overrides a default with the field's built-in value, the JSON leaves that field
    // out: `at middle from in-place front move 1 fade 1 wait` gives an action with no stage
    // options written at all. In the same way `loop fade 1` undoes the default `fade 3 once` for
    // one line of music.
    const Same cases[] = {
        {"defaults enter at left from left back move 0.8 out-cubic fade 0.5 nowait\n"
         "scene S\n  enter eli calm\n  enter eli calm at middle from in-place front move 1 fade 1 wait\n"
         "  enter eli calm at 1 2 order 3",
         R"([{"type":"TA_CharaEnter","characterFab":"Eli","characterName":"Eli","poseName":"calm","sceneLocation":"Left",
              "enterFrom":"Left","sortOrder":"Back","moveEasing":{"time":0.8,"ease":"OutCubic"},
              "fadeEasing":{"time":0.5},"waitComplete":false},
             {"type":"TA_CharaEnter","characterFab":"Eli","characterName":"Eli","poseName":"calm"},
             {"type":"TA_CharaEnter","characterFab":"Eli","characterName":"Eli","poseName":"calm","sceneLocation":"Custom",
              "customLocation":[1,2],"enterFrom":"Left","sortOrder":"Custom","customSortOrder":3,
              "moveEasing":{"time":0.8,"ease":"OutCubic"},"fadeEasing":{"time":0.5},"waitComplete":false}])"},
        {"defaults exit to right move 0.8 in-cubic fade 0.6 wait\nscene S\n  exit eli\n  exit eli to in-place nowait",
         R"([{"type":"TA_CharaExit","characterName":"Eli","exitTo":"Right","moveEasing":{"time":0.8,"ease":"InCubic"},
              "fadeEasing":{"time":0.6},"waitComplete":true},
             {"type":"TA_CharaExit","characterName":"Eli","moveEasing":{"time":0.8,"ease":"InCubic"},
              "fadeEasing":{"time":0.6}}])"},
        // A pose on a line of dialogue takes them too.
        {"defaults pose fade 0.3 wait\nscene S\n  pose eli smile\n  eli calm: Hi\n  pose eli smile fade 1 nowait",
         R"([{"type":"TA_CharaPose","characterName":"Eli","poseName":"smile","fadeEasing":{"time":0.3},"waitComplete":true},
             {"type":"TA_CharaPose","characterName":"Eli","poseName":"calm","fadeEasing":{"time":0.3},"waitComplete":true},
             {"type":"TA_Dialogue","characterName":"<color=#e8c070>Eli</color>","text":"Hi","portrait":"images/a.png",
              "langId_characterName":2},
             {"type":"TA_CharaPose","characterName":"Eli","poseName":"smile"}])"},
        {"defaults background fit crop fade 2 wait\ndefaults music fade 3 once\ndefaults image fade 0.5 wait\n"
         "scene S\n  background images/a.png\n  background images/a.png fit height nowait\n  music audio/v.wav\n"
         "  music audio/v.wav loop fade 1\n  image _GameObjects_/Door images/a.png\n"
         "  image _GameObjects_/Door images/a.png fade 0 nowait",
         R"([{"type":"TA_ChangeBackground","image":"images/a.png","scaleType":"ScaleAndCrop","fadeEasing":{"time":2},
              "waitComplete":true},
             {"type":"TA_ChangeBackground","image":"images/a.png","fadeEasing":{"time":2}},
             {"type":"TA_StartMusic","clip":"audio/v.wav","fadeEasing":{"time":3},"loop":false},
             {"type":"TA_StartMusic","clip":"audio/v.wav"},
             {"type":"TA_SetImage","target":"_GameObjects_/Door","sp":"images/a.png","fadeEasing":{"time":0.5},
              "waitComplete":true},
             {"type":"TA_SetImage","target":"_GameObjects_/Door","sp":"images/a.png"}])"},
    };
    for (const Same& c : cases) {
        SCOPED_TRACE(c.statements);
        // Unlike the table of single statements, these rows bring their own `scene S`, since the
        // defaults have to be written above it.
        const auto script = LoadScript(std::string(kCharacters) + c.statements + "\nscene T\n");
        ASSERT_TRUE(script->ok) << script->Problems();
        const std::string fromScript = Describe(*script->story);
        const auto json = LoadJson(c.json);
        ASSERT_TRUE(json->ok) << json->Problems();
        EXPECT_EQ(fromScript, Describe(*json->story));
    }
}

// A bare name stands for a file in the folder of its kind: `a` becomes images/a.png for a
// background, and `v` becomes audio/v.wav for music, a voice or a sound. The stored reference is
// the full path, so both ways of writing give equal actions.
TEST(StoryScripts, AnAssetIsFoundByItsNameWithoutFolderAndExtension) {
    // The second row holds the one side effect of the short form: `sound v` also sets soundName to
    // "v", while the full path leaves it empty. `as sea` replaces the name, and `as ""` takes it
    // away again.
    const Same cases[] = {
        {"scene S\n  background a\n  image _GameObjects_/Door b\n  music v\n  eli: Hi\n    voice v",
         R"([{"type":"TA_ChangeBackground","image":"images/a.png"},
             {"type":"TA_SetImage","target":"_GameObjects_/Door","sp":"images/b.png"},
             {"type":"TA_StartMusic","clip":"audio/v.wav"},
             {"type":"TA_Dialogue","characterName":"<color=#e8c070>Eli</color>","text":"Hi","portrait":"images/a.png",
              "langId_characterName":2,"clip":"audio/v.wav"}])"},
        // A sound given so is named so, unless `as` names it otherwise.
        {"scene S\n  sound v loop\n  sound v as sea\n  sound v as \"\"\n  sound audio/v.wav",
         R"([{"type":"TA_PlaySound","clip":"audio/v.wav","soundName":"v","loop":true},
             {"type":"TA_PlaySound","clip":"audio/v.wav","soundName":"sea"},
             {"type":"TA_PlaySound","clip":"audio/v.wav"},{"type":"TA_PlaySound","clip":"audio/v.wav"}])"},
    };
    for (const Same& c : cases) {
        SCOPED_TRACE(c.statements);
        const auto script = LoadScript(std::string(kCharacters) + c.statements + "\nscene T\n");
        ASSERT_TRUE(script->ok) << script->Problems();
        const std::string fromScript = Describe(*script->story);
        const auto json = LoadJson(c.json);
        ASSERT_TRUE(json->ok) << json->Problems();
        EXPECT_EQ(fromScript, Describe(*json->story));
    }
}

// A character's line may leave out its template and its portrait. The template is found by the
// shown name ("Eli") and the portrait by the short name (eli gives images/portraits/eli.png), so
// the two lookups use different spellings of the same character.
TEST(StoryScripts, ACharactersTemplateAndPortraitAreFoundByItsNames) {
    // GIVEN a template named as Eli is shown and portraits named after eli and tom
    TempDir dir;
    // This also puts images/a.png in the folder, but no character line here names it; a portrait
    // that came from it would show as a difference in path.
    WriteAssets(dir);
    std::filesystem::create_directories(dir / "images/portraits");
    // Tom gets a file too, although his line says `portrait none`: only with the file there does
    // his missing portrait show that the word was obeyed. Ann has no file, and her load must still
    // succeed without a problem.
    for (const char* who : {"eli", "tom"})
        std::filesystem::copy_file(kSource / "tests/fixtures/images/tile_32x16.png",
                                   dir / (std::string("images/portraits/") + who + ".png"));
    dir.Write("game.json", std::string("{ ") + kObjects + " }");
    // WHEN the characters' lines leave them out (tom's says it has no portrait)
    dir.Write("story/story.tale",
              "character eli \"Eli\"\ncharacter tom \"Tom\" portrait none\ncharacter ann \"Ann\"\n"
              "scene S\n  enter eli calm\n  eli: Hi\n  tom: Ho\n  ann: Ha\n  enter tom calm template Eli\n");
    // Loaded from this folder directly, because LoadScript makes a folder of its own, without the
    // portraits.
    const auto script = Load(dir);
    ASSERT_TRUE(script->ok) << script->Problems();
    const std::string fromScript = Describe(*script->story);
    // THEN eli has both, tom neither (and enters from a template named on its line), ann no portrait
    const auto json = LoadJson(
        R"([{"type":"TA_CharaEnter","characterFab":"Eli","characterName":"Eli","poseName":"calm"},
            {"type":"TA_Dialogue","characterName":"Eli","text":"Hi","portrait":"images/a.png"},
            {"type":"TA_Dialogue","characterName":"Tom","text":"Ho"},
            {"type":"TA_Dialogue","characterName":"Ann","text":"Ha"},
            {"type":"TA_CharaEnter","characterFab":"Eli","characterName":"Tom","poseName":"calm"}])");
    ASSERT_TRUE(json->ok) << json->Problems();
    std::string expected = Describe(*json->story);
    // The JSON game has no portraits folder: its line names images/a.png, the same picture.
    const size_t at = expected.find("images/a.png");
    // The replace below throws when given npos as its position, so a JSON story without the path
    // must stop the test here. Only Eli's line of dialogue names a portrait, so changing the first
    // match is enough.
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, std::string("images/a.png").size(), "images/portraits/eli.png");
    // LoadJson adds an empty scene T that this script does not have. The expected text is cut
    // where that heading starts, which leaves scene S with its last line break.
    EXPECT_EQ(fromScript, expected.substr(0, expected.find("scene T")));
}

// Every field of an action, authoring ones and caches too.
std::string AllFields(const TaleonAction& action) {
    // Gathers name and value of one field after another, so the result shows which field a
    // difference belongs to.
    Texts t;
    // Generic in both arguments because it is called once with the concrete type's field list and
    // once with the base's. Each field description carries a pointer to member, and `a.*f.member`
    // reads that member from the action at hand.
    const auto add = [&](const auto& fields, const auto& a) {
        ForEachField(fields, [&](const auto& f) {
            // Ignored fields are passed over here just as they are when the lines are written in
            // DoWritesEveryFieldOfEveryActionType; the two filters have to stay alike.
            if (f.form == FieldForm::Ignored) return;
            t.Add(f.name);
            detail::AddValueText(t, a.*f.member);
        });
    };
    // The action is known only through its base, so each listed type is tried in turn and the cast
    // that succeeds tells which field list to use. A listed type derived from another listed one
    // would match both and add the fields of each.
    ActionTypes::ForEach([&]<class T>() {
        if (const auto* a = dynamic_cast<const T*>(&action)) {
            add(T::Fields(), *a);
            // The base's fields are described by pointers into TaleonAction, so they are read
            // through a reference of that type, after the type's own.
            add(TaleonAction::BaseFields(), static_cast<const TaleonAction&>(*a));
        }
    });
    return std::string(action.TypeName()) + " " + t.out;
}

// A value other than the default for a field of type M, as `do` writes it
// and as game.json does; empty for the lists of records (their items are
// lines of their own, in the table above).
template <class M>
std::pair<std::string, nlohmann::json> OtherValue(const M& value, FieldForm form) {
    // The two halves of each pair have to mean the same value. The string holds a comma and a
    // blank on purpose: unquoted, `do` would take them as separators. bool and the enums look at
    // `value` to be sure to differ; the fixed values, such as 3 for an int32_t, differ as long as
    // no default equals them.
    if constexpr (std::is_same_v<M, std::string>) return {"\"a, b\"", "a, b"};
    else if constexpr (std::is_same_v<M, bool>) return {value ? "false" : "true", !value};
    else if constexpr (std::is_same_v<M, int32_t>) return {"3", 3};
    else if constexpr (std::is_same_v<M, float>) return {"0.5", 0.5};
    else if constexpr (std::is_enum_v<M>) {
        // Picks the name at index 1, or the one at index 0 when the default is already the enum's
        // value 1: a default of 0 or 2 gives kNames[1], a default of 1 gives kNames[0]. This needs
        // at least two names, listed in the order of their values.
        const std::string_view name = EnumNames<M>::kNames[value == static_cast<M>(1) ? 0 : 1];
        return {std::string(name), std::string(name)};
    } else if constexpr (std::is_same_v<M, Handle<GameObject>>) {
        // Templates and scene objects share one handle type, so only the form of the field tells
        // them apart. A template is named by itself, an object by its path from a root, and both
        // names must exist in kObjects for the load to succeed.
        if (form == FieldForm::Template) return {"Eli", "Eli"};
        return {"_GameObjects_/Door", "_GameObjects_/Door"};
    } else if constexpr (std::is_same_v<M, std::vector<std::string>> ||
                         std::is_same_v<M, std::optional<std::vector<std::string>>>)
        return {"calm,\"a b\"", nlohmann::json::array({"calm", "a b"})};
    else if constexpr (std::is_same_v<M, zelEasingRef>) return {"0.5,out-cubic", {{"time", 0.5}, {"ease", "OutCubic"}}};
    else if constexpr (std::is_same_v<M, Vector2Optional>) return {"1,-2", nlohmann::json::array({1, -2})};
    else if constexpr (std::is_same_v<M, SpriteRef>)
        return {"images/a.png,50", {{"path", "images/a.png"}, {"pixelsPerUnit", 50}}};
    else if constexpr (std::is_same_v<M, AudioClipRef>) return {"audio/v.wav", "audio/v.wav"};
    else return {};
}

// Builds one `do` line and one JSON object for each action type from the same field descriptions,
// then loads both and compares the actions. A new action type or field is covered without a change
// here, as long as OtherValue knows the field's type.
TEST(StoryScripts, DoWritesEveryFieldOfEveryActionType) {
    std::string script = "scene S\n";
    nlohmann::json actions = nlohmann::json::array();
    ActionTypes::ForEach([&]<class T>() {
        // Only its field values are used: they tell OtherValue what the written value has to
        // differ from.
        const T defaults;
        std::string line = std::string("  do ") + std::string(T::kTypeName);
        nlohmann::json action{{"type", T::kTypeName}};
        // Called once for the type's own fields and once for the base's; it adds to the script
        // line and to the JSON object together, so neither can name a field the other lacks.
        const auto give = [&](const auto& fields, const auto& from) {
            ForEachField(fields, [&](const auto& f) {
                if (f.form == FieldForm::Ignored) return;
                auto [written, json] = OtherValue(from.*f.member, f.form);
                // An empty text means that OtherValue has no value for this type. The field is
                // then left out of both forms and keeps its default in each.
                if (written.empty()) return;
                line += " " + std::string(f.name) + "=" + written;
                action[std::string(f.name)] = json;
            });
        };
        give(T::Fields(), defaults);
        // The authoring fields of the base are written on the same line, so `do` is shown to take
        // them beside those of the type.
        give(TaleonAction::BaseFields(), static_cast<const TaleonAction&>(defaults));
        script += line + "\n";
        actions.push_back(action);
    });
    const auto fromScript = LoadScript(script + "scene T\n");
    ASSERT_TRUE(fromScript->ok) << fromScript->Problems();
    std::string scriptFields;
    // Read out into text before LoadJson makes another world, since handles are looked up in the
    // one made last. Only scene S is compared; scene T holds no actions in either form.
    for (const auto& a : fromScript->story->scenes[0]->actions) scriptFields += AllFields(*a) + "\n";
    const auto fromJson = LoadJson(actions.dump());
    ASSERT_TRUE(fromJson->ok) << fromJson->Problems();
    std::string jsonFields;
    for (const auto& a : fromJson->story->scenes[0]->actions) jsonFields += AllFields(*a) + "\n";
    EXPECT_EQ(scriptFields, jsonFields);
    // Each value differs from the default, so a field the reader passed over would show.
    std::string defaultFields;
    // Freshly made actions, one for each type in the same order, give the text that the script
    // would yield if its values had no effect.
    ActionTypes::ForEach([&]<class T>() { defaultFields += AllFields(T()) + "\n"; });
    EXPECT_NE(scriptFields, defaultFields);
}

// Statements outside the scenes fill the story's own fields. The overlay shows three ways to write
// a hotspot: with an arrow, with a block of actions, and bare; each must give an entry, and they
// differ in the list of actions they end with.
TEST(StoryScripts, SettingsAndOverlaysAreTheStorysFields) {
    const auto script = LoadScript(
        "design 800 x 600\npixels-per-unit 50\nscene-border screen\nclear-on-scene-change false\n"
        "menu-music audio/v.wav\nauto-dialogue-speed 2.5\n"
        "overlay 3 \"Keeper's room\"\n  hotspot 130 441 230 154 hover images/a.png -> Chart\n"
        "  hotspot 1 2 3 4:\n    set opened += 1\n    -> S.Chart\n  hotspot 5 6 7 8\n"
        "scene S\n  label Chart\n");
    ASSERT_TRUE(script->ok) << script->Problems();
    const auto json = LoadJson("[]");
    const TaleonDataAsset& a = *script->story;
    EXPECT_EQ(a.designWidth, 800);
    EXPECT_EQ(a.designHeight, 600);
    EXPECT_EQ(a.pixelsPerUnit, 50);
    EXPECT_EQ(a.sceneBorder, TaleonWidthAdapt::Screen);
    EXPECT_FALSE(a.clearOnSceneChange);
    // A bool test of the reference: the path has been taken up. It does not compare which file it
    // is.
    ASSERT_TRUE(a.menuMusic);
    EXPECT_EQ(a.autoDialogueSpeed, 2.5f);
    // The sizes are asserted before the elements are touched, because an index past the end of a
    // vector is undefined behaviour and not a failed check.
    ASSERT_EQ(a.hotspotOverlays.size(), 1u);
    const TaleonHotspotsOverlay& o = a.hotspotOverlays[0];
    EXPECT_EQ(o.ident, 3);
    EXPECT_EQ(o.name, "Keeper's room");
    ASSERT_EQ(o.hotspots.size(), 3u);
    // The four numbers after `hotspot` are x, y, width and height. Looking at the first, 130, and
    // the last, 154, shows a shift or a swap at either end.
    EXPECT_EQ(o.hotspots[0].position.x, 130);
    EXPECT_EQ(o.hotspots[0].position.height, 154);
    EXPECT_TRUE(o.hotspots[0].hoverSprite);
    ASSERT_EQ(o.hotspots[0].actions.size(), 1u);
    // The label of a jump is kept in s_opt2, and s_opt1 is for the scene. `-> Chart` therefore
    // fills only the second, while `-> S.Chart` in the next hotspot has goOpt Scene and "S" in
    // s_opt1.
    EXPECT_EQ(o.hotspots[0].actions[0].s_opt2, "Chart");
    ASSERT_EQ(o.hotspots[1].actions.size(), 2u);
    // `set opened += 1` in a block becomes an entry with varOpt Add, and the jump below it is the
    // second entry: the list keeps the order of the lines.
    EXPECT_EQ(o.hotspots[1].actions[0].varOpt, TaleonVarOperation::Add);
    EXPECT_EQ(o.hotspots[1].actions[1].goOpt, TaleonGotoOption::Scene);
    EXPECT_EQ(o.hotspots[1].actions[1].s_opt1, "S");
    // A hotspot without arrow or block is still counted and simply has nothing to do.
    EXPECT_TRUE(o.hotspots[2].actions.empty());
}

// `style line` on a character sets the style of both the name and the text, while namestyle and
// textstyle set one each. That is why Bo ends with "line" twice and Ann with two different names.
TEST(StoryScripts, StylesAreDefinedOnceAndUsedByACharactersNameAndLines) {
    // GIVEN styles, declared after a character that uses them
    const auto r = LoadScript(
        "character ann \"Ann\" color #e8c070 namestyle \"big name\" textstyle line\n"
        "character bo \"Bo\" style line\n"
        "style \"big name\" size 30 color white outline 2 #000 shadow 2 3 #0008\n"
        "style line outline 1\n"
        "scene S\n  ann: Hi.\n");
    ASSERT_TRUE(r->ok) << r->Problems();
    const TaleonDataAsset& a = *r->story;
    // THEN the styles are the story's, each part as written, and each
    // character's lines name theirs by the speaker's name
    ASSERT_EQ(a.styles.size(), 2u);
    const TaleonTextStyle& big = a.styles[0];
    EXPECT_EQ(big.name, "big name");
    EXPECT_EQ(big.size, 30);
    EXPECT_EQ(big.color, "white");
    EXPECT_EQ(big.outline, 2);
    // Colours are kept as the text that was written, "#000" as well as "white", and not turned
    // into numbers or a longer form.
    EXPECT_EQ(big.outlineColor, "#000");
    EXPECT_EQ(big.shadowX, 2);
    EXPECT_EQ(big.shadowY, 3);
    EXPECT_EQ(big.shadowColor, "#0008");
    EXPECT_EQ(a.styles[1].outline, 1);
    // An outline given by its width alone leaves the colour empty, so a reader of the style can
    // tell "not given" from a colour that was written.
    EXPECT_EQ(a.styles[1].outlineColor, "");
    ASSERT_EQ(a.speakerStyles.size(), 2u);
    // The key is the name as a line of dialogue carries it, colour tag included: Ann has a colour,
    // so hers is wrapped, while Bo has none and is found by the plain name. A change to how the
    // shown name is built has to be made on both sides.
    EXPECT_EQ(a.speakerStyles[0].speaker, "<color=#e8c070>Ann</color>");
    EXPECT_EQ(a.speakerStyles[0].nameStyle, "big name");
    EXPECT_EQ(a.speakerStyles[0].textStyle, "line");
    EXPECT_EQ(a.speakerStyles[1].speaker, "Bo");
    EXPECT_EQ(a.speakerStyles[1].nameStyle, "line");
    EXPECT_EQ(a.speakerStyles[1].textStyle, "line");
}

TEST(StoryScripts, TheBlockFormOfIfIsABranchToMadeLabels) {
    const auto r = LoadScript(
        "scene S\n  if gold > 10:\n    log rich\n  elif lamp:\n    log lit\n  else:\n    log dark\n  log after\n");
    ASSERT_TRUE(r->ok) << r->Problems();
    // The else arm comes right after the branch, because a branch that matches nothing goes on to
    // the next action. Each arm but the last ends with a jump to if.2.end; the last one runs into
    // that label by itself. The text is written out in full, so it also holds the exact names and
    // order of the fields AddFieldTexts gives.
    EXPECT_EQ(Describe(*r->story),
              "scene S\n"
              "TA_Branch 1|branches|2|0||if.2.1|1|0|3|0|gold|10|0|0||if.2.2|1|1|0|0|lamp||0| name= id=0 active=1\n"
              "TA_Console 1|message|dark|varName||opt|0| name= id=0 active=1\n"
              "TA_Goto 1|labelName|if.2.end|sceneName||gotoOpt|0|gotoSceneLabel|0| name= id=0 active=1\n"
              "TA_Label 1|labelName|if.2.1| name= id=0 active=1\n"
              "TA_Console 1|message|rich|varName||opt|0| name= id=0 active=1\n"
              "TA_Goto 1|labelName|if.2.end|sceneName||gotoOpt|0|gotoSceneLabel|0| name= id=0 active=1\n"
              "TA_Label 1|labelName|if.2.2| name= id=0 active=1\n"
              "TA_Console 1|message|lit|varName||opt|0| name= id=0 active=1\n"
              "TA_Label 1|labelName|if.2.end| name= id=0 active=1\n"
              "TA_Console 1|message|after|varName||opt|0| name= id=0 active=1\n");
}

// One broken script and the start of what must be said about it. A row that gives two values
// leaves `loads` false, which means that the load has to fail.
struct Bad {
    std::string script;   // the story file
    std::string problem;  // what the first problem says, from "story/story.tale:"
    bool loads = false;   // a warning only
};

TEST(StoryScripts, BadInputIsAProblemAtItsLineAndColumn) {
    std::string deep = "scene S\n";
    for (int i = 1; i <= 10'000; ++i) deep += std::string(static_cast<size_t>(i), ' ') + "if x:\n";
    // Lines and columns are counted from 1, and a column points at the word at fault: in `  log "`
    // the quote is in column 7, so a bad byte right after it is reported at 2:8. The expected text
    // may stop anywhere, since only the beginning is compared. Rows that go on with the source
    // line and a caret also check how the place is shown.
    const Bad cases[] = {
        {"scene S\n  ely: Hi.\n", "2:3: no character \"ely\" is declared (did you mean \"eli\"?)\n    ely: Hi.\n    ^"},
        {"scene S\n  eli: a\n\tlog x\n", "3:1: a tab in the indentation: blocks are indented with spaces only"},
        {"scene S\n  log \"never closed\n", "2:7: a quoted string has no closing quote"},
        {"scene S\n  log \"\xff\"\n", "2:8: the line is not UTF-8 text (the byte \\xFF)"},
        {"scene S\n  background images/aa.png\n",
         "2:14: the image file 'images/aa.png' was not found in the game folder (did you mean \"images/a.png\"?)"},
        {"scene S\n  enter eli clam from lefft\n", "2:23: unknown TaleonSceneSide value \"lefft\""},
        {"scene S\n  wiat 2\n", "2:3: unknown statement \"wiat\" (did you mean \"wait\"?)"},
        {"scene S\n  background images/a.png fade 1 wiat\n", "2:34: unknown word \"wiat\" in a background"},
        {"scene S\n  wait soon\n", "2:8: expected the seconds (or click, key, forever) (a number) but found \"soon\""},
        {"scene S\n  nvl of\n", "2:7: expected on, off or clear after \"nvl\""},
        {"scene S\n  nvl on now\n", "2:10: unexpected \"now\" after the nvl statement"},
        {"scene S\n  do TA_Wiat\n", "2:6: unknown action type \"TA_Wiat\" (did you mean \"TA_Wait\"?)"},
        {"scene S\n  do TA_Wait waitTme=2\n", "2:14: no field \"waitTme\" here (did you mean \"waitTime\"?)"},
        {"scene S\n  enter eli calm template Elli\n", "2:27: no template named \"Elli\" (did you mean \"Eli\"?)"},
        {"scene S\n  if gold>10 -> A\n", "2:6: write blanks around the comparison"},
        {"scene S\n  set x = a + * 2\n",
         "2:15: in the expression \"a + * 2\": expected a value before \"*\"\n    set x = a + * 2\n                ^"},
        {"scene S\n  set x := (a\n", "2:14: in the expression \"(a\": expected \")\""},
        {"scene S\n  set x = two words\n", "2:15: unexpected \"words\" after the value"},
        {"scene S\n  if a + > 1 -> A\n", "2:10: in the expression \"a + > 1\": expected a value before \">\""},
        {"scene S\n  if len(a) > 1:\n    log a\n  elif b ** 2:\n    log b\n",
         "4:11: in the expression \"b ** 2\": expected a value before \"*\""},
        {"scene S\n  call .top\n", "2:8: a call goes to a label or a scene"},
        {"scene S\n  call\n", "2:7: expected what to call after \"call\""},
        {"scene S\n  return now\n", "2:10: unexpected \"now\" after return"},
        {"scene S\n  choice\n    \"a\":\n      call\n", "4:11: expected what to call"},
        {"scene S\n    log a\n  log b\n", "3:3: the indentation (2 spaces) is that of no block above"},
        {"scene S\n  log a\n    log b\n", "3:5: nothing goes in a block under this statement"},
        {"  scene S\n", "1:3: the first statement of a file is not indented"},
        {"log a\n", "1:1: a statement outside a scene"},
        {"scene S\n  elif x -> A\n", "2:3: an elif needs an if above it"},
        {"character set \"Set\"\n", "1:11: a character's short name cannot be \"set\""},
        {"design 0 x 10\n", "1:1: the design size must be greater than 0"},
        {"scene S\n  choice default 0\n    \"a\"\n", "2:10: the buttons are counted from 1"},
        {"scene S\n  eli: a\\q\n", "2:9: an unknown escape"},
        {"scene S\n  wait 1 {id=0}\n", "2:10: a pinned id is {id=N} with N a whole number from 1 to 2147483647"},
        {"scene S\n  eli: Hi {id=x}\n", "2:11: a pinned id is {id=N} with N a whole number from 1 to 2147483647"},
        {"scene S\n  do TA_Dialogue balance=2\n", "2:26: must be from -1 to 1"},
        {"scene S\n  transform eli scale 1.2 then shkae\n",
         "2:32: an unknown word \"shkae\" in the steps (to, by, scale, rotate, alpha, flip, ease, seconds, then, or a "
         "preset: bounce, shake, zoom, float); did you mean \"shake\"?"},
        {"scene S\n  move eli to right 0.5 ease slow\n", "2:30: an unknown curve \"slow\""},
        {"scene S\n  transform eli shake 2\n", "2:23: a preset takes nothing more in its step"},
        {"scene S\n  transform eli scale 2 then\n", "2:25: the last step sets nothing"},
        {"scene S\n  transform eli wait scale 2\n", "2:17: \"wait\" goes after the steps"},
        {"scene S\n  transform eli shake repeat 0\n", "2:30: a repeat is written \"repeat\""},
        {"style t colour red\n", "1:9: unknown word \"colour\" in a text style (expected font, size, color, outline, "
                                  "shadow) (did you mean \"color\"?)"},
        {"style t outline 2 #00g\n", "1:19: expected the outline's colour (#rrggbb"},
        {"style t size 0\n", "1:9: the text size must be greater than 0"},
        {"style eli_line\ncharacter ann \"Ann\" textstyle eli_lien\n",
         "2:31: no text style \"eli_lien\" is declared (did you mean \"eli_line\"?)"},
        {"scene S\n  background images/a.png wipe sideways\n",
         "2:32: a wipe moves left, right, up or down, not \"sideways\""},
        {"scene S\n  background images/a.png wipe lfet\n",
         "2:32: a wipe moves left, right, up or down, not \"lfet\" (did you mean \"left\"?)"},
        {"scene S\n  exit eli iris 1\n", "2:17: an iris goes in or out, not \"1\""},
        {"scene S\n  pose eli smile with wype left\n",
         "2:23: expected a transition after \"with\" (crossfade, fade, wipe, slide, push, iris, pixellate, dissolve) (did "
         "you mean \"wipe\"?)"},
        {"scene S\n  enter eli calm with fade\n", "2:27: expected a colour (a name, or \"#rrggbb\" in quotes) after \"fade\""},
        {"scene S\n  background images/a.png dissolve images/mask.png\n",
         "2:36: the image file 'images/mask.png' was not found in the game folder"},
        {deep, "102:102: blocks nest more than 100 deep"},
        {"scene S\n  log \"" + std::string(10'000'000, 'a'), "2:7: a quoted string has no closing quote\n    log \"aaaa"},
        {"defaults enter mirror\n", "1:16: unknown word \"mirror\" in the defaults of enter"},
        {"defaults enter fade soon\n", "1:21: expected the seconds (a number) but found \"soon\""},
        {"defaults wiat 2\n", "1:10: expected the statement the defaults are for (enter, exit, pose, background, music or image)"},
        {"defaults pose fade 1\ndefaults pose wait\n", "2:10: the defaults of pose are given twice"},
        {"scene S\n  defaults pose wait\n", "2:3: unknown statement \"defaults\""},
        {"scene S\n  background c\n",
         "2:14: no image named \"c\": a name without an extension is images/c with .png, .jpg or .jpeg"},
        {"scene S\n  sound ../v\n", "2:9: the audio file '../v' was not found"},
    };
    for (const Bad& c : cases) {
        // The script is cut to 60 characters because two of the rows are millions of characters
        // long and would bury the failure.
        SCOPED_TRACE(c.script.substr(0, 60));
        // The characters go after the script here, so that the lines a row expects are those of
        // its own text. The line break in between is needed for a row that ends in the middle of a
        // line. That "ely" is answered with "eli" shows that a declaration further down is known
        // too.
        const auto r = LoadScript(c.script + "\n" + kCharacters);
        EXPECT_EQ(r->ok, c.loads);
        // Must hold before the first problem is taken from the vector.
        ASSERT_FALSE(r->problems.empty());
        const std::string first = r->problems[0].ToString();
        const std::string expected = "story/story.tale:" + c.problem;
        // substr stops at the end of a shorter message, so a message that is cut off fails the
        // comparison and does not throw. Further problems a script causes are not compared, only
        // listed, and that list is cut to keep the output readable.
        EXPECT_EQ(first.substr(0, expected.size()), expected) << r->Problems().substr(0, 2000);
        EXPECT_LT(first.size(), 600u);  // a long line is shown in part
    }
}

// Reading goes on after an error, so that one load reports as many mistakes as it can. Nothing is
// declared in these scripts, which is why a line spoken by `eli` counts as an error as well.
TEST(StoryScripts, EveryProblemOfAFileIsReportedAndNothingLoads) {
    const auto r = LoadScript("scene S\n  ely: a\n  wiat 1\n  -> Nowhere\n  log fine\n  wait soon\n");
    EXPECT_FALSE(r->ok);
    ASSERT_EQ(r->problems.size(), 3u) << r->Problems();
    EXPECT_EQ(r->problems[0].location.line, 2);
    EXPECT_EQ(r->problems[1].location.line, 3);
    EXPECT_EQ(r->problems[2].location.line, 6);  // a jump's name is the check's to follow

    // Past the limit they are counted.
    std::string many = "scene S\n";
    // Two errors for each turn, an unknown statement and an undeclared speaker, make 300 in all.
    for (int i = 0; i < 150; ++i) many += "  wiat 1\n  eli: a\n";
    const auto counted = LoadScript(many);
    EXPECT_FALSE(counted->ok);
    // The first 100 are kept and one entry more sums up the rest: 300 - 100 = 200, and 100 + 1 =
    // 101 entries.
    ASSERT_EQ(counted->problems.size(), 101u);
    EXPECT_EQ(counted->problems.back().message, "and 200 more problems (200 errors, 0 warnings) after the first 100");
}

TEST(StoryScripts, AStoryInGameJsonAndInScriptsIsWrittenTwice) {
    TempDir dir;
    // An empty list of scenes is enough to count as a story in game.json, so the conflict does not
    // depend on what either form holds.
    dir.Write("game.json", R"({ "story": { "scenes": [] }, "objects": [] })");
    dir.Write("story/a.tale", "scene S\n");
    const auto r = Load(dir);
    EXPECT_FALSE(r->ok);
    EXPECT_NE(r->Problems().find("the story is written twice"), std::string::npos) << r->Problems();
}

TEST(StoryScripts, TheFilesAreThoseGameJsonNamesInItsOrderElseStoryTaleInNameOrder) {
    TempDir dir;
    // Written before a.tale so that the order found below cannot come from the order in which the
    // files were made.
    dir.Write("story/b.tale", "scene B\n");
    // Scene B has no label x, yet the load must succeed: loading does not follow the targets of
    // jumps.
    dir.Write("story/a.tale", "scene A\n  -> B.x\n");
    dir.Write("story/c.txt", "not a script\n");
    dir.Write("game.json", R"({ "objects": [] })");
    auto r = Load(dir);
    ASSERT_TRUE(r->ok) << r->Problems();
    ASSERT_EQ(r->story->scenes.size(), 2u);
    EXPECT_EQ(r->story->scenes[0]->name, "A");
    // c.txt is not in the list, so a file in the story folder is taken by its extension.
    EXPECT_EQ(r->places.files, (std::vector<std::string>{"story/a.tale", "story/b.tale"}));
    EXPECT_EQ(r->places.Action(0, 0, "m", false).ToString(), "story/a.tale:2:3: m");

    // The folder is the same; only game.json changes. The names are given in the reverse of the
    // alphabet, so a list that was sorted after all would put scene A first.
    dir.Write("game.json", R"({ "storyScripts": ["story/b.tale", "story/a.tale"], "objects": [] })");
    r = Load(dir);
    ASSERT_TRUE(r->ok) << r->Problems();
    EXPECT_EQ(r->story->scenes[0]->name, "B");

    // One file that is not there and one path that leads out of the folder. Both must be reported
    // by the same load, so the first must not end the reading of the list.
    dir.Write("game.json", R"({ "storyScripts": ["story/none.tale", "../a.tale"], "objects": [] })");
    r = Load(dir);
    EXPECT_FALSE(r->ok);
    EXPECT_NE(r->Problems().find("story/none.tale: cannot read the story script"), std::string::npos);
    EXPECT_NE(r->Problems().find("../a.tale: a story script must be a file of the game folder"), std::string::npos);
}

// Places are kept beside the story, under the same indexes, so that a message about a text can
// point at the line where it was written.
TEST(StoryScripts, EachTranslatableTextKeepsItsPlace) {
    const auto r = LoadScript("character eli \"Eli\"\nscene S\n  eli: Hi.\n  choice\n    \"One\" -> A\n    \"Two\"\n  label A\n");
    ASSERT_TRUE(r->ok) << r->Problems();
    // Turns a place into "line:column", so that one comparison shows both numbers when it fails.
    const auto place = [](const StoryPlaces::Place& p) { return std::to_string(p.line) + ":" + std::to_string(p.column); };
    EXPECT_EQ(place(*r->places.ActionPlace(0, 0)), "3:3");  // the line, with its text
    ASSERT_EQ(r->places.captions.size(), 1u);
    // The number is the index of the action in its scene: the line of dialogue is action 0 and the
    // choice is action 1.
    EXPECT_EQ(r->places.captions[0].action, 1u);
    ASSERT_EQ(r->places.captions[0].buttons.size(), 2u);
    EXPECT_EQ(place(r->places.captions[0].buttons[0]), "5:5");
    EXPECT_EQ(place(r->places.captions[0].buttons[1]), "6:5");
    ASSERT_EQ(r->places.characterNames.size(), 1u);
    EXPECT_EQ(r->places.characterNames[0].first, "Eli");
    // The column is that of the opening quote of the shown name: `character eli ` takes 14
    // characters, so the quote is in column 15.
    EXPECT_EQ(place(r->places.characterNames[0].second), "1:15");
}

// A JSON example's story, written by hand as a script in
// tests/fixtures/scripts, plays its recorded run: the dumps of the state
// and the log are the same for both forms.
void ExpectPlaysAsRecorded(const std::string& example) {
    const auto game = kSource / "examples" / example;
    TempDir dir;
    nlohmann::json json = nlohmann::json::parse(ReadFile(game / "game.json"));
    // The story has to go from game.json before the script is added, or the load would report a
    // story written twice. Erasing a key that is not there does nothing, so this also works for an
    // example that keeps its story in scripts.
    json.erase("story");
    dir.Write("game.json", json.dump(1));
    dir.Write("story/" + example + ".tale", ReadFile(kSource / "tests/fixtures/scripts" / (example + ".tale")));
    // The same input script and the same expected output serve both forms. The store is put in the
    // temporary folder, so that the run starts without saves from earlier runs and leaves none in
    // the example's folder.
    const auto r = testing::RunTaleon("run " + dir.path().string() + " --script " +
                                      (game / (example + ".script")).string() + " --store " +
                                      (dir.path() / "store.sqlite").string());
    EXPECT_EQ(r.status, 0);
    // The whole output is compared, so one changed line of the dump or the log is a failure.
    EXPECT_EQ(r.output, ReadFile(game / (example + ".expected")));
    // The saves of one form load in the other: the story's fingerprint,
    // which a slot records, is the same.
    const auto script = Load(dir);
    ASSERT_TRUE(script->ok) << script->Problems();
    // Taken before the second load below makes another world.
    const savedgame::StoryFingerprint fromScript = savedgame::FingerprintOf(*script->story);
    // The example as it is written (game.json's story, or its own scripts).
    TempDir jsonDir;
    std::filesystem::copy_file(game / "game.json", jsonDir / "game.json");
    // An example whose story is in game.json has no such folder, and copying one that does not
    // exist would throw.
    if (std::filesystem::exists(game / "story"))
        std::filesystem::copy(game / "story", jsonDir / "story", std::filesystem::copy_options::recursive);
    const auto jsonForm = Load(jsonDir);
    ASSERT_TRUE(jsonForm->ok) << jsonForm->Problems();
    // The story is filled in through a pointer in the options, so it is checked by itself before
    // it is followed.
    ASSERT_NE(jsonForm->story, nullptr);
    const savedgame::StoryFingerprint fromJson = savedgame::FingerprintOf(*jsonForm->story);
    // The two parts are compared apart, so a failure tells whether the shape of the story or its
    // content differs between the forms.
    EXPECT_EQ(fromScript.structure, fromJson.structure);
    EXPECT_EQ(fromScript.content, fromJson.content);
}

TEST(StoryScripts, TheDialogueExampleWrittenAsAScriptPlaysAsRecorded) { ExpectPlaysAsRecorded("dialogue"); }
TEST(StoryScripts, TheBranchingExampleWrittenAsAScriptPlaysAsRecorded) { ExpectPlaysAsRecorded("branching"); }

TEST(StoryScripts, CheckReportsAScriptGamesActionsAtTheirLines) {
    TempDir dir;
    WriteAssets(dir);
    dir.Write("game.json", std::string("{ ") + kObjects + " }");
    dir.Write("story/s.tale", std::string(kCharacters) +
                                  "scene S\n  enter eli smyle\n  text _GameObjects_/Door x\n  label L\n  -> L\n");
    // These findings come from checks after the reading: the script itself has no mistake in its
    // form, and one run reports both warnings and an error.
    const auto r = testing::RunTaleon("check " + dir.path().string());
    EXPECT_NE(r.output.find("warning: story/s.tale:4:3: the template \"Eli\" has no pose \"smyle\" (did you mean "
                            "\"smile\"?)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("error: story/s.tale:5:3: TA_UIText: the target \"_GameObjects_/Door\" has no Text"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("warning: story/s.tale:6:3: these actions loop without a wait"), std::string::npos)
        << r.output;
    // A broken jump is an error at the line that names it: a button's at its caption.
    dir.Write("story/s.tale", std::string(kCharacters) +
                                  "scene S\n  choice\n    \"a\" -> Nowher\n  label Nowhere\n  -> scene T\n");
    const auto jumps = testing::RunTaleon("check " + dir.path().string());
    // A finding of the kind "error" has to make the command fail, so that a script that calls it
    // can tell without reading the output.
    EXPECT_NE(jumps.status, 0);
    EXPECT_NE(jumps.output.find("error: story/s.tale:5:5: scene 'S', action 0 (TA_Buttons), button 1, entry 1: jumps to "
                                "the label \"Nowher\", which scene 'S' does not have; did you mean \"Nowhere\"?"),
              std::string::npos)
        << jumps.output;
    // Scene T is not declared in this script. The jump is action 2 because the choice and the
    // label come before it, and the message names the nearest label above as a second way to find
    // it.
    EXPECT_NE(jumps.output.find("error: story/s.tale:7:3: scene 'S', label 'Nowhere', action 2 (TA_Goto): jumps to "
                                "the scene \"T\""),
              std::string::npos)
        << jumps.output;
    dir.Write("story/s.tale", std::string(kCharacters) + "scene S\n  choice\n    \"" + std::string(400, 'w') + "\"\n");
    const auto texts = testing::RunTaleon("check " + dir.path().string());
    EXPECT_NE(texts.output.find("warning: story/s.tale:4:3: scene \"S\" action 0, language default: "), std::string::npos)
        << texts.output;
    // A story that does not read runs nothing.
    dir.Write("story/s.tale", "scene S\n  log \"never closed\n");
    // A run needs a script of input, but the failing load has to end the command before this one
    // matters.
    dir.Write("nothing.script", "frames 1\n");
    const auto run = testing::RunTaleon("run " + dir.path().string() + " --script " + (dir / "nothing.script").string());
    EXPECT_NE(run.status, 0);
    // The line break and two blanks at the end of the expected text stand for the source line
    // shown under the message, so the run has to print more than the message alone.
    EXPECT_NE(run.output.find("story/s.tale:2:7: a quoted string has no closing quote\n  "), std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace taleon

namespace taleon {
namespace {

// A script game's game.json may hold nothing but its title: the roots the
// runner looks for are made, and the game plays without an error.
TEST(StoryScripts, AGameJsonWithoutObjectsPlays) {
    testing::TempDir dir;
    dir.Write("game.json", R"({ "title": "Bare" })");
    dir.Write("story/s.tale", "scene S\n  \"Hello.\"\n");
    // Starts the game and goes on until the one line of dialogue is shown, so the run depends on
    // the story really playing and not only on the load.
    dir.Write("run.script", "call StartNewGame\nadvance until line Hello\n");
    const auto run = testing::RunTaleon("run " + dir.path().string() + " --script " + (dir / "run.script").string() +
                                        " --store " + (dir / "store.sqlite").string());
    EXPECT_EQ(run.status, 0);
    // The exit status alone would not show an error that was only logged, so the word must not
    // occur anywhere in the output.
    EXPECT_EQ(run.output.find("error"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace taleon
