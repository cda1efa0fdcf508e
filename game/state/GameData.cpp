/*
 * Keeps a record and a style for each slot, plus a mix record, the current slot, a chosen id and a
 * kind. recreate(), which the constructor runs, loads the catalogue and copies its first item into
 * every slot; reset() and reset2() empty the records and leave the catalogue loaded. The slot
 * getters answer an out-of-range index with a default, while setCurrentSlot() refuses it.
 */
#include "game/state/GameData.h"

#include "engine/system/Log.h"
#include "game/state/JsonValueFile.h"

namespace {
constexpr int kDefaultStyle = 2;
constexpr int kDefaultSlot = 1;
constexpr int kDefaultChosenId = 2;
// getSlotRecord() returns a reference, so its out-of-range answer must be a map that outlives the
// call.
const engine::ValueMap kNoRecord;
}  // namespace

GameData* GameData::getInstance() {
    static GameData* instance = new GameData();   // lives as long as the process
    return instance;
}

GameData::GameData() { recreate(); }

void GameData::recreate() {
    for (engine::ValueMap& record : slotRecords_) record.clear();
    mixRecord_.clear();
    catalogue_ = getValueVectorFromJson(kCatalogueFile);

    // The first item seeds every slot; without one the slots stay empty, as after reset().
    const engine::ValueMap* first = nullptr;
    if (!catalogue_.empty() && catalogue_.front().getType() == engine::Value::Type::Map)
        first = &catalogue_.front().asValueMap();
    if (!first)
        engine::log::warn("GameData: '", kCatalogueFile, "' holds no item to start from; the catalogue is empty");
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (first) slotRecords_[slot] = *first;
        slotStyles_[slot] = kDefaultStyle;
    }
    currentSlot_ = kDefaultSlot;
    chosenId_ = kDefaultChosenId;
    kind_ = 0;
}

void GameData::reset() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        slotRecords_[slot].clear();
        slotStyles_[slot] = kDefaultStyle;
    }
    currentSlot_ = kDefaultSlot;
    chosenId_ = kDefaultChosenId;
    // recreate() sets 0 here, so the two leave different states even when the catalogue is empty.
    kind_ = 1;
    mixRecord_.clear();
}

// Clears records only: styles, current slot, chosen id and kind keep their values, unlike in
// reset().
void GameData::reset2() {
    mixRecord_.clear();
    for (engine::ValueMap& record : slotRecords_) record.clear();
}

int GameData::getSlotStyle(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return kDefaultStyle;
    return slotStyles_[slot];
}

const engine::ValueMap& GameData::getSlotRecord(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return kNoRecord;
    return slotRecords_[slot];
}

void GameData::setCurrentSlot(int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        engine::log::warn("GameData: no slot ", slot, "; the current slot stays ", currentSlot_);
        return;
    }
    currentSlot_ = slot;
}
