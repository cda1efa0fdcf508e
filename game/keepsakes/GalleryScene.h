// GalleryScene: the saved pictures as a strip of full-screen pages, in number order, that the
// player swipes through; missing or unreadable files are skipped without a gap. With no picture it
// shows the empty gallery and a back button. Pictures are found by their PNG headers and only the
// pages near the one shown are decoded, so the gallery stays fast and small however many there are.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Size.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace engine {
class Node;
class Sprite;
class Touch;
}  // namespace engine

class GalleryScene : public engine::LayerColor {
public:
    static constexpr float kHeaderHeight = 90;          // the white band over the pictures' tops
    static constexpr float kSwipeTopMargin = 100;       // touches this close to the top are the header's
    static constexpr float kPageSlideSeconds = 0.5f;
    static constexpr float kFontSize = 42;
    static constexpr int kTitleZ = 5;

    static engine::RefPtr<engine::Scene> createScene();
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "GalleryScene"; }

    bool isEmptyGallery() const { return pages_.empty(); }
    size_t getPageCount() const { return pages_.size(); }
    int getPage() const { return page_; }
    bool isSwiping() const { return swiping_; }
    float getStripMinX() const { return stripMinX_; }
    engine::Node* getStrip() const { return strip_; }
    // The picture numbers shown, page by page.
    std::vector<int> getPageNumbers() const;
    // How many pages hold a decoded picture right now (the ones near the page shown).
    size_t getDecodedPageCount() const;
    bool isPageDecoded(size_t index) const;

protected:
    GalleryScene() = default;

private:
    struct Page {
        int number = 0;
        std::string path;
        engine::Size size;                 // from the file's header
        engine::RefPtr<engine::Sprite> sprite;
        bool decoded = false;
    };

    void buildEmptyLayout(float w, float h);
    void buildPagesLayout(float w, float h);
    void findPictures();
    void placePages();
    // Decodes the pages within one of the strip's position, releases the others; drops a page
    // whose picture turns out unreadable.
    void keepPagesNear(float stripPageX);
    bool decodePicture(Page& page);
    void releasePicture(Page& page);
    void dropPage(size_t index);

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled(engine::Touch* touch);
    void settle(float dx);
    void goHome(const char* control);

    std::vector<Page> pages_;
    engine::Node* strip_ = nullptr;   // owned by this layer
    int page_ = 0;
    bool swiping_ = false;
    float startX_ = 0;
    float stripMinX_ = 0;
    float pageWidth_ = 768;
    float lastKeptX_ = 1;   // the strip position the decoded set was last chosen for (1: none yet)
};
