#pragma once
// The route explorer: plays every path of a story headless and reports where
// the paths go. It drives an open game session as a player would, but never
// waits: every line is ended at once, every countdown and wait is passed,
// and at each choice, hotspot wait and clickable object it takes every
// option in turn. The session's play state (GameSession::Capture) is taken
// where the story stops, and the state is put back (Restore) for each
// option after the first; stops whose story position, variables, switches
// and stage are the same are one state (the play state's hash and ==), so a
// story whose choices rejoin is walked once per state, not once per path.
//
// What a walk leaves out of a state: the dialogue log and the lines seen
// (they never change where the story goes; the walk empties them at each
// stop so that a capture copies none) and the random source. A story that
// draws random numbers is walked with the draws of a fixed seed; a step
// that picks whole numbers of a small range (16 values or fewer) is taken
// with every pick, and one that draws otherwise (a fraction, a wide range)
// is also taken with a few other fixed seeds (ExploreOptions::randomTries),
// the same ones on every walk. What a save does not hold either (a
// sound playing, a hotspot overlay shown without a wait) is not carried to
// the options taken after a restore.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "presenters/common/GameSession.h"

namespace taleon {

struct ExploreOptions {
    // The most states walked; the walk stops there and says so (a story
    // whose variables count without bound has no end of states).
    size_t maxStates = 250'000;
    // The most choices along a path (stops with more than one option);
    // none: no bound. A state past it is reached but not walked on.
    std::optional<int32_t> depth;
    // The random source is seeded with it as the walk starts: the same
    // seed, the same walk.
    std::uint32_t seed = 0;
    // How many ways a step that draws random numbers is taken: with the
    // draws that follow from the seed, then with those of randomTries - 1
    // other fixed seeds. 1 takes each step once.
    int32_t randomTries = 16;
    // Called every `progressEvery` states walked with the number of states
    // and of options still to take, for a progress line on long walks.
    std::function<void(size_t states, size_t pending)> progress;
    size_t progressEvery = 4096;
};

// An action of the story, as the report names it.
struct ExplorePlace {
    int32_t sceneIdx = -1;
    std::string scene;     // the scene's name
    int32_t actionIdx = -1;  // -1: the scene as a whole
    std::string type;      // "TA_Dialogue"
    std::string label;     // the nearest TA_Label at or before it; empty when none
    std::string text;      // the action's display label (":: Good morning")
    // scene 'Shore', label 'Farewell', action 31 (TA_Dialogue) ":: Go on now"
    std::string ToString() const;
};

// One choice taken on a path: where, and which option.
struct ExploreStep {
    ExplorePlace at;
    // "choose 2: Ask about the storm", "click hotspot 1 of 'Room'",
    // "click _GameObjects_/Room/Lantern/Click", "timeout: button 3",
    // "random draws 4" (the step taken again with another seed).
    std::string option;
};
using ExplorePath = std::vector<ExploreStep>;

struct ExploreEnding {
    ExplorePlace last;   // the last stop the player saw before the story ended
    ExplorePlace ended;  // the scene in which it ended
    ExplorePath choices;  // one shortest (fewest choices) sequence that ends so
    size_t states = 0;    // end states reached this way (they differ in variables)
};

struct ExploreDeadEnd {
    // "line" (nothing shows it, so nothing ends it), "choice" (no button to
    // press), "hotspots" (nothing to click), "wait" (nothing ends it),
    // "stands" (the story stands at an action that is not waiting for
    // anything, as after a jump that went nowhere), "spin" (actions without
    // end and without a wait: the runner stopped the story).
    std::string kind;
    ExplorePlace at;
    std::string message;
    ExplorePath choices;
};

// A round of stops, none of which offers a choice: once in it, the player
// goes round for ever.
struct ExploreLoop {
    ExplorePlace at;   // the stop where the shortest path enters it
    size_t stops = 0;  // how many stops one round has
    std::vector<ExplorePlace> round;  // the stops of one round, in order
    ExplorePath choices;
};

// An error or warning the game logged on a path.
struct ExploreProblem {
    bool warning = false;
    std::string message;
    ExplorePlace at;     // the stop the step that logged it started from (none: the start)
    std::string option;  // the option taken there
    ExplorePath choices;  // the choices before that stop
    size_t times = 0;     // steps that logged it
};

// The values a variable (or switch, "on" and "off") takes over every state.
struct ExploreValues {
    std::string name;
    std::vector<std::string> values;  // numbers in numeric order first, then texts
};

struct ExploreReport {
    bool started = false;   // the story could be started (else `why`)
    std::string why;
    size_t states = 0;      // distinct states walked
    size_t steps = 0;       // options taken (each a step of the story)
    // Every state was walked; false when --max-states or --depth cut the
    // walk short (`stoppedBy` says which): the lists below are then those
    // of the part walked.
    bool complete = true;
    std::string stoppedBy;
    std::vector<ExploreEnding> endings;
    std::vector<ExplorePlace> unreachedScenes;
    std::vector<ExplorePlace> unreachedLabels;
    std::vector<ExploreDeadEnd> deadEnds;
    std::vector<ExploreLoop> loops;
    std::vector<ExploreProblem> problems;
    std::vector<ExploreValues> variables;
    std::vector<ExploreValues> switches;
};

// Starts a new game in `session` (open, on its first frame, as Open leaves
// it) and walks it as described above. The session is left wherever the
// walk ended; it is of no further use for play. The story's lines of log
// (errors, warnings, plain lines) are taken by the walk, not passed on.
ExploreReport ExploreStory(GameSession& session, const ExploreOptions& options = {});

// The report as text for a person (one finding a line, each path indented
// under it) or, with `json`, as one JSON object.
void WriteExploreReport(const ExploreReport& report, std::ostream& out, bool json);

}  // namespace taleon
