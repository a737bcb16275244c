#pragma once
#include "content/detail/Reader.h"
#include "engine/story/TaleonAction.h"

namespace taleon::detail {

// Reads the "story" object into `asset`; problems go to the reader.
void ReadStory(const Reader& r, Element e, const PathFrame* at, TaleonDataAsset& asset);
// Reads an action list (of a button, a hotspot or a clickable object).
bool ReadOptDefs(const Reader& r, Element e, const PathFrame* at, std::vector<TaleonActionOptDef>& out);

}  // namespace taleon::detail
