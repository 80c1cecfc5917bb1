/*
 * Holds one replaceable callback in a function-local static and asks it anew on each call, caching
 * no options.
 */
#include "pictureviewoptions.h"

namespace {
std::function<PictureViewOptions()>& lookup()
{
    static std::function<PictureViewOptions()> f;
    return f;
}
}  // namespace

PictureViewOptions GetPictureViewOptions() { return lookup() ? lookup()() : PictureViewOptions{}; }

void SetPictureViewOptionsLookup(std::function<PictureViewOptions()> f) { lookup() = std::move(f); }
