// The command line: every flag with good and bad values, and the rules that tie flags together.
#include <gtest/gtest.h>

#include "hosts/common/CommandLine.h"
#include "hosts/desktop/DesktopHost.h"

using hosts::CommandLine;
using hosts::parseCommandLine;
using hosts::RateAnswer;

TEST(CommandLine, DefaultsWithNoFlags) {
    CommandLine result = parseCommandLine(std::vector<std::string>{});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(result.options.headless);
    EXPECT_EQ(result.options.screenWidth, 768);
    EXPECT_EQ(result.options.screenHeight, 1024);
    EXPECT_FALSE(result.options.seed.has_value()) << "no --seed: seeded from the clock";
    EXPECT_EQ(result.options.rateAnswer, RateAnswer::None);
}

TEST(CommandLine, EveryFlagIsStored) {
    // Flags that depend on others get what they need here: --out has --script, --draw-every-frame
    // has --headless, --record names another file than the script, and --assets names a folder
    // that exists. Both "--flag value" and "--flag=value" are used, and "-7" counts as the seed's
    // value although it starts with a dash.
    CommandLine result = parseCommandLine(std::vector<std::string>{
        "--headless", "--screen", "768x1366", "--data-dir", "/tmp/d", "--seed", "-7", "--script", "s.txt",
        "--out", "/tmp/o", "--trace", "--assets", CRUSTAROO_TEST_FIXTURES, "--rate-answer=yes", "--record", "r.txt",
        "--draw-every-frame"});
    ASSERT_TRUE(result.ok()) << result.error;
    const hosts::HostOptions& o = result.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.screenWidth, 768);
    EXPECT_EQ(o.screenHeight, 1366);
    EXPECT_TRUE(o.screenGiven) << "a script's own screen line gives way to it";
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, -7L);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.outDir, "/tmp/o");
    EXPECT_TRUE(o.trace);
    EXPECT_EQ(o.assetsDir, CRUSTAROO_TEST_FIXTURES);
    EXPECT_EQ(o.rateAnswer, RateAnswer::Yes);
    EXPECT_EQ(o.recordFile, "r.txt");
    EXPECT_TRUE(o.drawEveryFrame);
    // These two show that the flags stay off unless given, so the true values above come from the
    // arguments.
    EXPECT_FALSE(parseCommandLine(std::vector<std::string>{"--headless"}).options.drawEveryFrame);
    EXPECT_FALSE(parseCommandLine(std::vector<std::string>{}).options.screenGiven);
}

TEST(CommandLine, BadArgumentsAreRefusedWithAReason) {
    struct Case { std::vector<std::string> args; const char* mentions; const char* why; };
    // Each row holds the arguments, a fragment the error must contain, and the reason shown on
    // failure. Fragments leave the rest of the wording free to change. "0x100" is a width of 0 and
    // a height of 100, not a hexadecimal number. In the rows that tie flags together each flag is
    // fine alone, and only the combination is refused.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown flag '--fullscreen'", "a flag we do not have"},
        {{"-h"}, "unknown flag '-h'", "short flags are not flags"},
        {{"game.txt"}, "unexpected argument 'game.txt'", "a stray word"},
        {{"--screen"}, "--screen needs a value", "value missing at the end"},
        {{"--screen", "768"}, "WIDTHxHEIGHT", "no height"},
        {{"--screen", "768x"}, "WIDTHxHEIGHT", "empty height"},
        {{"--screen", "0x100"}, "each side", "zero width"},
        {{"--screen", "-5x100"}, "each side", "negative width"},
        {{"--screen", "1x100"}, "too tall", "a visible area no framebuffer could hold"},
        {{"--screen", "76.8x100"}, "WIDTHxHEIGHT", "fractional pixels"},
        {{"--seed", "seven"}, "--seed wants a whole number", "not a number"},
        {{"--seed", "7.5"}, "--seed wants a whole number", "not whole"},
        {{"--rate-answer", "maybe"}, "yes, no or none", "an answer the dialog does not have"},
        {{"--assets", "/no/such/folder"}, "no such folder", "an asset folder that is not there"},
        {{"--data-dir="}, "non-empty value", "an empty folder name"},
        {{"--trace=yes"}, "takes no value", "a switch given a value"},
        {{"--out", "/tmp/x"}, "--out needs --script", "a window takes screenshots only for a script"},
        {{"--record"}, "--record needs a value", "no file to record to"},
        {{"--headless", "--script", "a.txt", "--record", "a.txt"}, "would overwrite the script",
         "recording over the script being played"},
        {{"--script", "a.txt", "--record", "a.txt"}, "would overwrite the script",
         "the same in the window"},
        {{"--version=1"}, "takes no value", "a switch given a value"},
        {{"--draw-every-frame"}, "needs --headless", "a window draws every frame already"},
        {{"--headless", "--draw-every-frame=no"}, "takes no value", "a switch given a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CommandLine result = parseCommandLine(c.args);
        EXPECT_FALSE(result.ok());
        // Checking the text as well as the refusal makes sure the arguments were turned down for
        // the intended reason and not by some other rule.
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
    }
}

TEST(CommandLine, AnyScreenShapeWithinLimits) {
    struct Case { const char* screen; int width, height; };
    // The separator may be a small or a capital X. 100x1000 is an accepted narrow shape: at a
    // width of 768 units it is 7680 high, while the refused 1x100 would be 76800.
    const Case cases[] = {{"768x1024", 768, 1024}, {"1080X1920", 1080, 1920}, {"2048x1536", 2048, 1536},
                          {"100x1000", 100, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        CommandLine result = parseCommandLine(std::vector<std::string>{"--screen", c.screen});
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.options.screenWidth, c.width);
        EXPECT_EQ(result.options.screenHeight, c.height);
    }
}

TEST(CommandLine, HelpListsEveryFlag) {
    std::string help = hosts::usageText("crustaroo");
    // The list is kept by hand, so a new flag has to be added here as well as to the help text.
    for (const char* flag : {"--headless", "--screen", "--data-dir", "--seed", "--script", "--out", "--trace",
                             "--assets", "--rate-answer", "--record", "--draw-every-frame", "--version", "--help"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    CommandLine result = parseCommandLine(std::vector<std::string>{"--help", "--script", "x"});
    EXPECT_TRUE(result.ok()) << "--help wins over the other flags";
    EXPECT_TRUE(result.options.help);
    // --out without --script is an error on its own, so success here shows that --version skips
    // the rules between flags.
    result = parseCommandLine(std::vector<std::string>{"--version", "--out", "x"});
    EXPECT_TRUE(result.ok() && result.options.version) << "--version, like --help, needs nothing else";
    EXPECT_EQ(hosts::versionText(), "crustaroo 1.0.0");
}

TEST(DesktopWindow, LargestWindowOfTheScreensShapeInNinetyPercent) {
    struct Case { int screenW, screenH, usableW, usableH, width, height; const char* why; };
    // The window may take 90% of the usable area, and the side that runs out first decides. For
    // 768x1024 on 1920x1050 the bounds are 1728x945; a height of 945 gives a width of 708.75, and
    // the fraction is dropped to 708. For 2048x1536 on 1280x1024 the width of 1152 decides and
    // gives a height of 864.
    const Case cases[] = {
        {768, 1024, 1920, 1050, 708, 945, "portrait on a wide display: height decides"},
        {768, 1366, 1920, 1080, 546, 972, "tall phone shape"},
        {2048, 1536, 1280, 1024, 1152, 864, "landscape: width decides"},
        {768, 1024, 4000, 4000, 2700, 3600, "a big display makes a big window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        hosts::WindowSize size = hosts::fitWindow(c.screenW, c.screenH, c.usableW, c.usableH);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        // The half pixel leaves room for rounding when 90% of a side is not a whole number.
        EXPECT_LE(size.width, c.usableW * 0.9 + 0.5);
        EXPECT_LE(size.height, c.usableH * 0.9 + 0.5);
    }
}

TEST(DesktopWindow, ThePictureKeepsTheScreensShapeWithBarsBesideIt) {
    struct Case { int screenW, screenH, drawableW, drawableH; engine::Director::Viewport view; const char* why; };
    // Here the scaled side goes to the nearest pixel, where fitWindow drops the fraction: 768x1366
    // in 1000x700 gives 393.56, so 394, and the bar is (1000 - 394) / 2 = 303. An odd remainder
    // rounds down, so 641 - 640 leaves x at 0. In a 1x1 drawable the width of 0.75 becomes 1, so
    // the picture is never empty there.
    const Case cases[] = {
        {768, 1024, 691, 921, {0, 0, 691, 921}, "the window of the screen's own shape: no bars"},
        {768, 1024, 1280, 1024, {256, 0, 768, 1024}, "full screen on a wide display: bars left and right"},
        {768, 1024, 600, 1000, {0, 100, 600, 800}, "a narrow window: bars above and below"},
        {768, 1366, 1000, 700, {303, 0, 394, 700}, "tall phone shape in a landscape window; width rounds"},
        {2048, 1536, 641, 480, {0, 0, 640, 480}, "one pixel over: centred, the odd pixel on the right"},
        {768, 1024, 1, 1, {0, 0, 1, 1}, "a window shrunk to nothing still has a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The view is in drawable pixels, with x and y as the size of the bar before the picture
        // on each axis.
        engine::Director::Viewport view = hosts::fitView(c.screenW, c.screenH, c.drawableW, c.drawableH);
        EXPECT_EQ(view.x, c.view.x);
        EXPECT_EQ(view.y, c.view.y);
        EXPECT_EQ(view.width, c.view.width);
        EXPECT_EQ(view.height, c.view.height);
    }
}
