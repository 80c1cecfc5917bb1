#pragma once
// The album view's two display options that the picture code follows: trimming photos to the
// aspect ratio of their frames ("表示/印刷時にトリミング(&D)") and centring them
// ("写真センタリング(&C)"). The album view registers where they are read; until it does (and in
// tests that set nothing) both are off. UI thread.
#include <functional>

struct PictureViewOptions {
    int trim = 0;
    int centre = 0;
};

PictureViewOptions GetPictureViewOptions();
// Empty restores the default (both off).
void SetPictureViewOptionsLookup(std::function<PictureViewOptions()> lookup);
