/*
 * Turns a script's text into a checked list of commands, so that a bad script is refused before
 * anything plays. Loading reads a size-capped file and hands its text to the parser, which splits
 * it into lines, the lines into commands at a lone '/', and the commands into words. Header words
 * fill the seed and the screen; other commands go through a short-lived line parser, and the set
 * of fingers held down is shared between these. Errors travel as exceptions inside the parser and
 * become a line number with a message at its edge.
 */
#include "hosts/headless/Script.h"

#include <charconv>
#include <cmath>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/system/FileUtils.h"
#include "engine/system/Log.h"
#include "hosts/common/CommandLine.h"

namespace hosts {
namespace {

using Kind = ScriptCommand::Kind;

// Limits that keep a typo from turning into a run that never ends.
constexpr double kMaxWaitSeconds = 24 * 3600;
constexpr int kMaxDragMoves = 100000;
constexpr int kMaxFinger = 1000;

// Thrown inside the parser only; turned into a ScriptError at the top.
struct LineError {
    // Carries no line number: parse() adds it where it catches this.
    std::string message;
};

// The whole text has to be one finite number: '40x' fails because reading stops before the end,
// and 'inf' and 'nan', which from_chars accepts, fail the isfinite test. *out may be written even
// when the result is false.
bool toNumber(std::string_view text, double* out) {
    if (text.empty()) return false;
    if (text.front() == '+') text.remove_prefix(1);   // from_chars takes no '+'
    // A second '+' is refused here, but a '-' after the first is not: '+-5' reads as -5.
    if (text.empty() || text.front() == '+') return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(*out);
}

// Stricter than toNumber: '+3' is refused, '3.5' stops at the point and so fails, and a value too
// large for an int comes back as an error from from_chars.
bool toWhole(std::string_view text, int* out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

float coordinate(const std::string& token, const char* what) {
    double value = 0;
    if (!toNumber(token, &value)) throw LineError{std::string("bad number '") + token + "' for " + what};
    // Checked on the double, before the narrowing to float. The limit itself, 1000000 either way,
    // is still accepted.
    if (std::fabs(value) > 1e6) throw LineError{std::string(what) + " '" + token + "' is far off the screen"};
    return static_cast<float>(value);
}

// @name, @a/b, @name+DX,DY (either sign on each offset).
ScriptPoint nodePoint(const std::string& token) {
    // Expects a token that starts with '@'. For '@spoon+40,-25' the path is first 'spoon+40,-25';
    // the '+' at index 5 splits it into 'spoon' and '40,-25', and the comma at index 2 gives the
    // offset (40, -25). Without a '+' the offset keeps its default.
    ScriptPoint point;
    std::string path = token.substr(1);
    size_t plus = path.find('+');   // names carry no '+'; the offset's own signs follow it
    if (plus != std::string::npos) {
        std::string offset = path.substr(plus + 1);
        path.resize(plus);
        size_t comma = offset.find(',');
        if (comma == std::string::npos)
            throw LineError{"bad offset '+" + offset + "' in '" + token + "': write +DX,DY, e.g. @spoon+40,-25"};
        // A missing half or a second comma fails here: '40,' leaves an empty DY, and '1,2,3'
        // leaves '2,3', which is no number.
        point.offset = {coordinate(offset.substr(0, comma), "the offset's DX"),
                        coordinate(offset.substr(comma + 1), "the offset's DY")};
    }
    // Tested after the offset is cut away, so '@+1,2' is caught as well as a bare '@'.
    if (path.empty()) throw LineError{"'" + token + "' names no node"};
    if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
        throw LineError{"bad node path '" + token + "': write @name or @parent/child"};
    point.nodePath = path;
    return point;
}

// Reads one command from its words, left to right, and is used for a single parse() call. Tokens
// must not be empty strings, since several checks look at a token's first character.
class LineParser {
public:
    LineParser(std::vector<std::string> tokens, std::set<int>& fingersDown, bool canScreenshot)
        : tokens_(std::move(tokens)), fingersDown_(fingersDown), canScreenshot_(canScreenshot) {}

    ScriptCommand parse() {
        const std::string& word = next("a command");
        ScriptCommand command;
        if (word == "wait") {
            command.kind = Kind::Wait;
            std::string text = next("the seconds to wait");
            if (!toNumber(text, &command.seconds)) throw LineError{"bad number '" + text + "' for wait's seconds"};
            if (command.seconds < 0) throw LineError{"wait cannot go back in time ('" + text + "')"};
            if (command.seconds > kMaxWaitSeconds) throw LineError{"wait " + text + " is longer than a day"};
            // Rounded to the nearest whole frame, so a wait of less than half a frame becomes 0
            // frames. The range checks come before the cast to int: at 1/60 s a frame, a full day
            // is 5184000 frames.
            command.frames = static_cast<int>(std::llround(command.seconds / Script::kFrameSeconds));
        } else if (word == "tap") {
            command.kind = Kind::Tap;
            command.point = point("tap");
            // The finger is not entered in fingersDown_, so the next tap or drag can get the same
            // number again.
            command.finger = freeFinger();
        } else if (word == "down" || word == "move" || word == "up" || word == "cancel") {
            command.kind = word == "down" ? Kind::Down : word == "move" ? Kind::Move
                         : word == "up"   ? Kind::Up   : Kind::Cancel;
            command.finger = finger(word);
            command.point = point(word.c_str());
            // Keeps each finger's sequence whole across lines: down needs a finger that is up, the
            // other three need one that is down, and up or cancel frees the number for a later
            // down.
            bool isDown = fingersDown_.count(command.finger) != 0;
            if (command.kind == Kind::Down) {
                if (isDown) throw LineError{"finger " + std::to_string(command.finger) + " is already down"};
                fingersDown_.insert(command.finger);
            } else {
                if (!isDown)
                    throw LineError{word + ": finger " + std::to_string(command.finger) +
                                    " is not down (start it with 'down " + std::to_string(command.finger) + " X Y')"};
                if (command.kind != Kind::Move) fingersDown_.erase(command.finger);
            }
        } else if (word == "drag") {
            command.kind = Kind::Drag;
            command.point = point("drag's start");
            command.to = point("drag's end");
            std::string text = next("the number of moves");
            if (!toWhole(text, &command.moves)) throw LineError{"bad number of moves '" + text + "' for drag"};
            if (command.moves < 1 || command.moves > kMaxDragMoves)
                throw LineError{"drag needs 1 to " + std::to_string(kMaxDragMoves) + " moves, not " + text};
            command.finger = freeFinger();
        } else if (word == "screenshot") {
            command.kind = Kind::Screenshot;
            command.name = next("a file name (e.g. home.png)");
            // The name is checked before the --out condition, so a bad name is reported even when
            // screenshots are not possible at all.
            checkScreenshotName(command.name);
            if (!canScreenshot_) throw LineError{"screenshot needs --out DIR"};
        } else if (word == "expect") {
            std::string what = next("'scene NAME' or 'node NAME'");
            if (what == "scene") {
                command.kind = Kind::ExpectScene;
                command.name = next("a scene's class name");
            } else if (what == "node") {
                command.kind = Kind::ExpectNode;
                command.name = next("a node name");
                // Both 'expect node spoon' and 'expect node @spoon' store 'spoon'; a lone '@'
                // leaves nothing and is refused.
                if (command.name.front() == '@') command.name.erase(0, 1);
                if (command.name.empty()) throw LineError{"expect node needs a node name"};
            } else {
                throw LineError{"expect what? write 'expect scene NAME' or 'expect node NAME', not 'expect " + what + "'"};
            }
        } else {
            throw LineError{"unknown command '" + word +
                            "' (known: wait, tap, down, move, up, cancel, drag, screenshot, expect;"
                            " before them: seed, screen)"};
        }
        // Each branch reads just the words it needs, so anything left is a mistake: 'tap 10 20 30'
        // stops at position 3 and reports '30'.
        if (position_ < tokens_.size())
            throw LineError{"too much on the line: '" + tokens_[position_] + "' after " + word};
        return command;
    }

private:
    // Hands out the next word and steps past it; 'what' only completes the message when the words
    // have run out. The reference stays valid because tokens_ does not change after construction.
    const std::string& next(const char* what) {
        if (position_ >= tokens_.size()) {
            std::string command = tokens_.empty() ? "the line" : tokens_[0];
            throw LineError{command + " needs " + what};
        }
        return tokens_[position_++];
    }

    // Takes one word for a node ('@name') or two for a position, so the caller's next word is
    // right in both forms.
    ScriptPoint point(const char* forWhat) {
        if (position_ >= tokens_.size())
            throw LineError{std::string(forWhat) + " needs a point: X Y or @name"};
        const std::string& first = tokens_[position_++];
        if (first.front() == '@') return nodePoint(first);
        ScriptPoint result;
        float x = coordinate(first, "X");
        if (position_ >= tokens_.size())
            throw LineError{std::string(forWhat) + " needs a point: X Y, and Y is missing"};
        float y = coordinate(tokens_[position_++], "Y");
        result.position = {x, y};
        return result;
    }

    int finger(const std::string& command) {
        std::string text = next("a finger number");
        int id = 0;
        if (!toWhole(text, &id) || id < 0 || id > kMaxFinger)
            throw LineError{"bad finger '" + text + "' for " + command + " (0 to " + std::to_string(kMaxFinger) + ")"};
        return id;
    }

    // tap and drag use the lowest finger that is not held down by the script.
    int freeFinger() const {
        // With fingers 0 and 2 held this gives 1; with none held it gives 0.
        int id = 0;
        while (fingersDown_.count(id)) ++id;
        return id;
    }

    static void checkScreenshotName(const std::string& name) {
        // Only a plain file name: a script must not write outside --out.
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name.front() == '.')
            throw LineError{"screenshot name '" + name + "' must be a plain file name inside --out, e.g. home.png"};
        // The size test comes first because size() - 4 would wrap round for a shorter name and
        // make compare throw. The shortest name accepted has five characters, such as 'a.png'.
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".png") != 0)
            throw LineError{"screenshot name '" + name + "' must end in .png"};
    }

    std::vector<std::string> tokens_;
    size_t position_ = 0;
    // Belongs to Script::parse and outlives this object, which is how a down on one line is known
    // to an up many lines later.
    std::set<int>& fingersDown_;
    bool canScreenshot_;
};

// 'seed N' or 'screen WxH'; false when the line is a command.
bool parseHeaderLine(const std::vector<std::string>& tokens, bool commandsSeen, std::optional<long>* seed,
                     std::optional<Script::Screen>* screen) {
    // Needs at least one token; Script::parse rejects an empty command before it calls this.
    const std::string& word = tokens[0];
    if (word != "seed" && word != "screen") return false;
    // Counts commands, not lines: 'seed 5 / wait 1' is accepted, 'wait 1 / seed 5' is not.
    if (commandsSeen) throw LineError{"'" + word + "' belongs before the first command, with the other header lines"};
    if (tokens.size() < 2) throw LineError{word + " needs " + (word == "seed" ? "a whole number" : "WIDTHxHEIGHT")};
    if (tokens.size() > 2) throw LineError{"too much on the line: '" + tokens[2] + "' after " + word};
    const std::string& value = tokens[1];
    if (word == "seed") {
        if (*seed) throw LineError{"seed is given twice"};
        long number = 0;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || ec != std::errc() || ptr != value.data() + value.size())
            throw LineError{"seed wants a whole number, not '" + value + "'"};
        *seed = number;
    } else {
        if (*screen) throw LineError{"screen is given twice"};
        Script::Screen shape;
        // An empty string means the shape was good. It is read into a local first, so a refused
        // value never reaches *screen.
        std::string problem = parseScreenShape(value, &shape.width, &shape.height);
        if (!problem.empty()) throw LineError{"screen " + problem};
        *screen = shape;
    }
    return true;
}

}  // namespace

// The command line wins over the script: a header value is used only where no flag gave one. Width
// and height are replaced together, never one alone.
void Script::applyHeader(HostOptions& options) const {
    if (seed_ && !options.seed) options.seed = seed_;
    if (screen_ && !options.screenGiven) {
        options.screenWidth = screen_->width;
        options.screenHeight = screen_->height;
    }
}

// Works on a local Script and moves it to *script only at the end, so a failed parse leaves the
// caller's object as it was. An empty text is a valid script with no commands.
bool Script::parse(std::string_view text, bool canScreenshot, Script* script, ScriptError* error) {
    Script parsed;
    std::set<int> fingersDown;   // scripts run straight through, so finger use is checked here
    // Left in place, the mark would stick to the first word and make it an unknown command.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);   // a byte-order mark from some editors
    bool lastLineOpen = !text.empty() && text.back() != '\n';
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so messages give the line number an
        // editor shows.
        ++number;
        // A bad line is an error, unless it is the last one with no newline after it: a recording
        // cut off there. Then whatever it added is taken back and the rest plays.
        bool mayBeCut = lastLineOpen && lines.eof();
        std::optional<long> seedBefore = parsed.seed_;
        std::optional<Screen> screenBefore = parsed.screen_;
        size_t commandsBefore = parsed.commands_.size();
        // Returns false when parsing must stop with *error set, true when the line was dropped as
        // cut off. The whole line goes: in 'tap 1 1 / dow' the good tap is removed too.
        // fingersDown is not restored, as nothing is parsed after this line. An unterminated last
        // line that parses without error is kept.
        auto reject = [&](ScriptError bad) {
            if (!mayBeCut) {
                *error = std::move(bad);
                return false;
            }
            parsed.commands_.resize(commandsBefore);
            parsed.seed_ = seedBefore;
            parsed.screen_ = screenBefore;
            parsed.cutLine_ = std::move(bad);
            return true;
        };
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::vector<std::string>> parts(1);
        for (std::string word; words >> word;) {
            // Only a '/' standing alone separates commands; the one inside '@a/b' is part of its
            // word.
            if (word == "/") parts.emplace_back();   // several commands on one line
            else parts.back().push_back(word);
        }
        // A blank or comment-only line gives one empty part and is skipped; a line with just '/'
        // gives two and is rejected below.
        if (parts.size() == 1 && parts[0].empty()) continue;
        for (auto& tokens : parts) {
            if (tokens.empty()) {
                if (!reject({number, "empty command around '/'"})) return false;
                break;
            }
            // Joined before the tokens are moved into the LineParser. The result holds this
            // command alone, single-spaced, without its neighbours on the line or the comment.
            std::string source;
            for (const std::string& token : tokens) source += (source.empty() ? "" : " ") + token;
            try {
                // A header adds no command, so more header lines may follow it.
                if (parseHeaderLine(tokens, !parsed.commands_.empty(), &parsed.seed_, &parsed.screen_)) continue;
                ScriptCommand command = LineParser(std::move(tokens), fingersDown, canScreenshot).parse();
                command.line = number;
                command.source = std::move(source);
                parsed.commands_.push_back(std::move(command));
            } catch (const LineError& lineError) {
                if (!reject({number, lineError.message})) return false;
                break;
            }
        }
    }
    *script = std::move(parsed);
    return true;
}

bool Script::load(const std::string& path, bool canScreenshot, Script* script, ScriptError* error) {
    std::vector<uint8_t> bytes;
    engine::FileUtils::ReadResult read = engine::FileUtils::readFileCapped(path, kMaxFileBytes, bytes);
    if (read != engine::FileUtils::ReadResult::Ok) {
        *error = {0, "'" + path + "' " + engine::FileUtils::describe(read, kMaxFileBytes)};
        return false;
    }
    // The view points into bytes, which lives until this function returns; parse() copies the text
    // into its own stream.
    if (!parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), canScreenshot, script,
               error))
        return false;
    // A cut last line is only warned about, and the load still succeeds.
    if (const auto& cut = script->getCutLine())
        engine::log::warn(cut->toString(), " (the last line, with no newline: cut off); '", path,
                          "' plays without it");
    return true;
}

}  // namespace hosts
