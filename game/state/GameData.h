// GameData: the item catalogue read from "items.json" at first use, with the per-game selection
// state of six slots, a mix record, the current slot and the chosen item. The home scene and the
// mixing stations only clear that state. A missing or unusable "items.json" leaves an empty
// catalogue and empty slot records (one log line); the game plays on.
#pragma once

#include <array>

#include "engine/base/Value.h"

class GameData {
public:
    static constexpr int kSlotCount = 6;
    static constexpr const char* kCatalogueFile = "items.json";

    static GameData* getInstance();

    // Every slot record empty, every style 2, current slot 1, chosen id 2, kind 1, mix record empty.
    void reset();
    // The mix record and every slot record emptied; the rest is kept.
    void reset2();
    // Mixing has ended: what was in the bowl is forgotten.
    void clearMixRecord() { mixRecord_.clear(); }

    int getKind() const { return kind_; }
    int getSlotStyle(int slot) const;
    const engine::ValueMap& getSlotRecord(int slot) const;
    engine::ValueMap& getMixRecord() { return mixRecord_; }
    const engine::ValueMap& getMixRecord() const { return mixRecord_; }
    const engine::ValueVector& getCatalogue() const { return catalogue_; }
    int getCurrentSlot() const { return currentSlot_; }
    void setCurrentSlot(int slot);
    int getChosenId() const { return chosenId_; }
    void setChosenId(int id) { chosenId_ = id; }

    // Forgets everything and reads the catalogue again, as at first use (tests, a new data folder).
    void recreate();

private:
    GameData();

    int kind_ = 0;
    std::array<int, kSlotCount> slotStyles_{};
    std::array<engine::ValueMap, kSlotCount> slotRecords_;
    engine::ValueMap mixRecord_;
    engine::ValueVector catalogue_;
    int currentSlot_ = 1;
    int chosenId_ = 2;
};
