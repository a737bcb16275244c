#pragma once
#include "content/detail/Reader.h"
#include "engine/story/TaleonAction.h"

namespace taleon::detail {

// Reads the "story" object on demand into `asset`; problems go to the
// reader (text that is not JSON sets its `malformed`).
void ReadStory(const Reader& r, Value e, const PathFrame* at, TaleonDataAsset& asset);
// Reads an action list (of a button, a hotspot or a clickable object).
bool ReadOptDefs(const Reader& r, Element e, const PathFrame* at, std::vector<TaleonActionOptDef>& out);

}  // namespace taleon::detail
