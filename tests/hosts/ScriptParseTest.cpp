// Script parsing: a whole script is read before anything runs; the first bad line is reported
// with its number and what was wrong, and good lines become the commands they say.
#include <gtest/gtest.h>

#include <algorithm>

#include "hosts/common/CommandLine.h"
#include "hosts/headless/Script.h"

using hosts::Script;
using hosts::ScriptCommand;
using hosts::ScriptError;
using Kind = ScriptCommand::Kind;

namespace {

// EXPECT_TRUE is needed because gtest's ASSERT macros return nothing and so cannot stand in a
// function that returns a Script. A refused text is therefore reported, but the test runs on with
// whatever parse() left in the script, so callers check the number of commands before they index
// them.
Script parseOrFail(const std::string& text) {
    Script script;
    ScriptError error;
    EXPECT_TRUE(Script::parse(text, true, &script, &error)) << error.toString();
    return script;
}

// A script the parser must refuse, at `line`, with a message that mentions `mentions`.
struct BadScript {
    std::string script;
    // Counts from 1 and includes blank and comment lines, so it is the number an editor shows.
    int line;
    // Only a part of the message, so the rest of the wording may change without breaking the case.
    const char* mentions;
    const char* why;
};

// ASSERT_FALSE leaves only this function when a script is wrongly accepted. The caller's loop then
// goes on to its next case, and the error, which means nothing after a successful parse, is not
// examined.
void expectRefused(const BadScript& c) {
    SCOPED_TRACE(c.why);
    Script script;
    ScriptError error;
    ASSERT_FALSE(Script::parse(c.script, true, &script, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.mentions), std::string::npos) << error.message;
    EXPECT_EQ(error.toString().rfind("script:" + std::to_string(c.line) + ": ", 0), 0u) << error.toString();
}

}  // namespace

TEST(ScriptParse, BadLinesNameTheirLineAndTheFault) {
    using Case = BadScript;
    const Case cases[] = {
        {"wait 1\ntapp 3 4\n", 2, "unknown command 'tapp'", "a misspelt command"},
        {"# intro\n\nwait x\n", 3, "bad number 'x'", "comments and blank lines still count as lines"},
        {"wait -1\n", 1, "back in time", "negative wait"},
        {"wait 1e9\n", 1, "longer than a day", "a wait that would never end"},
        {"wait nan\n", 1, "bad number", "not a number"},
        {"wait\n", 1, "wait needs", "missing seconds"},
        {"wait 1 2\n", 1, "too much on the line", "extra argument"},
        {"tap 100\n", 1, "Y is missing", "half a point"},
        {"tap 100 abc\n", 1, "bad number 'abc' for Y", "bad Y"},
        {"tap\n", 1, "needs a point", "no point at all"},
        {"tap @\n", 1, "names no node", "an empty name"},
        {"tap @a//b\n", 1, "bad node path", "an empty path step"},
        {"tap @a/\n", 1, "bad node path", "a trailing slash"},
        {"tap @spoon+40\n", 1, "bad offset", "offset without DY"},
        {"tap @spoon+40,x\n", 1, "bad number 'x'", "offset with a bad DY"},
        {"down x 1 2\n", 1, "bad finger 'x'", "finger is not a number"},
        {"down -1 1 2\n", 1, "bad finger '-1'", "negative finger"},
        {"move 0 1 2\n", 1, "finger 0 is not down", "moving a finger never put down"},
        {"down 0 1 2\ndown 0 3 4\n", 2, "finger 0 is already down", "the same finger down twice"},
        {"down 1 1 2\nup 1 1 2\ncancel 1 1 2\n", 3, "finger 1 is not down", "cancel after up"},
        {"drag 1 2 3 4\n", 1, "needs the number of moves", "drag without moves"},
        {"drag 1 2 3 4 0\n", 1, "1 to", "zero moves"},
        {"drag 1 2 3 4 2.5\n", 1, "bad number of moves", "fractional moves"},
        {"screenshot\n", 1, "needs a file name", "no name"},
        {"screenshot ../up.png\n", 1, "plain file name", "writing outside --out"},
        {"screenshot /tmp/x.png\n", 1, "plain file name", "an absolute path"},
        {"screenshot shot.jpg\n", 1, "must end in .png", "another format"},
        {"expect\n", 1, "expect needs", "expect what"},
        {"expect colour red\n", 1, "expect what?", "an unknown expectation"},
        {"expect scene\n", 1, "scene's class name", "no scene name"},
        {"wait 1 / / tap 1 2\n", 1, "empty command", "two separators in a row"},
    };
    for (const Case& c : cases) expectRefused(c);
}

TEST(ScriptParse, ScreenshotWithoutAnOutFolderIsABadScript) {
    Script script;
    ScriptError error;
    EXPECT_FALSE(Script::parse("wait 1\nscreenshot a.png\n", false, &script, &error));
    EXPECT_EQ(error.line, 2);
    EXPECT_NE(error.message.find("--out"), std::string::npos);
}

TEST(ScriptParse, ByteOrderMarkAndWindowsLineEndsAreFine) {
    // The three bytes at the front are the UTF-8 byte order mark. A hex escape in C++ takes in as
    // many hex digits as follow it, so the first word must not begin with a letter from a to f:
    // "wait" ends the escape, "down" would be swallowed into it.
    Script script = parseOrFail("\xEF\xBB\xBFwait 1\r\ntap 1 2\r\n");
    EXPECT_EQ(script.getCommands().size(), 2u);
}

TEST(ScriptParse, FilesThatAreNoScriptAreReported) {
    const std::string folder = ::testing::TempDir();
    struct Case { std::string path; const char* says; const char* why; };
    // /dev/zero never reaches an end, so load() can refuse it only by stopping once it has read
    // past the limit. Reading to the end first would hang the test.
    const Case cases[] = {
        {"/no/such/script.txt", "does not exist", "a missing file"},
        {folder, "is a folder, not a file", "a folder"},
        {"/dev/zero", "is larger than 16 MiB", "an endless stream is refused at the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Script script;
        ScriptError error;
        EXPECT_FALSE(Script::load(c.path, true, &script, &error));
        // Looks for the path in quotes directly followed by the reason, so a message that names
        // another path or leaves it out fails.
        EXPECT_NE(error.toString().find("'" + c.path + "' " + c.says), std::string::npos) << error.toString();
    }
}

TEST(ScriptParse, CommandsCarryWhatTheLineSays) {
    // Ten commands come out of this text: the comment and the blank line give none, the line with
    // two slashes gives three, and "wait 0" still gives one.
    Script script = parseOrFail(
        "# a comment line\n"
        "wait 1.5            # 90 frames\n"
        "\n"
        "tap 384 300\n"
        "down 0 100 200 / move 0 110 210 / up 0 110 210\n"
        "drag 700 300 100 500 30\n"
        "screenshot home.png\n"
        "expect scene RollScene\n"
        "expect node page-1\n"
        "wait 0\n");
    const auto& commands = script.getCommands();
    ASSERT_EQ(commands.size(), 10u);
    EXPECT_EQ(commands[0].kind, Kind::Wait);
    // 1.5 seconds at 60 frames a second are 90 frames; the conversion is done in parsing, not when
    // the script runs.
    EXPECT_EQ(commands[0].frames, 90);
    EXPECT_EQ(commands[0].line, 2);
    EXPECT_EQ(commands[1].kind, Kind::Tap);
    EXPECT_EQ(commands[1].point.position.x, 384);
    EXPECT_EQ(commands[1].point.position.y, 300);
    EXPECT_EQ(commands[2].kind, Kind::Down);
    EXPECT_EQ(commands[3].kind, Kind::Move);
    EXPECT_EQ(commands[4].kind, Kind::Up);
    EXPECT_EQ(commands[4].line, 5) << "parts of one line share its number";
    EXPECT_EQ(commands[5].kind, Kind::Drag);
    EXPECT_EQ(commands[5].moves, 30);
    // A drag's numbers are the start X and Y, the end X and Y, then the moves, so 100 is the third
    // of them.
    EXPECT_EQ(commands[5].to.position.x, 100);
    // One field, name, serves several kinds: the file for a screenshot, the class for "expect
    // scene" and the node for "expect node".
    EXPECT_EQ(commands[6].name, "home.png");
    EXPECT_EQ(commands[7].kind, Kind::ExpectScene);
    EXPECT_EQ(commands[7].name, "RollScene");
    EXPECT_EQ(commands[8].kind, Kind::ExpectNode);
    EXPECT_EQ(commands[8].name, "page-1");
    EXPECT_EQ(commands[9].frames, 0);
}

TEST(ScriptParse, PointSyntax) {
    struct Case { const char* point; const char* path; float x, y, dx, dy; };
    // The first plus sign ends the node path, and each offset number may then carry a sign of its
    // own: "@crust+-40,25" is crust with offset -40, 25. A minus cannot begin an offset, since
    // names such as tray-item-0 contain it. A point given by coordinates has an empty path, and a
    // point on a node leaves the position at 0, 0.
    const Case cases[] = {
        {"384 300", "", 384, 300, 0, 0},
        {"-5 12.5", "", -5, 12.5f, 0, 0},
        {"@spoon", "spoon", 0, 0, 0, 0},
        {"@tray-item-0", "tray-item-0", 0, 0, 0, 0},
        {"@cheese-panel/item-3", "cheese-panel/item-3", 0, 0, 0, 0},
        {"@crust+40,-25", "crust", 0, 0, 40, -25},
        {"@crust+-40,25", "crust", 0, 0, -40, 25},
        {"@crust++40,+25", "crust", 0, 0, 40, 25},
        {"@a/b+0.5,-0.5", "a/b", 0, 0, 0.5f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        Script script = parseOrFail(std::string("tap ") + c.point + "\n");
        ASSERT_EQ(script.getCommands().size(), 1u);
        const hosts::ScriptPoint& point = script.getCommands()[0].point;
        EXPECT_EQ(point.nodePath, c.path);
        EXPECT_FLOAT_EQ(point.position.x, c.x);
        EXPECT_FLOAT_EQ(point.position.y, c.y);
        EXPECT_FLOAT_EQ(point.offset.x, c.dx);
        EXPECT_FLOAT_EQ(point.offset.y, c.dy);
    }
}

TEST(ScriptParse, TapAndDragUseAFingerTheScriptIsNotHolding) {
    // The lowest finger not held is taken. The first tap gets 0; with 0 and 1 down, the next tap
    // gets 2 and gives it back, so the drag gets 2 again; after "up 0" the last tap gets 0
    // although 1 is still held.
    Script script = parseOrFail("tap 1 1\ndown 0 5 5\ndown 1 6 6\ntap 2 2\ndrag 1 1 2 2 3\nup 0 5 5\ntap 3 3\n");
    const auto& commands = script.getCommands();
    EXPECT_EQ(commands[0].finger, 0);
    EXPECT_EQ(commands[3].finger, 2) << "fingers 0 and 1 are held";
    EXPECT_EQ(commands[4].finger, 2);
    EXPECT_EQ(commands[6].finger, 0) << "finger 0 was lifted";
}

TEST(ScriptParse, HeaderLinesSetTheSeedAndScreenBeforeTheFirstCommand) {
    Script script = parseOrFail("# recorded\nseed -123456789012\nscreen 768x1366\nwait 1\n");
    ASSERT_TRUE(script.getSeed().has_value());
    // The value does not fit in 32 bits, so a parser that went through int would fail here.
    EXPECT_EQ(*script.getSeed(), -123456789012L) << "a clock seed is a large number";
    ASSERT_TRUE(script.getScreen().has_value());
    EXPECT_EQ(script.getScreen()->width, 768);
    EXPECT_EQ(script.getScreen()->height, 1366);
    EXPECT_EQ(script.getCommands().size(), 1u) << "header lines are not commands";

    // Without header lines both values are empty rather than filled with a default, so a caller
    // can tell "not given" from any real seed or size.
    Script plain = parseOrFail("wait 1\n");
    EXPECT_FALSE(plain.getSeed().has_value());
    EXPECT_FALSE(plain.getScreen().has_value());
}

TEST(ScriptParse, BadHeaderLinesNameTheirLineAndTheFault) {
    using Case = BadScript;
    // Order matters for these lines: a header after a command is refused, and of two equal headers
    // the second is the one reported. "0x100" is read as width 0 and height 100, not as a
    // hexadecimal number.
    const Case cases[] = {
        {"wait 1\nseed 7\n", 2, "before the first command", "a seed after the game started"},
        {"tap 1 2\nscreen 768x1024\n", 2, "before the first command", "a screen after the game started"},
        {"seed 7\nseed 8\n", 2, "seed is given twice", "two seeds"},
        {"screen 768x1024\nscreen 768x1366\n", 2, "screen is given twice", "two screens"},
        {"seed\n", 1, "seed needs a whole number", "no seed"},
        {"seed 7.5\n", 1, "seed wants a whole number, not '7.5'", "not whole"},
        {"seed 99999999999999999999999\n", 1, "seed wants a whole number", "too big for a seed"},
        {"seed 7 8\n", 1, "too much on the line", "extra argument"},
        {"screen 768\n", 1, "screen wants WIDTHxHEIGHT", "no height"},
        {"screen 0x100\n", 1, "each side must be 1 to", "zero width, as --screen refuses"},
        {"screen 1x100\n", 1, "too tall", "a visible area no framebuffer could hold"},
    };
    for (const Case& c : cases) expectRefused(c);
}

TEST(ScriptParse, TheCommandLinesFlagsWinOverTheHeader) {
    Script script = parseOrFail("seed 42\nscreen 768x1366\nwait 1\n");
    struct Case { std::vector<std::string> flags; long seed; int height; const char* why; };
    const Case cases[] = {
        {{"--headless"}, 42, 1366, "no flags: the header's seed and screen"},
        {{"--headless", "--seed", "7"}, 7, 1366, "--seed wins"},
        {{"--headless", "--screen", "768x1024"}, 42, 1024, "--screen wins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        hosts::CommandLine commandLine = hosts::parseCommandLine(c.flags);
        ASSERT_TRUE(commandLine.ok()) << commandLine.error;
        hosts::HostOptions options = commandLine.options;
        // The header fills in only what the flags left open, and seed and screen are decided
        // separately: with "--screen 768x1024" the height is 1024 while the seed is still the
        // header's 42. One parsed script serves all the cases.
        script.applyHeader(options);
        EXPECT_EQ(options.seed, c.seed);
        EXPECT_EQ(options.screenHeight, c.height);
    }
}

TEST(ScriptParse, ARecordingCutAnywherePlaysItsWholeLines) {
    const std::string recording =
        "# Input recorded by crustaroo 1.0.0\nseed 7\nscreen 768x1366\nwait 0.5\ndown 0 100.25 200.125\n"
        "move 0 101 201\nwait 0.0167\nup 0 101 201\ntap 3 4 / wait 1\n";
    // Runs from the empty text, which is a valid script with no commands, up to and including the
    // full length, so the uncut recording is tried too.
    for (size_t cut = 0; cut <= recording.size(); ++cut) {
        const std::string text = recording.substr(0, cut);
        SCOPED_TRACE("cut after '" + text + "'");
        Script script;
        ScriptError error;
        ASSERT_TRUE(Script::parse(text, true, &script, &error)) << error.toString();
        // Keeps everything up to the last newline. With no newline in the text, rfind() gives
        // npos, and npos + 1 wraps round to 0, which leaves an empty script as the comparison.
        const Script wholeLines = parseOrFail(text.substr(0, text.rfind('\n') + 1));
        const auto& played = script.getCommands();
        const auto& before = wholeLines.getCommands();
        // More commands than the whole lines hold is allowed: a last line that lacks only its
        // newline but reads correctly is kept. Cut just before the final newline, "tap 3 4 / wait
        // 1" still adds two.
        ASSERT_GE(played.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(played[i].source, before[i].source);
        if (script.getCutLine()) {
            EXPECT_EQ(played.size(), before.size()) << "nothing of a cut line is kept";
            EXPECT_EQ(script.getSeed(), wholeLines.getSeed());
            EXPECT_EQ(script.getCutLine()->line, static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
        }
    }
}

TEST(ScriptParse, OnlyALastLineWithNoNewlineIsTakenAsCut) {
    using Case = BadScript;
    // A last line without a newline is forgiven only for itself; a fault in a finished line still
    // refuses the script, even when an unfinished line follows.
    const Case stillBad[] = {
        {"wait 1\ntap 1\n", 2, "Y is missing", "the last line ends with its newline: a mistake, not a cut"},
        {"wait 1\ntap 1\nwait 1", 2, "Y is missing", "a bad line before the cut one"},
        {"tap 1 x\r\n", 1, "bad number 'x'", "a Windows line end is a whole line too"},
    };
    for (const Case& c : stillBad) expectRefused(c);

    Script script = parseOrFail("screen 768x1366\ntap 1 2\ntap 3 4 / down 0 5");
    EXPECT_EQ(script.getCommands().size(), 1u) << "the whole cut line goes, with the tap before its '/'";
    ASSERT_TRUE(script.getCutLine());
    // The cut line keeps the error it would have been refused with, so a host can still tell the
    // user what was dropped.
    EXPECT_EQ(script.getCutLine()->toString(), "script:3: down needs a point: X Y, and Y is missing");
    EXPECT_FALSE(parseOrFail("wait 1\n").getCutLine());
}
