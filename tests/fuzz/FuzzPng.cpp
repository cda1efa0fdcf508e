// PNG loading: the header check the gallery makes before it reads a picture, the gallery's own
// load under its tighter limits, and the engine's load of any picture.
#include "engine/render/Image.h"
#include "game/keepsakes/PictureStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int width = 0, height = 0;
    bool headerFine = engine::Image::readPngSizeFromBytes(data, size, "fuzz.png", &width, &height,
                                                          PictureStore::kPictureLimits);
    engine::Image image;
    if (headerFine) image.loadPngBytes(data, size, "fuzz.png", PictureStore::kPictureLimits);
    image.loadPngBytes(data, size, "fuzz.png");
    if (!image.isEmpty()) {
        engine::Image::premultiply(image.getData().data(), image.getData().size() / 4);
        engine::Image::unpremultiply(image.getData().data(), image.getData().size() / 4);
    }
    return 0;
}
