#include "game/widgets/FailedSign.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Node.h"

namespace {
constexpr int kSignActionTag = 7301;   // so a second sign restarts the first
}  // namespace

void showFailedSign(engine::Node* node) {
    if (!node) return;
    constexpr float kShakeDegrees = 12, kShakeStepSeconds = 0.06f, kGreySeconds = 1.5f;
    constexpr uint8_t kGrey = 120;
    node->stopActionByTag(kSignActionTag);
    node->setColor({kGrey, kGrey, kGrey});
    engine::RefPtr<engine::Node> kept(node);
    engine::RefPtr<engine::Action> sign = engine::Sequence::create(
        engine::RotateBy::create(kShakeStepSeconds, kShakeDegrees),
        engine::RotateBy::create(2 * kShakeStepSeconds, -2 * kShakeDegrees),
        engine::RotateBy::create(2 * kShakeStepSeconds, 2 * kShakeDegrees), engine::RotateTo::create(kShakeStepSeconds, 0),
        engine::DelayTime::create(kGreySeconds), engine::CallFunc::create([kept]() { kept->setColor({255, 255, 255}); }));
    sign->setTag(kSignActionTag);
    node->runAction(sign);
}
