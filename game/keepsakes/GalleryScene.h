// GalleryScene: the saved pictures as a strip of full-screen pages, in number order, that the
// player swipes through; missing or unreadable files are skipped without a gap. With no picture it
// shows the empty gallery and a back button. The pictures come from the picture index (no listing
// of the folder), only the pages near the one shown have a sprite and a read header, and only the
// nearest are decoded, on the background worker, so the gallery opens, swipes and stays small the
// same with two pictures or twenty thousand; a page whose picture is still on its way shows the
// white page. Pictures added or removed behind the game's back show within half a second.
// A picture the player saved a moment ago whose file is not written yet is shown from the pixels
// the picture store keeps, so it is never missing. A long press on a page lets a parent remove
// its picture (PictureRemoval).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Size.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "game/keepsakes/PictureRemoval.h"

namespace engine {
class Image;
class Node;
class Sprite;
class Texture2D;
class TextureLoad;
class Touch;
}  // namespace engine

class GalleryScene : public engine::LayerColor {
public:
    static constexpr float kHeaderHeight = 90;          // the white band over the pictures' tops
    static constexpr float kSwipeTopMargin = 100;       // touches this close to the top are the header's
    static constexpr float kPageSlideSeconds = 0.5f;
    static constexpr float kFontSize = 42;
    static constexpr int kTitleZ = 5;
    // Each picture hangs in a wooden frame, shrunk to fit between the header and the page dots.
    static constexpr float kFrameWood = 18;       // the frame's width around the picture
    static constexpr float kFrameGap = 14;        // between the frame and the header
    static constexpr float kDotsBandHeight = 70;  // the dots' band along the bottom edge
    static constexpr int kMostDots = 9;           // more pages show the nine around the one shown
    static constexpr float kCheckSeconds = 0.5f;   // how often the folder is looked at while open

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();
    ~GalleryScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "GalleryScene"; }

    bool isEmptyGallery() const { return pages_.empty(); }
    size_t getPageCount() const { return pages_.size(); }
    int getPage() const { return page_; }
    bool isSwiping() const { return swiping_; }
    float getStripMinX() const { return stripMinX_; }
    // The scale each picture is shown at in its frame, for a picture of this size.
    static float frameScale(engine::Size picture, engine::Size visible);
    // The page numbers (from 0) the dots stand for, left to right, and the one marked as shown.
    std::vector<int> getDotPages() const { return dotPages_; }
    int getMarkedDot() const { return markedDot_; }
    engine::Node* getStrip() const { return strip_; }
    // The picture numbers shown, page by page.
    std::vector<int> getPageNumbers() const;
    // How many pages hold a decoded picture right now (the ones near the page shown).
    size_t getDecodedPageCount() const;
    bool isPageDecoded(size_t index) const;
    // True while the page's picture is being decoded in the background.
    bool isPageWaiting(size_t index) const;

    // The swipe's touch handlers, wired to the layer by engine::listenToTouches.
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled(engine::Touch* touch);

protected:
    GalleryScene() = default;

private:
    struct Page {
        int number = 0;
        bool sized = false;                // its header was read
        engine::Size size;                 // from the file's header
        engine::RefPtr<engine::Sprite> sprite;   // only near the page shown
        bool decoded = false;
        std::shared_ptr<engine::TextureLoad> load;   // set while its picture is on its way
    };

    void buildEmptyLayout(float w, float h);
    void buildPagesLayout(float w, float h);
    void findPictures();
    std::vector<int> pictureNumbers() const;   // on disk and being written, less the unreadable ones
    void placePages();
    // Reads the page's header once and gives it its sprite on the strip; false when the file is no
    // picture the game shows (logged): the caller drops the page.
    bool preparePage(size_t index);
    void releaseSprite(Page& page);
    size_t indexOf(int number) const;   // pages_.size() when no page has it
    // The pictures on disk changed behind the gallery's back: the pages follow, the one shown stays.
    void followPictures();
    // Asks for the pictures of the pages within one of the strip's position and of the page it is
    // sliding to, nearest first; releases the others and cancels their decodes.
    void keepPagesNear(float atPage);   // atPage: the strip's position in pages
    float stripPageX() const;
    bool decodePictureNow(Page& page);   // at opening only: the first page is whole in the first frame
    void requestPicture(Page& page);
    // On the main thread: gives the page its picture, or drops the page whose file did not decode.
    void pictureArrived(int number, const engine::RefPtr<engine::Texture2D>& texture);
    bool showPicture(Page& page, const engine::Image& premultiplied);   // false: no texture could be made
    void showTexture(Page& page, engine::Texture2D* texture);
    void releasePicture(Page& page);
    void dropPage(size_t index);

    void frame(Page& page);           // the frame, drawn around the picture's box
    void showDots();                  // the dots for page_
    void settle(float dx);
    void goHome(const char* control);
    void askToRemovePage();            // a long press: the gate, then the confirmation
    void removePage(int number);       // its file has gone to the removed folder
    void showRemovalFailed(int number);   // the file could not move: the page shows the failed sign

    PictureRemoval removal_;
    std::vector<Page> pages_;         // ascending by number
    std::vector<int> live_;           // the numbers of the pages with a sprite or a load
    std::set<int> unreadable_;        // dropped: they do not come back with the next change
    int indexListener_ = -1;
    bool picturesChanged_ = false;
    float sinceCheck_ = 0;
    engine::Node* strip_ = nullptr;   // owned by this layer
    int page_ = 0;
    bool swiping_ = false;
    float startX_ = 0;
    float stripMinX_ = 0;
    float pageWidth_ = 768;
    engine::Node* dots_ = nullptr;     // owned by this layer
    std::vector<int> dotPages_;
    int markedDot_ = -1;
    float lastKeptX_ = 1;   // the strip position the decoded set was last chosen for (1: none yet)
};
