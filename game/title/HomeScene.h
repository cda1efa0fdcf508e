// HomeScene: the title screen, first after launch and where every home control returns. It shows
// the title over a bubbling background with play, gallery and privacy buttons, and a small
// parents' button beside the privacy one (the parents' panel, behind the parental gate). Each time
// it becomes active it clears the catalogue's per-game state and chimes; the first one of a run
// starts the music, later ones now and then ask the host for the rating dialog.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class HomeScene : public engine::Layer {
public:
    static constexpr float kRatingChance = 0.3f;   // per later visit, until the player agreed

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();
    bool init() override;
    void onEnter() override;
    std::string getDescription() const override { return "HomeScene"; }

    // Whether this scene found "First" true when it was built: the first home scene of the run.
    bool isFirstVisit() const { return firstVisit_; }

protected:
    HomeScene() = default;

private:
    void buildLayout();
    void onPlayPressed();
    void onGalleryPressed();
    void onPrivacyPressed();
    void onParentsPressed();   // the gate, then the parents' panel

    bool firstVisit_ = false;
};
