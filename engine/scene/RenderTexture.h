// RenderTexture: an off-screen picture that nodes are drawn into, and a node that shows it,
// centred on its position. Size in whole pixels (one unit each), RGBA8 with a 24-bit depth /
// 8-bit stencil buffer. Between begin() and end(), node->visit() draws the node with its own
// local transform (what sat at a screen position lands at that position of the picture).
// saveToFile writes after the frame's drawing: pixels are copied on the main thread, encoded as
// straight-alpha PNG on the worker and renamed into place. One that could not be made (a bad
// size, no GL) is still a node: it draws nothing, reads back nothing and saves nothing; ask
// hasPicture().
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

class RenderTexture : public Node {
public:
    // Never null; one log line when the picture cannot be made.
    [[nodiscard]] static RefPtr<RenderTexture> create(int width, int height);
    bool hasPicture() const { return target_ != nullptr; }

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a);   // outside begin/end
    // Accepted for compatibility: drawing always uses the node's own transform.
    void setKeepMatrix(bool keep) { keepMatrix_ = keep; }

    // The sprite that shows the picture (a child of this node; null without a picture).
    Sprite* getSprite() const { return sprite_.get(); }
    Texture2D* getTexture() const;
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

    // The picture as stored (premultiplied), top row first.
    Image readPixels();
    // Rows [top, top + count) of it, counted from the top, into out (count rows of
    // getPixelsWide() * 4 bytes, top row first), so a large picture can be read a part at a time.
    // False (logged) when there is nothing to read or the rows are not all inside.
    bool readRows(int top, int count, uint8_t* out);

    // Saves to `fileName` in the writable directory (a full path is used as it is). done(ok,
    // fullPath) runs on the main thread once the file is in place or failed. Returns false when
    // the save could not be started.
    using SaveCallback = std::function<void(bool ok, const std::string& fullPath)>;
    bool saveToFile(const std::string& fileName, bool withAlpha = true, SaveCallback done = {});
    // Saves pixels already read back with readPixels() (premultiplied, top row first) as
    // saveToFile does, from the encoding on: the caller may go on showing the same pixels.
    static bool savePixelsToFile(std::shared_ptr<const Image> premultiplied, const std::string& fileName,
                                 bool withAlpha = true, SaveCallback done = {});

    void visit(Renderer& renderer, const DrawState& parentState) override;
    std::string getDescription() const override { return "RenderTexture"; }
    ~RenderTexture() override;

protected:
    RenderTexture() = default;

private:
    int width_ = 0;
    int height_ = 0;
    RefPtr<RenderTarget> target_;
    RefPtr<Sprite> sprite_;
    bool keepMatrix_ = false;
    bool begun_ = false;
};

}  // namespace engine
