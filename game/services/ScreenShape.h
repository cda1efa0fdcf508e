// ScreenShape: the one question many layouts ask of the visible size: is this a short screen
// (h / w below 1.5, tablet-like), where several scenes use other positions or scales.
#pragma once

#include "engine/director/Director.h"

inline bool isShortScreen() {
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    return visible.height / visible.width < 1.5f;
}
