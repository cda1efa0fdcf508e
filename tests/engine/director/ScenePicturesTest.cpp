// The pictures of a scene that left are released at the end of that frame; the ones the next
// scene uses stay loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/system/FileUtils.h"
#include "tests/engine/support/GLTestContext.h"

using namespace engine;

namespace {

class ScenePicturesTest : public test::GLTest {
protected:
    // The base fixture is set up first and torn down last, so the work in between runs inside its
    // lifetime.
    void SetUp() override {
        GLTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "crustaroo-pictures-XXXXXX").string();
        // mkdtemp writes the generated name over the X characters in place. It therefore needs the
        // string's own writable buffer, and folder_ can be built only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        // Each picture is 2 x 2 pixels with 4 bytes per pixel, hence the 16 bytes.
        for (const char* name : {"left.png", "shared.png", "next.png"})
            ASSERT_TRUE(Image(2, 2, std::vector<uint8_t>(16, 200)).savePngAtomically(folder_ + name, true));
        savedSearchPaths_ = FileUtils::getInstance().getSearchPaths();
        FileUtils::getInstance().setSearchPaths({folder_});
        Director::getInstance()->reset();
    }
    // The director is reset before the texture cache is emptied, and the search paths are restored
    // before the folder they named is deleted.
    void TearDown() override {
        Director::getInstance()->reset();
        TextureCache::getInstance().removeAll();
        FileUtils::getInstance().setSearchPaths(savedSearchPaths_);
        std::filesystem::remove_all(folder_);
        GLTest::TearDown();
    }
    // Callers pass .get() of the returned temporary, which lives only until the end of that
    // statement. The director must have taken its own reference by then.
    static RefPtr<Scene> sceneOf(std::initializer_list<const char*> pictures) {
        RefPtr<Scene> scene = Scene::create();
        for (const char* picture : pictures) scene->addChild(Sprite::create(picture));
        return scene;
    }
    // Looks up the same short name the sprite was created with. The files stay on disk throughout,
    // so false means the texture is not in the cache, not that the picture is gone.
    static bool isLoaded(const char* picture) { return TextureCache::getInstance().getTextureForKey(picture) != nullptr; }

    std::string folder_;
    std::vector<std::string> savedSearchPaths_;
};

TEST_F(ScenePicturesTest, PicturesOfTheSceneThatLeftAreReleased) {
    Director& director = *Director::getInstance();
    director.runWithScene(sceneOf({"left.png", "shared.png"}).get());
    director.mainLoop(1.0f / 60);
    // Without this check the later expectation that left.png is gone would also pass if it had
    // never been loaded.
    ASSERT_TRUE(isLoaded("left.png"));
    director.replaceScene(sceneOf({"shared.png", "next.png"}).get());
    // A single frame has to do both: switch to the next scene and release what only the old one
    // used.
    director.mainLoop(1.0f / 60);
    EXPECT_FALSE(isLoaded("left.png")) << "only the scene that left showed it";
    EXPECT_TRUE(isLoaded("shared.png")) << "the next scene shows it too";
    EXPECT_TRUE(isLoaded("next.png"));
}

}  // namespace
