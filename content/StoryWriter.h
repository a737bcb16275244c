#pragma once
// Writers of the story model (TaleonDataAsset) in the two forms a game's
// story may be written in: story scripts (docs/story-scripts.md) and
// game.json's "story". Both walk the lists the readers walk (ActionTypes,
// each type's Fields(), TaleonAction::BaseFields()), and what they write
// reads back as the same story, field by field: a field that keeps its
// default is left out, as a reader leaves it at its default.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/story/TaleonAction.h"

namespace taleon {

// One story script: its path in the game folder ("story/shore.tale") and
// its text.
struct StoryScriptFile {
    std::string name;
    std::string text;
};

// The story as scripts: the story settings that differ from their
// defaults, the characters and the hotspot overlays, then the scenes in
// their order. A short story (up to a hundred actions) is one file,
// "story/story.tale"; a longer one has the declarations in
// "story/game.tale" (when there are any) and one file a scene, named
// after it ("story/keepers-room.tale"), in the order of the scenes. The characters are found in the story: one
// for each speaker of its lines (its name, colour and usual portrait) and
// for each name a character enters, leaves or poses with (the template it
// enters from); a line or a stage action is then written with the
// character's short name. Each action is written as the short statement
// that says exactly that action, else as `do TYPE field=value ...` with the
// fields that differ from their defaults. False when something of the
// story cannot be written in a script (a text with a carriage return, a
// hotspot entry of no kind): `problems` then says what and where, and
// `files` is left as it was. The options most stage statements of one
// kind share (an enter's move and fade, a pose's fade, how backgrounds
// fit, ...) go on a `defaults` line, and each statement writes only where
// it differs. `folder` is the game folder the scripts are read in: a
// portrait the reader finds there by the character's short name
// (images/portraits/SHORT.png) is left out of its `character` line, and a
// character without one where that file is there is written with
// `portrait none`; a template named as the character is shown is left out.
bool WriteStoryScripts(const TaleonDataAsset& story, const std::filesystem::path& folder,
                       std::vector<StoryScriptFile>& files, std::vector<std::string>& problems);

// The story as the JSON text of game.json's "story" member (an object),
// laid out as a member of the file's top-level object (its inner lines
// indented by two spaces a level from there): one action a line, with its
// "type" and the fields that differ from their defaults.
std::string WriteStoryJson(const TaleonDataAsset& story);

}  // namespace taleon
