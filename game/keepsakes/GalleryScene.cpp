// Gallery: a white screen whose strip holds one page per saved picture, w apart. The finger drags
// the strip one to one between its ends; lifting it turns at most one page the way it moved (a
// touch that ends where it began keeps its page) and the strip slides to that page in 0.5 s, so
// it always comes to rest on a whole picture. Sections: building, finding and decoding pictures,
// touches, leaving.
#include "game/keepsakes/GalleryScene.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/MoveTo.h"
#include "engine/system/Log.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/system/Trace.h"
#include "game/keepsakes/PictureIndex.h"
#include "game/keepsakes/PictureStore.h"
#include "game/services/SceneExit.h"
#include "game/services/SceneHolding.h"
#include "game/widgets/Button.h"
#include "game/widgets/FailedSign.h"

using engine::RefPtr;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr const char* kSceneName = "GalleryScene";
constexpr const char* kFont = "Helvetica";
constexpr float kTitleHeightFraction = 0.75f;        // the empty gallery's title at 3h/4
constexpr float kPlaceholderReferenceHeight = 1152;  // the empty gallery grows with taller screens
constexpr float kButtonMargin = 10;
constexpr float kDoneLeftMargin = 20;
const engine::Color4B kWhite{255, 255, 255, 255};
const engine::Color4B kBlack{0, 0, 0, 255};
const engine::Color4B kBlue{0, 0, 255, 255};

std::string pageName(size_t index) { return "page-" + std::to_string(index + 1); }

}  // namespace

// --- Building ---

RefPtr<engine::Scene> GalleryScene::createScene() {
    return sceneHolding(new GalleryScene());
}

bool GalleryScene::init() {
    setColor({kWhite.r, kWhite.g, kWhite.b});
    setOpacity(kWhite.a);
    if (!LayerColor::init()) return false;
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    float w = visible.width, h = visible.height;
    pageWidth_ = w;

    RefPtr<Sprite> title = Sprite::create("title_Gallery.png");
    title->setName("title");
    title->setPosition(w / 2, h * kTitleHeightFraction);
    addChild(title, kTitleZ);

    // The pictures decide the layout: a counter whose files are all gone is an empty gallery too.
    findPictures();
    placePages();
    // The first picture is decoded here, so the gallery opens on it whole; its neighbours follow
    // in the background. One whose header or body does not decode is dropped, and none left is
    // the empty gallery.
    while (!pages_.empty() && !(preparePage(0) && decodePictureNow(pages_.front()))) {
        unreadable_.insert(pages_.front().number);
        dropPage(0);
    }
    indexListener_ = PictureIndex::addListener([this] { picturesChanged_ = true; });
    if (pages_.empty()) {
        buildEmptyLayout(w, h);
        return true;
    }
    title->setVisible(false);
    buildPagesLayout(w, h);
    keepPagesNear(0);
    return true;
}

GalleryScene::~GalleryScene() {
    if (indexListener_ >= 0) PictureIndex::removeListener(indexListener_);
    // Decodes still on their way find their page gone.
    for (int number : live_)
        if (size_t index = indexOf(number); index < pages_.size() && pages_[index].load) pages_[index].load->cancel();
}

void GalleryScene::buildEmptyLayout(float w, float h) {
    RefPtr<Sprite> placeholder = Sprite::create("Galllery_Screen.png");
    placeholder->setName("placeholder");
    placeholder->setPosition(w / 2, h / 2);
    placeholder->setScale(std::max(1.0f, h / kPlaceholderReferenceHeight));
    addChild(placeholder);

    RefPtr<Button> back = Button::create("back-btn.png", [this](engine::Ref*) { goHome("back-btn.png"); });
    engine::Size backSize = back->getContentSize();
    back->setName("back-button");
    back->setPosition(backSize.width / 2 + kButtonMargin, h - kButtonMargin - backSize.height / 2);
    RefPtr<engine::Menu> menu = engine::Menu::create({back.get()});
    menu->setName("menu");
    menu->setPosition(0, 0);
    addChild(menu);
}

void GalleryScene::buildPagesLayout(float w, float h) {
    RefPtr<engine::Node> strip = engine::Node::create();
    strip->setName("strip");
    strip->setPosition(0, 0);
    addChild(strip);
    strip_ = strip.get();

    RefPtr<engine::DrawNode> band = engine::DrawNode::create();
    band->setName("header-band");
    const Vec2 corners[4] = {{0, h - kHeaderHeight}, {w, h - kHeaderHeight}, {w, h}, {0, h}};
    band->drawPolygon(corners, 4, engine::Color4F{1, 1, 1, 1}, 1, engine::Color4F{1, 1, 1, 1});
    addChild(band);

    RefPtr<engine::Label> heading = engine::Label::createWithSystemFont("Gallery Pizza", kFont, kFontSize,
                                                                        engine::Size(), engine::TextHAlignment::Center);
    heading->setName("heading");
    heading->setTextColor(kBlack);
    heading->setPosition(w / 2, h - kHeaderHeight / 2);
    addChild(heading);

    RefPtr<engine::Label> doneLabel = engine::Label::createWithSystemFont("Done", kFont, kFontSize);
    doneLabel->setTextColor(kBlue);
    RefPtr<Button> done = Button::create(doneLabel.get(), [this](engine::Ref*) { goHome("Done"); });
    done->setName("done-button");
    done->setPosition(doneLabel->getContentSize().width / 2 + kDoneLeftMargin, h - kHeaderHeight / 2);
    page_ = 0;

    for (int number : live_) strip->addChild(pages_[indexOf(number)].sprite);

    RefPtr<engine::Node> dots = engine::Node::create();
    dots->setName("page-dots");
    dots->setPosition(w / 2, kDotsBandHeight / 2);
    addChild(dots);
    dots_ = dots.get();
    showDots();

    engine::listenToTouches(this, this);

    RefPtr<engine::Menu> menu = engine::Menu::create({done.get()});
    menu->setName("menu");
    menu->setPosition(0, 0);
    addChild(menu);
    scheduleUpdate();
}

float GalleryScene::frameScale(engine::Size picture, engine::Size visible) {
    if (picture.width <= 0 || picture.height <= 0) return 1;
    // Centred on h/2 as every page is; the header above and the dots below bound it.
    const float halfRoom = std::min(visible.height / 2 - kHeaderHeight - kFrameGap,
                                    visible.height / 2 - kDotsBandHeight) - kFrameWood;
    const float widthRoom = visible.width - 2 * (kFrameWood + kFrameGap);
    return std::min({1.0f, widthRoom / picture.width, 2 * halfRoom / picture.height});
}

void GalleryScene::frame(Page& page) {
    // In the picture's own units, so that the frame keeps its width on screen at any scale.
    const float scale = page.sprite->getScaleX() > 0 ? page.sprite->getScaleX() : 1;
    const float wood = kFrameWood / scale, line = 3 / scale, drop = 8 / scale;
    const float width = page.size.width, height = page.size.height;
    const engine::Color4F outline{0.29f, 0.17f, 0.10f, 1};          // #4A2C1A
    const engine::Color4F woodMid{0.73f, 0.48f, 0.25f, 1};          // #B97A41
    const engine::Color4F woodLight{0.88f, 0.68f, 0.45f, 1};        // #E0AE72
    const engine::Color4F shadow{0.29f, 0.17f, 0.10f, 0.2f};

    RefPtr<engine::DrawNode> back = engine::DrawNode::create();   // the shadow, under the picture
    back->setName("frame-shadow");
    back->drawSolidRect({-wood + drop / 2, -wood - drop}, {width + wood + drop / 2, height + wood - drop}, shadow);
    page.sprite->addChild(back, -1);

    RefPtr<engine::DrawNode> wooden = engine::DrawNode::create();
    wooden->setName("frame");
    auto band = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 d, engine::Color4F fill) {
        const Vec2 corners[4] = {a, b, c, d};
        wooden->drawPolygon(corners, 4, fill, 0, fill);
    };
    const float x0 = -wood, y0 = -wood, x1 = width + wood, y1 = height + wood;
    band({x0, y0}, {x1, y0}, {width, 0}, {0, 0}, woodMid);               // bottom, in the shade
    band({x1, y0}, {x1, y1}, {width, height}, {width, 0}, woodMid);      // right
    band({x0, y1}, {0, height}, {width, height}, {x1, y1}, woodLight);   // top, in the light
    band({x0, y0}, {0, 0}, {0, height}, {x0, y1}, woodLight);            // left
    // Outlines: around the frame, and a thin one where the picture sits in it.
    wooden->drawSolidRect({x0, y0}, {x1, y0 + line}, outline);
    wooden->drawSolidRect({x0, y1 - line}, {x1, y1}, outline);
    wooden->drawSolidRect({x0, y0}, {x0 + line, y1}, outline);
    wooden->drawSolidRect({x1 - line, y0}, {x1, y1}, outline);
    const float inner = line * 0.7f;
    wooden->drawSolidRect({-inner, -inner}, {width + inner, 0}, outline);
    wooden->drawSolidRect({-inner, height}, {width + inner, height + inner}, outline);
    wooden->drawSolidRect({-inner, 0}, {0, height}, outline);
    wooden->drawSolidRect({width, 0}, {width + inner, height}, outline);
    page.sprite->addChild(wooden, 1);
}

void GalleryScene::showDots() {
    if (!dots_) return;
    dots_->removeAllChildren();
    dotPages_.clear();
    markedDot_ = -1;
    const int count = static_cast<int>(pages_.size());
    if (count < 2) return;   // one picture needs no sign of others
    const int shown = std::min(count, kMostDots);
    const int first = std::clamp(page_ - shown / 2, 0, count - shown);
    constexpr float kPitch = 34, kRadius = 9, kMarkedRadius = 13, kRing = 3;
    const engine::Color4F outline{0.29f, 0.17f, 0.10f, 1};
    const engine::Color4F marked{1.0f, 0.55f, 0.23f, 1};   // orange, as the game's go-back accent
    const engine::Color4F other{0.99f, 0.96f, 0.88f, 1};   // cream
    RefPtr<engine::DrawNode> row = engine::DrawNode::create();
    row->setName("dots");
    for (int index = 0; index < shown; ++index) {
        const int pageIndex = first + index;
        const bool isShown = pageIndex == page_;
        // The row's ends are smaller when there are more pages beyond them.
        const bool trails = (index == 0 && first > 0) || (index == shown - 1 && first + shown < count);
        const float radius = isShown ? kMarkedRadius : trails ? kRadius * 0.6f : kRadius;
        const Vec2 at((static_cast<float>(index) - static_cast<float>(shown - 1) / 2) * kPitch, 0);
        row->drawDot(at, radius + kRing, outline);
        row->drawDot(at, radius, isShown ? marked : other);
        dotPages_.push_back(pageIndex);
        if (isShown) markedDot_ = index;
    }
    dots_->addChild(row);
}

// --- Finding and decoding pictures ---

void GalleryScene::findPictures() {
    // Every picture file on disk, in number order; headers are read only near the page shown.
    // Files past the counter are shown too: they are the player's, from before a lost settings
    // file. A picture still being written is shown from the pixels the store keeps.
    std::vector<int> numbers = pictureNumbers();
    pages_.reserve(numbers.size());
    for (int number : numbers) {
        Page page;
        page.number = number;
        pages_.push_back(std::move(page));
    }
}

std::vector<int> GalleryScene::pictureNumbers() const {
    std::vector<int> numbers = PictureStore::numbersOnDisk();
    for (int number : PictureStore::numbersBeingWritten()) numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (!unreadable_.empty())
        numbers.erase(std::remove_if(numbers.begin(), numbers.end(), [this](int n) { return unreadable_.count(n) > 0; }),
                      numbers.end());
    return numbers;
}

size_t GalleryScene::indexOf(int number) const {
    auto at = std::lower_bound(pages_.begin(), pages_.end(), number, [](const Page& p, int n) { return p.number < n; });
    return at != pages_.end() && at->number == number ? static_cast<size_t>(at - pages_.begin()) : pages_.size();
}

bool GalleryScene::preparePage(size_t index) {
    Page& page = pages_[index];
    if (!page.sized) {
        int width = 0, height = 0;
        if (auto pixels = PictureStore::pictureBeingWritten(page.number)) {
            width = pixels->getWidth();
            height = pixels->getHeight();
        } else if (!engine::Image::readPngSize(PictureStore::pathOf(page.number), &width, &height,
                                               PictureStore::kPictureLimits)) {
            return false;   // logged: not a PNG, or larger than any picture the game saves
        }
        page.size = engine::Size(static_cast<float>(width), static_cast<float>(height));
        page.sized = true;
    }
    if (!page.sprite) {
        page.sprite = Sprite::create();
        page.sprite->setContentSize(page.size);   // its place and box before it is decoded
        page.sprite->setScale(frameScale(page.size, engine::Director::getInstance()->getVisibleSize()));
        frame(page);
        if (strip_) strip_->addChild(page.sprite);
        live_.push_back(page.number);
    }
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    page.sprite->setName(pageName(index));
    page.sprite->setPosition(visible.width / 2 + static_cast<float>(index) * pageWidth_, visible.height / 2);
    return true;
}

void GalleryScene::releaseSprite(Page& page) {
    releasePicture(page);
    if (page.sprite) page.sprite->removeFromParent();
    page.sprite.reset();
    live_.erase(std::remove(live_.begin(), live_.end(), page.number), live_.end());
}

void GalleryScene::placePages() {
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    for (int number : live_) {
        const size_t index = indexOf(number);
        if (index == pages_.size()) continue;
        Sprite* sprite = pages_[index].sprite.get();
        sprite->setName(pageName(index));
        sprite->setPosition(visible.width / 2 + static_cast<float>(index) * pageWidth_, visible.height / 2);
    }
    // The x that shows the last page: w/2 minus the last picture's x.
    stripMinX_ = pages_.empty() ? 0 : -static_cast<float>(pages_.size() - 1) * pageWidth_;
}

bool GalleryScene::decodePictureNow(Page& page) {
    if (auto pixels = PictureStore::pictureBeingWritten(page.number)) return showPicture(page, *pixels);
    engine::Image image;
    if (!image.loadFile(PictureStore::pathOf(page.number), PictureStore::kPictureLimits)) return false;   // logged, naming the file
    RefPtr<engine::Texture2D> texture = engine::Texture2D::createWithImage(image);
    if (!texture) return false;
    showTexture(page, texture.get());
    return true;
}

void GalleryScene::requestPicture(Page& page) {
    // Still on its way to disk: its pixels are here already.
    if (auto pixels = PictureStore::pictureBeingWritten(page.number)) {
        showPicture(page, *pixels);
        return;
    }
    // The load is cancelled when the page goes far or the scene goes, so `this` is still here when
    // the picture arrives.
    page.load = engine::TextureCache::loadAsync(PictureStore::pathOf(page.number), [this, number = page.number](RefPtr<engine::Texture2D> texture) {
        pictureArrived(number, texture);
    });
}

void GalleryScene::pictureArrived(int number, const RefPtr<engine::Texture2D>& texture) {
    const size_t index = indexOf(number);
    if (index == pages_.size()) return;
    Page* page = &pages_[index];
    page->load.reset();
    if (texture) {
        showTexture(*page, texture.get());
        return;
    }
    unreadable_.insert(number);
    dropPage(index);
    if (!pages_.empty()) keepPagesNear(stripPageX());   // the pages moved up: a new one may be near
}

bool GalleryScene::showPicture(Page& page, const engine::Image& premultiplied) {
    RefPtr<engine::Texture2D> texture = engine::Texture2D::createWithPremultipliedPixels(
        premultiplied.getData().data(), premultiplied.getWidth(), premultiplied.getHeight());
    if (!texture) return false;
    showTexture(page, texture.get());
    return true;
}

void GalleryScene::showTexture(Page& page, engine::Texture2D* texture) {
    page.sprite->setTexture(texture);
    page.decoded = true;
    engine::trace::emit("page", {{"number", page.number}});   // a saved picture is on its page
}

void GalleryScene::releasePicture(Page& page) {
    if (page.load) page.load->cancel();
    page.load.reset();
    if (!page.decoded) return;
    page.sprite->setTexture(static_cast<engine::Texture2D*>(nullptr));
    page.sprite->setContentSize(page.size);
    page.decoded = false;
}

float GalleryScene::stripPageX() const { return strip_ ? -strip_->getPositionX() / pageWidth_ : 0; }

void GalleryScene::keepPagesNear(float atPage) {
    lastKeptX_ = atPage;
    int low = static_cast<int>(std::floor(atPage)) - 1;
    int high = static_cast<int>(std::ceil(atPage)) + 1;
    // The page a slide heads for is wanted too, so a long slide back ends on a whole picture.
    auto isNear = [&](int at) { return (at >= low && at <= high) || (at == page_ && !swiping_); };
    // One page more each way has its sprite, and so its header read, before it is wanted.
    auto hasSprite = [&](int at) { return (at >= low - 1 && at <= high + 1) || isNear(at); };
    for (int number : std::vector<int>(live_)) {
        const size_t index = indexOf(number);
        if (index == pages_.size()) {
            live_.erase(std::remove(live_.begin(), live_.end(), number), live_.end());
            continue;
        }
        if (!hasSprite(static_cast<int>(index))) releaseSprite(pages_[index]);
        else if (!isNear(static_cast<int>(index))) releasePicture(pages_[index]);
    }
    const int last = static_cast<int>(pages_.size()) - 1;
    std::vector<int> window;
    for (int at = std::max(low - 1, 0); at <= std::min(high + 1, last); ++at) window.push_back(at);
    if (page_ >= 0 && page_ <= last && (page_ < low - 1 || page_ > high + 1)) window.push_back(page_);
    std::vector<size_t> wanted;
    for (int at : window) {
        const size_t index = static_cast<size_t>(at);
        if (!preparePage(index)) {
            // The header says it is no picture: dropped without a gap, and the window chosen again.
            unreadable_.insert(pages_[index].number);
            dropPage(index);
            if (!pages_.empty()) keepPagesNear(stripPageX());
            return;
        }
        Page& page = pages_[index];
        if (isNear(at) && !page.decoded && !page.load) wanted.push_back(index);
    }
    // The worker goes in order: the pages under the strip first.
    std::sort(wanted.begin(), wanted.end(), [&](size_t a, size_t b) {
        return std::abs(static_cast<float>(a) - atPage) < std::abs(static_cast<float>(b) - atPage);
    });
    for (size_t index : wanted) requestPicture(pages_[index]);
}

void GalleryScene::followPictures() {
    picturesChanged_ = false;
    std::vector<int> numbers = pictureNumbers();
    if (numbers == getPageNumbers()) return;
    const int shown = pages_.empty() ? 0 : pages_[static_cast<size_t>(page_)].number;
    std::vector<Page> next;
    next.reserve(numbers.size());
    size_t old = 0;
    for (int number : numbers) {
        while (old < pages_.size() && pages_[old].number < number) releaseSprite(pages_[old++]);
        if (old < pages_.size() && pages_[old].number == number) {
            next.push_back(std::move(pages_[old++]));
        } else {
            Page page;
            page.number = number;
            next.push_back(std::move(page));
        }
    }
    while (old < pages_.size()) releaseSprite(pages_[old++]);
    pages_ = std::move(next);
    if (pages_.empty()) {   // none left: the empty gallery, as a fresh visit shows it
        engine::Director::getInstance()->replaceScene(createScene().get());
        return;
    }
    // The picture shown stays in view; gone, the one after it (or the last) takes its place.
    auto at = std::lower_bound(numbers.begin(), numbers.end(), shown);
    page_ = std::min(static_cast<int>(at - numbers.begin()), static_cast<int>(pages_.size()) - 1);
    placePages();
    showDots();
    strip_->stopAllActions();
    strip_->setPositionX(-static_cast<float>(page_) * pageWidth_);
    keepPagesNear(stripPageX());
}

void GalleryScene::dropPage(size_t index) {
    // The header looked right but the picture does not decode: skip it without a gap, keeping the
    // picture in view where it is.
    releaseSprite(pages_[index]);
    pages_.erase(pages_.begin() + static_cast<long>(index));
    placePages();
    if (!strip_ || pages_.empty()) return;
    float x = strip_->getPositionX();
    if (static_cast<float>(index) < -x / pageWidth_) x += pageWidth_;
    if (static_cast<int>(index) < page_) --page_;
    page_ = std::clamp(page_, 0, static_cast<int>(pages_.size()) - 1);
    showDots();
    strip_->setPositionX(std::clamp(x, stripMinX_, 0.0f));
    if (strip_->getNumberOfRunningActions() > 0) {
        strip_->stopAllActions();
        strip_->runAction(engine::MoveTo::create(kPageSlideSeconds, Vec2(-page_ * pageWidth_, strip_->getPositionY())));
    }
}

void GalleryScene::update(float dt) {
    if (!strip_ || pages_.empty()) return;
    sinceCheck_ += dt;
    if (sinceCheck_ >= kCheckSeconds) {
        sinceCheck_ = 0;
        PictureIndex::checkForChanges();
    }
    if (picturesChanged_ && !swiping_) {
        followPictures();
        if (pages_.empty()) return;
    }
    if (removal_.step(dt)) askToRemovePage();
    float x = stripPageX();
    if (x != lastKeptX_) keepPagesNear(x);
}

std::vector<int> GalleryScene::getPageNumbers() const {
    std::vector<int> numbers;
    for (const Page& page : pages_) numbers.push_back(page.number);
    return numbers;
}

size_t GalleryScene::getDecodedPageCount() const {
    return static_cast<size_t>(std::count_if(pages_.begin(), pages_.end(), [](const Page& page) { return page.decoded; }));
}

bool GalleryScene::isPageDecoded(size_t index) const { return index < pages_.size() && pages_[index].decoded; }

bool GalleryScene::isPageWaiting(size_t index) const { return index < pages_.size() && pages_[index].load; }

// --- Touches ---

bool GalleryScene::onTouchBegan(engine::Touch* touch) {
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::Rect swipeArea(0, 0, visible.width, visible.height - kSwipeTopMargin);
    if (!swipeArea.containsPoint(touch->getLocation())) return false;
    strip_->stopAllActions();
    swiping_ = true;
    startX_ = touch->getLocation().x;
    removal_.touchBegan(touch->getLocation());
    return true;
}

void GalleryScene::onTouchMoved(engine::Touch* touch) {
    removal_.touchMoved(touch->getLocation());
    if (!swiping_) return;
    float x = strip_->getPositionX() + (touch->getLocation().x - touch->getPreviousLocation().x);
    if (x > 0) x = 0;
    else if (x < stripMinX_) x = stripMinX_;
    strip_->setPositionX(x);
    keepPagesNear(stripPageX());
}

void GalleryScene::onTouchEnded(engine::Touch* touch) {
    if (removal_.touchEnded()) return;   // a long press turns no page
    settle(touch->getLocation().x - startX_);
}

void GalleryScene::onTouchCancelled(engine::Touch* touch) {
    // A cancelled touch has no trustworthy end: only its last step says which way it went.
    if (removal_.touchEnded()) return;
    settle(touch->getLocation().x - touch->getPreviousLocation().x);
}

void GalleryScene::settle(float dx) {
    swiping_ = false;
    if (pages_.empty()) return;
    // The page the strip was on (or sliding to), or the next one the way the finger went; the
    // strip goes there from wherever the finger or a stopped slide left it, also when the page
    // stays, so it never rests between two pictures.
    int last = static_cast<int>(pages_.size()) - 1;
    if (dx > 0) page_ = std::max(page_ - 1, 0);
    else if (dx < 0) page_ = std::min(page_ + 1, last);
    showDots();
    const Vec2 rest(-static_cast<float>(page_) * pageWidth_, strip_->getPositionY());
    if (strip_->getPositionX() == rest.x) return;
    strip_->runAction(engine::MoveTo::create(kPageSlideSeconds, rest));
    keepPagesNear(stripPageX());   // the page it slides to, on its way now
}

// --- Leaving ---

void GalleryScene::goHome(const char* control) { SceneExit::go(kSceneName, control); }

// --- Removing a picture ---

void GalleryScene::askToRemovePage() {
    if (pages_.empty()) return;
    swiping_ = false;   // the held finger turns no page
    int number = pages_[static_cast<size_t>(page_)].number;
    PictureRemoval::ask(this, number, [this, number](bool removed) {
        if (removed) removePage(number);
        else showRemovalFailed(number);
    });
}

void GalleryScene::removePage(int number) {
    const size_t index = indexOf(number);
    if (index == pages_.size()) return;
    dropPage(index);
    if (pages_.empty()) {   // the last one: the empty gallery, as a fresh visit shows it
        engine::Director::getInstance()->replaceScene(createScene().get());
        return;
    }
    keepPagesNear(stripPageX());
}

void GalleryScene::showRemovalFailed(int number) {
    // The picture stays; its page gives the sign the save button gives for a picture not kept.
    const size_t index = indexOf(number);
    if (index < pages_.size() && pages_[index].sprite) showFailedSign(pages_[index].sprite.get());
}
