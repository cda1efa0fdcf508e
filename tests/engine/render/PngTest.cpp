// PNG files: bad or missing ones give an empty result and one log line naming the file; the size
// is read from the header alone; a picture saved from a render texture keeps straight alpha, and
// its completion callback stays on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/system/Trace.h"
#include "engine/director/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/system/Worker.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/support/GLTestContext.h"

using namespace engine;
using engine::test::pixelNear;
namespace fs = std::filesystem;

namespace {

// Puts good, damaged and oversized PNG files through the image loader, the sprite and the texture
// cache, and saves render textures back to disk. Each test works in a temporary folder of its own,
// made in SetUp and removed in TearDown, and names its files through pathOf. Saving and loadAsync
// finish in the background, so those tests call the Director's waitForBackgroundWork before they
// look at files or callback results. Log lines are counted as strictly as return values, since a
// bad file must be reported exactly once.
class PngTest : public engine::test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // The test's name is part of the folder's name, so two tests of this class never share
        // files.
        folder_ = fs::path(::testing::TempDir()) /
                  ("crustaroo-png-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left files behind, and some tests count what is in the
        // folder.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        fs::remove_all(folder_);
        GLTest::TearDown();
    }
    std::string pathOf(const std::string& name) const { return (folder_ / name).string(); }
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be read at once. Binary mode keeps the newline bytes of the PNG
        // signature as they are.
        std::ofstream(pathOf(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    }
    fs::path folder_;
};

// Small and fully opaque. The tests cut this at 40 or 50 bytes, both past the signature and header
// chunk, which take 8 + 25 = 33 bytes.
std::vector<uint8_t> goodPngBytes() {
    return render_test::solidImage(32, 16, {10, 20, 30, 255}).encodePng(true);
}

}  // namespace

TEST_F(PngTest, BadOrMissingFileGivesEmptyResultAndOneLogLine) {
    std::vector<uint8_t> good = goodPngBytes();
    // Makes sure that a cut at 50 bytes really removes something.
    ASSERT_GT(good.size(), 60u);
    struct Case { std::string name; std::vector<uint8_t> bytes; bool create; const char* why; };
    const Case cases[] = {
        {"missing.png", {}, false, "no such file"},
        {"empty.png", {}, true, "empty file"},
        {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, true, "not a PNG"},
        {"truncated.png", std::vector<uint8_t>(good.begin(), good.begin() + 50), true, "cut off after the header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.create) writeFile(c.name, c.bytes);
        std::string path = pathOf(c.name);
        {
            // Each capture has its own block because its destructor resets the log sink: two
            // overlapping captures would leave the outer one deaf once the inner one ended.
            render_test::LogCapture log;
            Image image;
            EXPECT_FALSE(image.loadFile(path));
            EXPECT_TRUE(image.isEmpty());
            EXPECT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.countContaining(c.name), 1u);
        }
        {
            render_test::LogCapture log;
            // A sprite is returned even for a bad file, only without a picture and with size zero.
            // The failed file must leave no entry in the cache under its path.
            RefPtr<Sprite> sprite = Sprite::create(path);
            EXPECT_FALSE(sprite->hasPicture());
            EXPECT_EQ(sprite->getContentSize(), Size());
            EXPECT_EQ(TextureCache::getInstance().getTextureForKey(path), nullptr);
            EXPECT_EQ(log.lines.size(), 1u) << "a sprite logs the file once";
            EXPECT_EQ(log.countContaining(c.name), 1u);
        }
    }
}

TEST_F(PngTest, SizeComesFromTheHeaderAlone) {
    std::vector<uint8_t> good = goodPngBytes();
    // 40 bytes hold the whole header chunk and 7 bytes more, so the size can be read though no
    // pixel can.
    writeFile("truncated.png", std::vector<uint8_t>(good.begin(), good.begin() + 40));
    writeFile("text.png", std::vector<uint8_t>(40, 'x'));
    int width = 0, height = 0;
    EXPECT_TRUE(Image::readPngSize(pathOf("truncated.png"), &width, &height)) << "pixels are not read";
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);
    // Installed after the successful read, so the two lines expected below belong to the two
    // failures.
    render_test::LogCapture log;
    EXPECT_FALSE(Image::readPngSize(pathOf("text.png"), &width, &height));
    EXPECT_FALSE(Image::readPngSize(pathOf("missing.png"), &width, &height));
    EXPECT_EQ(log.lines.size(), 2u);
}

// A PNG signature and header chunk claiming width x height, followed by a little of nothing.
static std::vector<uint8_t> pngHeaderClaiming(uint32_t width, uint32_t height) {
    // The 8 signature bytes, then the chunk's length, 13, as four bytes with the highest first,
    // then its type.
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the highest byte first: 4096 is written as 0, 0, 16, 0.
    for (uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(side >> shift));
    // Five bytes complete the 13 of the header after the two sides (4 + 4 + 5); the last four
    // stand where the checksum goes.
    for (uint8_t rest : {8, 6, 0, 0, 0, 0, 0, 0, 0}) bytes.push_back(rest);   // RGBA8, then a (wrong) CRC
    bytes.resize(200, 0);
    return bytes;
}

TEST_F(PngTest, PicturesOverTheLimitsAreRefusedFromTheirHeaderWithOneLine) {
    struct Case { uint32_t width, height; const char* why; };
    // The limits are checked separately: 8192x8192 passes the one on sides but has 67108864
    // pixels, four times the 16777216 allowed. 0xFFFFFFFF would turn into -1 as an int, so the
    // message must print it unsigned, as 4294967295.
    const Case cases[] = {
        {50000, 50000, "a huge size"},
        {Image::kMaxSide + 1, 16, "one side too long"},
        {8192, 8192, "sides allowed, but too many pixels"},
        {0xFFFFFFFFu, 1, "a size that does not fit an int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        writeFile("huge.png", pngHeaderClaiming(c.width, c.height));
        render_test::LogCapture log;
        Image image;
        EXPECT_FALSE(image.loadFile(pathOf("huge.png")));
        int width = 0, height = 0;
        EXPECT_FALSE(Image::readPngSize(pathOf("huge.png"), &width, &height));
        // An assertion rather than an expectation, because the message below reads lines[0].
        ASSERT_EQ(log.lines.size(), 2u) << "one line each";
        EXPECT_EQ(log.countContaining("huge.png' is " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                      ", too large to load (at most 8192 a side and 16777216 pixels)"), 2u)
            << log.lines[0];
    }
    // Within the limits the same header is only refused for its missing pixels.
    writeFile("fine.png", pngHeaderClaiming(4096, 4096));
    // 4096x4096 is exactly 16777216 pixels, so the limit itself is still allowed.
    int width = 0, height = 0;
    EXPECT_TRUE(Image::readPngSize(pathOf("fine.png"), &width, &height));
    EXPECT_EQ(width, 4096);
}

TEST_F(PngTest, AFileLargerThanAnyPictureIsRefusedUnread) {
    {
        // The inner block and the temporary stream see to it that the file is closed before it is
        // resized.
        std::ofstream(pathOf("big.png"), std::ios::binary).write("\x89PNG\r\n\x1a\n", 8);
    }
    // 3 << 30 is 3221225472, more than a signed 32-bit number can hold, so this also catches a
    // size squeezed into an int. The shift itself needs the wide type for the same reason.
    fs::resize_file(pathOf("big.png"), uintmax_t{3} << 30);   // 3 GiB, sparse: nothing is really written
    render_test::LogCapture log;
    Image image;
    EXPECT_FALSE(image.loadFile(pathOf("big.png")));
    int width = 0, height = 0;
    EXPECT_FALSE(Image::readPngSize(pathOf("big.png"), &width, &height));
    ASSERT_EQ(log.lines.size(), 2u);
    // The two readers word their refusal differently: loadFile names its limit, readPngSize the
    // file's size. The order of the lines follows the order of the calls.
    EXPECT_EQ(log.countContaining("big.png' is larger than 65 MiB; not loaded"), 1u) << log.lines[0];
    EXPECT_EQ(log.countContaining("big.png' is 3221225472 bytes, too large to load"), 1u) << log.lines[1];
}

TEST_F(PngTest, SavedRenderTextureKeepsStraightAlpha) {
    // A half-transparent colour, premultiplied inside the render texture, written straight.
    struct Case { bool withAlpha; Color4B expected; const char* why; };
    const Case cases[] = {
        {true, {200, 100, 50, 128}, "with alpha: the straight colour and its alpha"},
        {false, {200, 100, 50, 255}, "without alpha: the straight colour, opaque"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<RenderTexture> picture = RenderTexture::create(16, 8);
        ASSERT_TRUE(picture);
        // Premultiplied, 200 at alpha 128 is kept as about 100, and dividing back gives about 199.
        // That rounding is why the colour is compared below with the default tolerance and not
        // with 0.
        picture->clear(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 128 / 255.0f);
        std::vector<std::string> traced;
        // The listener holds a reference to a variable of this loop pass, so it must be removed
        // before the pass ends.
        int listener = trace::addListener([&](const trace::Event& event) {
            if (event.event == "picture") traced.push_back(event.find("path")->asString());
        });
        std::string path = pathOf("saved.png");
        bool called = false, succeeded = false;
        std::string calledPath;
        // The callback writes to locals by reference. This is sound because waitForBackgroundWork
        // below runs before they go out of scope.
        ASSERT_TRUE(picture->saveToFile(path, c.withAlpha, [&](bool ok, const std::string& fullPath) {
            called = true;
            succeeded = ok;
            calledPath = fullPath;
        }));
        picture.reset();   // the save keeps what it needs
        Director::getInstance()->waitForBackgroundWork();
        trace::removeListener(listener);

        EXPECT_TRUE(called);
        EXPECT_TRUE(succeeded);
        EXPECT_EQ(calledPath, path);
        EXPECT_EQ(traced, std::vector<std::string>{path});
        Image loaded;
        ASSERT_TRUE(loaded.loadFile(path));
        ASSERT_EQ(loaded.getWidth(), 16);
        ASSERT_EQ(loaded.getHeight(), 8);
        const uint8_t* p = loaded.getData().data();
        EXPECT_TRUE(pixelNear({p[0], p[1], p[2], p[3]}, c.expected));
        size_t files = 0;
        // Adds one for each regular file, so a leftover of any name shows up in the count.
        for (const auto& entry : fs::directory_iterator(folder_)) files += entry.is_regular_file();
        EXPECT_EQ(files, 1u) << "no temporary file left beside the picture";
        // The next case saves under the same name and must not find this case's file.
        fs::remove(path);
    }
}

TEST_F(PngTest, SaveCallbackIsNeitherCopiedNorDestroyedOnTheWorker) {
    // The callback may hold RefPtrs, whose counts are not atomic: only the main thread may copy
    // or destroy it. Moves are fine (they leave the counts alone).
    struct Watched {
        // Set once, where the first object is made in the test body; copies and moves take the
        // value over instead of asking for their own thread.
        std::thread::id mainThread = std::this_thread::get_id();
        // One counter shared by all copies, so a copy that lived and died on the worker still
        // leaves its mark. It is atomic because the worker may add to it while the main thread
        // runs.
        std::shared_ptr<std::atomic<int>> offMainThread = std::make_shared<std::atomic<int>>(0);
        bool holdsState = true;
        Watched() = default;
        // A copy is counted on the thread that makes it.
        Watched(const Watched& other) : mainThread(other.mainThread), offMainThread(other.offMainThread) { check(); }
        // A move is not counted. It marks its source as empty, so the shell left behind may be
        // destroyed on any thread without being counted.
        Watched(Watched&& other) noexcept : mainThread(other.mainThread), offMainThread(other.offMainThread) {
            other.holdsState = false;
        }
        ~Watched() {
            if (holdsState) check();
        }
        void check() const {
            if (std::this_thread::get_id() != mainThread) ++*offMainThread;
        }
        void operator()(bool, const std::string&) const {}
    };
    Watched watched;
    std::shared_ptr<std::atomic<int>> offMainThread = watched.offMainThread;
    RefPtr<RenderTexture> picture = RenderTexture::create(4, 4);
    ASSERT_TRUE(picture);
    // Passed as an lvalue, so the first copy is made right here on the main thread and does not
    // count.
    ASSERT_TRUE(picture->saveToFile(pathOf("watched.png"), true, watched));
    Director::getInstance()->waitForBackgroundWork();
    EXPECT_TRUE(fs::exists(pathOf("watched.png")));
    EXPECT_EQ(offMainThread->load(), 0);
}

TEST_F(PngTest, LoadAsyncGivesTheTextureAtTheEndOfAFrameOrNullAndCancelStopsIt) {
    std::vector<uint8_t> good = goodPngBytes();
    writeFile("good.png", good);
    // Long enough for the size to be read, so the failure comes from decoding the missing pixels.
    writeFile("broken.png", std::vector<uint8_t>(good.begin(), good.begin() + 40));   // a header, no body
    std::vector<std::string> logged;
    // The sink refers to a local vector, so it is reset at the end of the test.
    log::setSink([&](log::Level, std::string_view line) { logged.emplace_back(line); });

    std::map<std::string, RefPtr<Texture2D>> arrived;
    auto remember = [&](const std::string& name) {
        // The name is captured by value because the callback runs long after this call has
        // returned; the map is captured by reference and outlives the loads. A null texture still
        // makes an entry, so the map's size counts calls and not successes.
        return [&arrived, name](RefPtr<Texture2D> texture) { arrived[name] = texture; };
    };
    TextureCache::loadAsync(pathOf("good.png"), remember("good"));
    TextureCache::loadAsync(pathOf("broken.png"), remember("broken"));
    TextureCache::loadAsync("no-such-picture.png", remember("missing"));
    EXPECT_TRUE(arrived.empty()) << "nothing arrives inside the call";
    Director::getInstance()->waitForBackgroundWork();
    ASSERT_EQ(arrived.size(), 3u);
    ASSERT_TRUE(arrived["good"]);
    EXPECT_EQ(arrived["good"]->getPixelsWide(), 32);
    EXPECT_EQ(arrived["good"]->getPixelsHigh(), 16);
    EXPECT_FALSE(arrived["broken"]) << "a file that does not decode gives null";
    EXPECT_FALSE(arrived["missing"]);
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey(pathOf("good.png")), nullptr) << "not kept in the cache";

    // Cancelled while it waits behind other work: never decoded, never called back.
    logged.clear();
    arrived.clear();
    std::promise<void> open;
    // A shared future can be copied, so the job can carry its own handle to it.
    std::shared_future<void> opened = open.get_future().share();
    // Keeps the worker busy until the promise is set, so the early load is still waiting when it
    // is cancelled.
    Worker::getInstance().run([opened] { opened.wait(); });
    std::shared_ptr<TextureLoad> early = TextureCache::loadAsync(pathOf("broken.png"), remember("early"));
    std::shared_ptr<TextureLoad> late = TextureCache::loadAsync(pathOf("good.png"), remember("late"));
    // Must come before set_value: after that the worker could already have started on the broken
    // file.
    early->cancel();
    open.set_value();
    // This one races with the worker on purpose. Whether the picture is decoded by now or not, its
    // callback must not run.
    late->cancel();   // decoded or not yet, it is dropped before it reaches the main thread
    Director::getInstance()->waitForBackgroundWork();
    EXPECT_TRUE(arrived.empty());
    // Reading the broken file would have logged a line, so an empty log shows that it was never
    // decoded.
    EXPECT_TRUE(logged.empty()) << "the cancelled broken file was not even read: " << (logged.empty() ? "" : logged[0]);
    log::setSink({});
}
