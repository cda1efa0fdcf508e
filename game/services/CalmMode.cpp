/*
 * Keeps one stored switch and turns it into three game-wide settings; set() stores the value
 * before calling apply(), which reads it back from the store.
 */
#include "game/services/CalmMode.h"

#include "engine/actions/ActionManager.h"
#include "engine/director/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/system/SettingsStore.h"
#include "game/services/SoundManager.h"

namespace CalmMode {

bool isOn() { return engine::SettingsStore::getInstance().getBoolForKey(kKey, false); }

void set(bool on) {
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    settings.setBoolForKey(kKey, on);
    settings.flushInBackground();
    apply();
}

void apply() {
    bool on = isOn();
    engine::ParticleSystem::setEmissionAllowed(!on);
    // Both states assign a value, so switching calm mode off puts the speed back to 1.0.
    engine::Director::getInstance()->getActionManager().setSpeed(on ? kActionSpeed : 1.0f);
    SoundManager::sharedSoundManager()->setEffectsGain(on ? kEffectsGain : 1.0f);
}

}  // namespace CalmMode
