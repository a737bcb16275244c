#pragma once
// What a component kind's reader reads from: the component's JSON object in
// game.json and where it is (see ComponentKind::read).
#include "content/detail/Reader.h"

namespace taleon {

class ComponentSource {
public:
    const detail::Reader& r;
    detail::Element e;              // the component object, "type" included
    const detail::PathFrame* at;    // its place, for problems
};

namespace detail {
// Gives every kind a game project may name its reader (the platform's and
// the game's kinds are registered before, without one). Called by the
// loader before it reads components; running it again changes nothing.
void RegisterComponentReaders();
}  // namespace detail

}  // namespace taleon
