/*
 * Turns the program's arguments into HostOptions or one error text, and writes the help.
 * parseCommandLine looks each name up in kFlags, which tells whether a value must follow, and
 * applyFlag then checks and stores that value; the first error ends the reading. Rules that join
 * several flags are checked after the loop, because flags may come in any order. usageText prints
 * the same table, so a new flag needs both a row there and a branch in applyFlag.
 */
#include "hosts/common/CommandLine.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace hosts {
namespace {

// Larger visible areas than this would not fit a framebuffer on every GPU.
constexpr int kMaxScreenSide = 16384;
constexpr int kMaxVisibleHeight = 8192;

// The number must fill the whole text: "12a" stops at the 'a' and fails, as do an empty text, a
// leading space or '+', and a value too large for the type. A minus sign is read for signed types.
// *out may be written even when the result is false, as with "12a".
template <typename Number>
bool parseWhole(const std::string& text, Number* out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    return ec == std::errc() && ptr == end;
}

bool parseScreen(const std::string& text, int* width, int* height) {
    // Splits at the first x only, so "768x1024x2" leaves "1024x2" for the height, which parseWhole
    // refuses.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseWhole(text.substr(0, x), width) && parseWhole(text.substr(x + 1), height);
}

}  // namespace

std::string parseScreenShape(const std::string& text, int* width, int* height) {
    // Read into locals first, so the caller's width and height keep their values when the shape is
    // refused.
    int wide = 0, high = 0;
    if (!parseScreen(text, &wide, &high))
        return "wants WIDTHxHEIGHT in whole pixels, e.g. 768x1024, not '" + text + "'";
    // Negative numbers get through parseWhole and are stopped here, as is a zero width, before the
    // division below.
    if (wide < 1 || high < 1 || wide > kMaxScreenSide || high > kMaxScreenSide)
        return text + ": each side must be 1 to " + std::to_string(kMaxScreenSide);
    // The height when the width is scaled to 768, rounded up: 1080x1920 gives 1365.33, so 1366. A
    // 1x16384 screen passes the side limits but would give 12582912 and is refused.
    double visibleHeight = std::ceil(768.0 * high / wide);
    if (visibleHeight > kMaxVisibleHeight)
        return text + ": too tall for its width (the visible area would be 768x" +
               std::to_string(static_cast<long long>(visibleHeight)) + ", at most 768x" +
               std::to_string(kMaxVisibleHeight) + ")";
    *width = wide;
    *height = high;
    return "";
}

std::string versionText() { return std::string("crustaroo ") + CRUSTAROO_VERSION; }

namespace {

struct Flag {
    const char* name;
    // Also the word shown for the value in the help and in the "needs a value" error.
    const char* value;   // nullptr: takes no value
    const char* help;
};

// The help lists the flags in this order. Continuation lines carry 22 spaces to line up with the
// column usageText pads to.
const Flag kFlags[] = {
    {"--headless", nullptr, "run without a window, rendering off-screen (EGL)"},
    {"--screen", "WxH", "the screen's shape in pixels (default 768x1024)"},
    {"--data-dir", "DIR", "where settings and saved pictures live (default: CRUSTAROO_DATA_DIR,\n"
                          "                      else $XDG_DATA_HOME/crustaroo or ~/.local/share/crustaroo)"},
    {"--seed", "N", "seed of the random source (default: the clock)"},
    {"--script", "FILE", "run this input script: headless, then exit; in the window, in real\n"
                         "                      time, then the game is the player's"},
    {"--out", "DIR", "folder for the script's screenshots (created when missing)"},
    {"--record", "FILE", "write every touch and the frame it came in to FILE, as a script that\n"
                         "                      --headless --script FILE plays again (with the seed and screen)"},
    {"--trace", nullptr, "print every event as one JSON line on standard output"},
    {"--draw-every-frame", nullptr, "with --headless: draw every frame of the script, not only those\n"
                                    "                      a screenshot can show (the same game, trace and pictures)"},
    {"--assets", "DIR", "search this asset folder before the built assets"},
    {"--rate-answer", "ANSWER", "answer to the rating dialog: yes, no or none (default none)"},
    {"--help", nullptr, "show this help and exit"},
    {"--version", nullptr, "print the program's name and version and exit"},
};

const Flag* findFlag(const std::string& name) {
    // Only the full name matches; shortened flags are unknown.
    for (const Flag& flag : kFlags)
        if (name == flag.name) return &flag;
    return nullptr;
}

// Checks one flag's value and stores it; returns the error text, or "".
std::string applyFlag(const std::string& name, const std::string& value, HostOptions& options) {
    // The order of the branches matters: flags without a value arrive with an empty one, so they
    // must be matched before the test for empty values. --screen, --seed and --rate-answer also
    // come earlier, to word their own errors.
    if (name == "--headless") options.headless = true;
    else if (name == "--trace") options.trace = true;
    else if (name == "--draw-every-frame") options.drawEveryFrame = true;
    else if (name == "--help") options.help = true;
    else if (name == "--version") options.version = true;
    else if (name == "--screen") {
        std::string problem = parseScreenShape(value, &options.screenWidth, &options.screenHeight);
        if (!problem.empty()) return "--screen " + problem;
        // Set even when the shape equals the default, so that asking for 768x1024 differs from
        // giving no --screen.
        options.screenGiven = true;
    } else if (name == "--seed") {
        long seed = 0;
        if (!parseWhole(value, &seed)) return "--seed wants a whole number, not '" + value + "'";
        options.seed = seed;
    } else if (name == "--rate-answer") {
        if (value == "yes") options.rateAnswer = RateAnswer::Yes;
        else if (value == "no") options.rateAnswer = RateAnswer::No;
        else if (value == "none") options.rateAnswer = RateAnswer::None;
        else return "--rate-answer wants yes, no or none, not '" + value + "'";
    } else if (value.empty()) {
        // Reached by the file and folder flags, for example "--out=" or an empty quoted argument.
        return std::string(name) + " wants a non-empty value";
    } else if (name == "--data-dir") options.dataDir = value;
    else if (name == "--script") options.scriptFile = value;
    else if (name == "--out") options.outDir = value;
    else if (name == "--record") options.recordFile = value;
    else if (name == "--assets") {
        // The overload with an error code does not throw; a path that cannot be examined is
        // reported like a missing folder.
        std::error_code error;
        if (!std::filesystem::is_directory(value, error)) return "--assets " + value + ": no such folder";
        options.assetsDir = value;
    }
    return "";
}

}  // namespace

// Arguments are read from left to right, and a flag given twice keeps its last value. On an error
// the options may already hold earlier flags, so check ok() before using them.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    HostOptions& options = result.options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool inlineValue = false;
        if (name.rfind("--", 0) == 0) {
            // Only the first '=' splits, so "--out=a=b" gives the value "a=b". The value is copied
            // out before the name is cut short.
            size_t equals = name.find('=');
            if (equals != std::string::npos) {
                value = name.substr(equals + 1);
                name.resize(equals);
                inlineValue = true;
            }
        }
        const Flag* flag = findFlag(name);
        if (!flag) {
            // A leading dash decides the wording: "-x" is an unknown flag, "file.txt" an
            // unexpected argument.
            result.error = name.rfind("-", 0) == 0 ? "unknown flag '" + name + "'"
                                                   : "unexpected argument '" + name + "'";
            return result;
        }
        if (flag->value && !inlineValue) {
            if (i + 1 >= arguments.size()) {
                result.error = name + " needs a value (" + flag->value + ")";
                return result;
            }
            // The next argument is taken whatever it looks like, so "--seed -5" works. Moving i on
            // keeps the loop from reading the value as a flag.
            value = arguments[++i];
        } else if (!flag->value && inlineValue) {
            // Refuses "--trace=1" rather than dropping the value.
            result.error = name + " takes no value";
            return result;
        }
        result.error = applyFlag(name, value, options);
        if (!result.ok()) return result;
    }
    // Help and version skip the checks below, so "--help --out x" is accepted; a bad flag anywhere
    // has already ended the loop with an error.
    if (options.help || options.version) return result;
    std::error_code error;
    // Comparing the texts catches the same name even when no such file exists yet; equivalent()
    // catches one file reached by two paths or a link. With the error code, a missing file or an
    // empty script name counts as different instead of throwing.
    if (!options.recordFile.empty() &&
        (options.recordFile == options.scriptFile ||
         std::filesystem::equivalent(options.recordFile, options.scriptFile, error))) {
        result.error = "--record " + options.recordFile + " would overwrite the script being played; record to another file";
        return result;
    }
    // Screenshots are taken by a script's lines; a folder for them alone would hide a mistake.
    if (!options.headless && !options.outDir.empty() && options.scriptFile.empty())
        result.error = "--out needs --script";
    // A window draws every frame anyway; asked for there, the flag would promise what it does not change.
    else if (!options.headless && options.drawEveryFrame)
        result.error = "--draw-every-frame needs --headless (a window draws every frame)";
    return result;
}

CommandLine parseCommandLine(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return parseCommandLine(arguments);
}

std::string usageText(const std::string& programName) {
    std::string text = "Usage: " + programName + " [flags]\n"
                       "Runs the game in a window, or with --headless off-screen (for scripts and tests).\n\n"
                       "Flags:\n";
    for (const Flag& flag : kFlags) {
        std::string left = std::string("  ") + flag.name;
        if (flag.value) left += std::string(" ") + flag.value;
        // "  --seed N" is 10 characters and is padded to 22. "  --rate-answer ANSWER" already has
        // 22, so it gets two spaces to keep it apart from its help.
        if (left.size() < 22) left.resize(22, ' ');
        else left += "  ";
        text += left + flag.help + "\n";
    }
    text += "\nA script may begin with 'seed N' and 'screen WxH' lines (a recording does): they set the\n"
            "seed and the screen's shape unless --seed or --screen is given, which win.\n"
            "\nWindow keys: F11 switches full screen on and off. The window keeps the screen's shape\n"
            "when resized, with black bars around the picture.\n"
            "\nA script whose last line was cut off (no newline at its end, and it does not read)\n"
            "plays without that line, with a warning.\n"
            "\nExit codes: 0 a normal end, 1 a failed script expectation or a run that could not\n"
            "start, 2 a bad flag, a bad script line (reported as script:LINE: what was wrong), a\n"
            "data folder path too long to use, or a --record file that cannot be written: one that\n"
            "cannot be opened (or a pipe nothing reads) stops the run before it starts; a write that\n"
            "fails later (a full disk) is said once, the game goes on, and the run ends with 2;\n"
            "3 the game is already open on the same data folder (one game per folder at a time).\n"
            "SIGTERM, SIGINT and SIGHUP end the game as closing its window does (what is being saved\n"
            "is kept first), with exit code 128 + the signal's number (143, 130, 129).\n";
    return text;
}

}  // namespace hosts
