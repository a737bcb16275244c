#pragma once
// What a component kind's reader reads from: the component's JSON object in
// game.json and where it is (see ComponentKind::read).
#include "content/detail/Reader.h"

namespace taleon {

struct ComponentSchema;

class ComponentSource {
public:
    const detail::Reader& r;
    detail::Element e;              // the component object, "type" included
    const detail::PathFrame* at;    // its place, for problems
    // When set, the reader only describes the kind's fields there (see
    // content/detail/ComponentFields.h); nothing is read.
    ComponentSchema* schema = nullptr;
};

namespace detail {
// Registers the platform's and the game's kinds (their modules' own calls)
// and the engine's, and gives every kind a game project may name its
// reader. Called by the loader before it reads components; running it
// again changes nothing.
void RegisterComponentReaders();
}  // namespace detail

}  // namespace taleon
