// Saved pizza: one JSON object, {"station": "...", "pizza": {"toppings": [...], "baked": b,
// "cut": n}, "progress": {...}}, beside the base picture's PNG (and the station's own picture,
// for a station that keeps one). A save reads its pictures back over the next frames, then queues
// the pictures and the JSON, in that order, on the DiskWriter. The base picture is written only
// when the pizza is not the one written last, so a station change costs one small file; the JSON
// of a pizza is written only once that pizza's picture is on disk, so a kill between the two
// writes leaves the older state, which still names a whole picture.
#include "game/state/SavedPizza.h"

#include <jansson.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/PictureReadback.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/system/DiskWriter.h"
#include "engine/system/FileUtils.h"
#include "engine/system/Log.h"
#include "game/state/JsonValueFile.h"
#include "game/state/Pizza.h"
#include "game/state/ToppingPictures.h"

using engine::RefPtr;

ProgressSignature& ProgressSignature::add(float value) {
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return mix(bits);
}

namespace {

// Gives back one reference, so a JsonPtr may hold a new reference but not a borrowed one such as
// json_object_get returns.
struct JsonFree {
    void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

// These names are also what the file stores under "station". Renaming one makes a game saved under
// the old name unusable: readSaved() sets such a file aside.
constexpr const char* kStations[] = {"TronBanhScene", "RollScene", "TronBanhScene2", "SotCaChua",
                                     "VeBanhScene", "NuongBanhScene", "CutScene", "AnBanh"};
// Each name here must also be in kStations, since save() turns away a name that isStation() does
// not know.
constexpr const char* kPizzaStations[] = {"VeBanhScene", "NuongBanhScene", "CutScene", "AnBanh"};

// Main thread: the serial of the pizza whose base picture is on disk or on its way, so it is
// written once per pizza, and the progress whose station picture is.
int basePictureQueuedFor = 0;
engine::Value stationPictureQueuedFor;
// Worker: what the pictures' writes left on disk, which the JSON written after them checks.
std::atomic<int> basePictureOnDiskFor{0};
std::atomic<bool> stationPictureFailed{false};

// The stations whose keeper is in their running scene, by name: a save of one takes its progress.
std::map<std::string, KeptStation*>& keptStations() {
    // The pointers are not owned. A Keeper enters its station in onEnter and takes it out in
    // onExit or its destructor, so an entry must not outlive the scene.
    static std::map<std::string, KeptStation*> stations;
    return stations;
}

// File names are appended to this directly, with no separator added. An empty result means there
// is nowhere to write, and the callers that save, read or forget stop there.
std::string folder() { return engine::FileUtils::getInstance().getWritablePath(); }

// The station the game was last saved at (or tried to be): a keeper whose scene is being left
// saves nothing more, so it cannot overwrite the station the game has moved on to.
std::string lastSavedStation;
// Game time of the last save, for the keepers' once a second.
double lastSaveTime = -1;

// A save whose pictures are being read back; saves reach the writer in the order they were made.
struct WaitingSave {
    std::string text;
    int pizzaSerial = 0;          // the pizza whose picture must be on disk first; 0 for none
    bool needsStationPicture = false;
    int picturesToCome = 0;
};
std::deque<WaitingSave>& waitingSaves() {
    static std::deque<WaitingSave> saves;
    return saves;
}
// Bumped by forget(): pictures read back for a forgotten game are not written.
int gameGeneration = 0;

// The picture's file name without its folders: assets are found through the search paths.
std::string pictureNameOf(const engine::Sprite& sprite) {
    // "pictures/olive.png" gives "olive.png" and a plain "olive.png" stays as it is.
    // restorePizza() hands the result to Sprite::create.
    const engine::Texture2D* texture = sprite.getTexture();
    if (!texture) return "";
    const std::string& path = texture->getPath();
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Pieces are written in list order, and restorePizza() adds them back in that order, so placement
// order survives. The _new calls take over the reference they are given, hence the release()
// calls.
JsonPtr describePizza(Pizza& pizza) {
    JsonPtr described(json_object());
    JsonPtr toppings(json_array());
    for (const RefPtr<engine::Sprite>& topping : pizza.getToppings()) {
        std::string picture = pictureNameOf(*topping);
        if (picture.empty()) continue;   // a piece whose picture did not load shows nothing anyway
        // The letters must match the arguments in order and type: f takes a double, which a float
        // becomes when passed through varargs, and i an int. A new field also needs its reading
        // line in restorePizza(). A null result, as for a name that is not valid UTF-8, drops this
        // piece alone.
        json_t* piece = json_pack("{s:s, s:s, s:f, s:f, s:i, s:f, s:f, s:f, s:i, s:i}", "picture", picture.c_str(),
                                  "name", topping->getName().c_str(), "x", topping->getPositionX(), "y",
                                  topping->getPositionY(), "z", topping->getLocalZOrder(), "rotation",
                                  topping->getRotation(), "scaleX", topping->getScaleX(), "scaleY",
                                  topping->getScaleY(), "opacity", topping->getOpacity(), "tag", topping->getTag());
        if (piece) json_array_append_new(toppings.get(), piece);
    }
    json_object_set_new(described.get(), "toppings", toppings.release());
    engine::Sprite* overlay = pizza.getBakedOverlay();
    json_object_set_new(described.get(), "baked", json_boolean(overlay && overlay->isVisible()));
    json_object_set_new(described.get(), "cut", json_integer(pizza.getCutPattern()));
    return described;
}

// The engine's values as JSON; a kind JSON has no word for is left out, and so is a number
// that is not finite.
json_t* jsonOf(const engine::Value& value) {
    using Type = engine::Value::Type;
    switch (value.getType()) {
        case Type::Byte:
        case Type::Integer: return json_integer(value.asInt());
        case Type::Float:
        case Type::Double: return json_real(value.asDouble());   // null for NaN and infinities
        case Type::Boolean: return json_boolean(value.asBool());
        case Type::String: return json_string(value.asString().c_str());
        case Type::Vector: {
            json_t* array = json_array();
            for (const engine::Value& item : value.asValueVector())
                if (json_t* converted = jsonOf(item)) json_array_append_new(array, converted);
            return array;
        }
        case Type::Map: {
            json_t* object = json_object();
            for (const auto& [key, item] : value.asValueMap())
                if (json_t* converted = jsonOf(item)) json_object_set_new(object, key.c_str(), converted);
            return object;
        }
        case Type::None:
        case Type::IntKeyMap: break;
    }
    return nullptr;
}

// Queues the saves whose pictures are all in, oldest first, up to the first still waiting.
void queueReadySaves() {
    std::deque<WaitingSave>& saves = waitingSaves();
    while (!saves.empty() && saves.front().picturesToCome == 0) {
        WaitingSave save = std::move(saves.front());
        saves.pop_front();
        const std::string path = folder() + SavedPizza::kFileName;
        engine::DiskWriter::getInstance().write(path, [save = std::move(save), path] {
            if (save.pizzaSerial != 0 && basePictureOnDiskFor.load() != save.pizzaSerial) {
                engine::log::warn("SavedPizza: the pizza's picture is not on disk; the game saved before stands");
                return false;
            }
            if (save.needsStationPicture && stationPictureFailed.load()) {
                engine::log::warn("SavedPizza: the station's picture is not on disk; the game saved before stands");
                return false;
            }
            const bool written = engine::FileUtils::writeFileAtomically(path, save.text.data(), save.text.size());
            if (!written) engine::log::warn("SavedPizza: ", path, " could not be written");
            return written;
        });
    }
}

enum class Kept { Base, Station };

// Reads the picture back and queues it to be written as `name`; the save waiting for it goes on.
void keepPicture(engine::RenderTexture& picture, Kept kept, int serial) {
    const int generation = gameGeneration;
    engine::PictureReadback::read(picture, [kept, serial, generation](std::shared_ptr<const engine::Image> pixels) {
        if (generation != gameGeneration) return;   // the game was forgotten meanwhile
        for (WaitingSave& save : waitingSaves())
            if (save.picturesToCome > 0) {
                --save.picturesToCome;
                break;
            }
        auto failed = [kept, serial] {
            if (kept == Kept::Base && basePictureQueuedFor == serial) basePictureQueuedFor = 0;
            if (kept == Kept::Station) stationPictureQueuedFor = engine::Value();
        };
        if (!pixels) {
            engine::log::warn("SavedPizza: the ", kept == Kept::Base ? "pizza's" : "station's",
                              " picture could not be read; the game saved before stands");
            failed();
            if (kept == Kept::Station) stationPictureFailed = true;
        } else {
            const std::string path =
                folder() + (kept == Kept::Base ? SavedPizza::kBasePictureName : SavedPizza::kStationPictureName);
            engine::DiskWriter::getInstance().write(
                path,
                [pixels = std::move(pixels), path, kept, serial] {
                    engine::Image straight(pixels->getWidth(), pixels->getHeight(), pixels->getData());
                    engine::Image::unpremultiply(straight.getData().data(), straight.getData().size() / 4);
                    const bool written = straight.savePngAtomically(path, true, engine::Image::Compression::Fast);
                    if (kept == Kept::Base && written) basePictureOnDiskFor = serial;
                    if (kept == Kept::Station) stationPictureFailed = !written;
                    return written;   // a failure is logged, naming the file
                },
                [failed](bool written) {
                    if (!written) failed();   // the next save writes it again
                });
        }
        queueReadySaves();
    });
}

void keepAside(const std::string& why) {
    std::string path = folder() + SavedPizza::kFileName;
    engine::log::warn("SavedPizza: ", path, " ", why, "; kept aside as ", SavedPizza::kFileName,
                      SavedPizza::kCorruptSuffix, " and a fresh pizza is started");
    if (!engine::FileUtils::renameAtomically(path, path + SavedPizza::kCorruptSuffix)) engine::FileUtils::removeFile(path);
}

// The largest screen a host takes is 8192 units high: a piece is put on the pizza inside it.
constexpr double kMaxCoordinate = 8192;
constexpr double kMaxProgressNumber = 1e6;
constexpr size_t kMaxProgressKeys = 32;
constexpr size_t kMaxStringBytes = 64;

bool isNumberIn(const json_t* json, double low, double high) {
    if (!json_is_number(json)) return false;
    const double number = json_number_value(json);
    return std::isfinite(number) && number >= low && number <= high;
}

bool isIntegerIn(const json_t* json, json_int_t low, json_int_t high) {
    return json_is_integer(json) && json_integer_value(json) >= low && json_integer_value(json) <= high;
}

bool isShortString(const json_t* json) { return json_is_string(json) && json_string_length(json) <= kMaxStringBytes; }

// Why the pizza of a saved game is not one the game can have written; null when it can be.
const char* whyNotAPizza(const json_t* pizza) {
    if (!json_is_object(pizza)) return "holds no pizza";
    const json_t* toppings = json_object_get(pizza, "toppings");
    if (!json_is_array(toppings)) return "holds no list of toppings";
    if (json_array_size(toppings) > Pizza::kMaxToppings) return "holds more toppings than a pizza takes";
    for (size_t index = 0; index < json_array_size(toppings); ++index) {
        const json_t* piece = json_array_get(toppings, index);
        const json_t* picture = json_object_get(piece, "picture");
        if (!json_is_string(picture) || !ToppingPictures::isToppingPicture(json_string_value(picture)))
            return "names a topping the game does not have";
        const json_t* name = json_object_get(piece, "name");
        if (name && !isShortString(name)) return "holds a topping of an unusable name";
        if (!isNumberIn(json_object_get(piece, "x"), 0, kMaxCoordinate) ||
            !isNumberIn(json_object_get(piece, "y"), 0, kMaxCoordinate) ||
            !isNumberIn(json_object_get(piece, "rotation"), -360, 360) ||
            !isNumberIn(json_object_get(piece, "scaleX"), 0.01, 4) ||
            !isNumberIn(json_object_get(piece, "scaleY"), 0.01, 4) ||
            !isIntegerIn(json_object_get(piece, "z"), -32768, 32767) ||
            !isIntegerIn(json_object_get(piece, "opacity"), 0, 255) ||
            !isIntegerIn(json_object_get(piece, "tag"), INT32_MIN, INT32_MAX))
            return "holds a topping out of place";
    }
    const json_t* baked = json_object_get(pizza, "baked");
    if (baked && !json_is_boolean(baked)) return "holds an unusable bake";
    const json_t* cut = json_object_get(pizza, "cut");
    if (cut && !isIntegerIn(cut, 0, 4)) return "holds a cut the game does not have";
    return nullptr;
}

// Why a station's saved progress is not what a station keeps (a few flags, numbers and short
// words, and lists of numbers); null when it is.
const char* whyNotProgress(const json_t* progress) {
    if (!json_is_object(progress) || json_object_size(progress) > kMaxProgressKeys) return "holds unusable progress";
    size_t numbers = 0;
    auto isScalar = [](const json_t* json) {
        return json_is_boolean(json) || isShortString(json) ||
               isNumberIn(json, -kMaxProgressNumber, kMaxProgressNumber);
    };
    const char* key = nullptr;
    json_t* value = nullptr;
    json_object_foreach(const_cast<json_t*>(progress), key, value) {
        if (json_is_array(value)) {
            numbers += json_array_size(value);
            if (numbers > SavedPizza::kMaxKeptNumbers) return "holds more progress than a station keeps";
            for (size_t index = 0; index < json_array_size(value); ++index)
                if (!isScalar(json_array_get(value, index))) return "holds progress out of range";
        } else if (!isScalar(value)) {
            return "holds progress out of range";
        }
        ++numbers;
    }
    return nullptr;
}

// The saved object, or null when there is none (missing) or it is unusable (kept aside, one log line).
JsonPtr readSaved() {
    if (folder().empty()) return nullptr;
    std::string path = folder() + SavedPizza::kFileName;
    engine::DiskWriter& writer = engine::DiskWriter::getInstance();
    for (const char* name : {SavedPizza::kFileName, SavedPizza::kBasePictureName, SavedPizza::kStationPictureName})
        if (writer.isPending(folder() + name)) {
            writer.waitUntilWritten();   // what this run saved (or forgot) last is what is read
            break;
        }
    if (!engine::FileUtils::fileExistsAtPath(path)) return nullptr;
    std::vector<uint8_t> bytes;
    const engine::FileUtils::ReadResult read = engine::FileUtils::readFileCapped(path, SavedPizza::kMaxFileBytes, bytes);
    if (read != engine::FileUtils::ReadResult::Ok) {
        if (read == engine::FileUtils::ReadResult::Missing) return nullptr;
        keepAside(engine::FileUtils::describe(read, SavedPizza::kMaxFileBytes));
        return nullptr;
    }
    json_error_t error;
    JsonPtr saved(json_loadb(reinterpret_cast<const char*>(bytes.data()), bytes.size(), 0, &error));
    if (!saved || !json_is_object(saved.get())) {
        keepAside("cannot be read");
        return nullptr;
    }
    const char* station = json_string_value(json_object_get(saved.get(), "station"));
    if (!station || !SavedPizza::isStation(station)) {
        keepAside("names no station");
        return nullptr;
    }
    const char* why = nullptr;
    if (const json_t* pizza = json_object_get(saved.get(), "pizza")) why = whyNotAPizza(pizza);
    if (const json_t* progress = json_object_get(saved.get(), "progress"); progress && !why)
        why = whyNotProgress(progress);
    if (why) {
        keepAside(why);
        return nullptr;
    }
    return saved;
}

// Reads a kept picture, which must be of the size the game draws it at (the visible size).
bool readKeptPicture(const std::string& path, engine::Image& picture, std::string& whyNot) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const int width = static_cast<int>(visible.width), height = static_cast<int>(visible.height);
    const size_t pixels = static_cast<size_t>(width) * height;
    const engine::Image::Limits limits{std::max(width, height), pixels, pixels * 4 + (64u << 10)};
    int fileWidth = 0, fileHeight = 0;
    if (!engine::FileUtils::fileExistsAtPath(path) || !engine::Image::readPngSize(path, &fileWidth, &fileHeight, limits)) {
        whyNot = "has lost its picture";
        return false;
    }
    if (fileWidth != width || fileHeight != height) {
        whyNot = "has a picture of another size than the screen's";
        return false;
    }
    if (!picture.loadFile(path, limits)) {
        whyNot = "has lost its picture";
        return false;
    }
    return true;
}

// What a child can change of the pizza, folded into one number.
size_t pizzaSignature() {
    if (!Pizza::hasCurrent()) return 0;
    Pizza& pizza = *Pizza::getInstance();
    ProgressSignature signature;
    signature.add(static_cast<int64_t>(pizza.getSerial()));
    for (const RefPtr<engine::Sprite>& topping : pizza.getToppings())
        signature.add(topping->getPositionX()).add(topping->getPositionY()).add(topping->getRotation())
            .add(topping->getScaleX()).add(static_cast<int64_t>(topping->getLocalZOrder()));
    engine::Sprite* overlay = pizza.getBakedOverlay();
    signature.add(static_cast<int64_t>(pizza.getToppings().size())).add(overlay && overlay->isVisible())
        .add(static_cast<int64_t>(pizza.getCutPattern()));
    return signature.value();
}

// No station and an empty map both become none, so going from one to the other does not look like
// a change.
engine::Value progressOf(const KeptStation* station) {
    if (!station) return {};
    engine::ValueMap progress = station->keptProgress();
    if (progress.empty()) return {};
    return engine::Value(std::move(progress));
}

double gameTime() { return engine::Director::getInstance()->getTotalTime(); }

class Keeper final : public engine::Node {
public:
    explicit Keeper(std::string station) : station_(std::move(station)) {}
    ~Keeper() override { forgetStation(); }
    void onEnter() override {
        Node::onEnter();
        kept_ = getParent() ? SavedPizza::keptStationOf(getParent()) : nullptr;
        if (kept_) keptStations()[station_] = kept_;
        stationPictureQueuedFor = engine::Value();   // this station's picture is not on disk yet
        signature_ = signatureHere();
        // A resumed station's progress goes back into the file the station change wrote without it.
        if (kept_ && lastSavedStation == station_ && !kept_->keptProgress().empty()) SavedPizza::save(station_);
        scheduleUpdate();
    }
    void onExit() override {
        forgetStation();
        Node::onExit();
    }
    void update(float) override {
        if (lastSavedStation != station_) return;   // the game has moved on: this scene is leaving
        if (const size_t now = signatureHere(); now != signature_) {
            signature_ = now;
            changed_ = true;
        }
        // Within the second after a save the change waits; the clock is the game's, so a
        // headless run writes at the same frames whatever the machine's load.
        const double since = gameTime() - lastSaveTime;
        if (changed_ && (since >= SavedPizza::kSecondsBetweenWrites || since < 0)) SavedPizza::save(station_);
    }
    // A save of this station, whoever asked for it, took the change with it.
    void saved() { changed_ = false; }
    const std::string& station() const { return station_; }
    std::string getDescription() const override { return "PizzaKeeper"; }

private:
    void forgetStation() {
        auto found = keptStations().find(station_);
        if (found != keptStations().end() && found->second == kept_) keptStations().erase(found);
        kept_ = nullptr;
    }
    // The pizza and the station's progress, folded: compared every frame, so nothing is built.
    size_t signatureHere() const {
        ProgressSignature signature;
        signature.add(static_cast<int64_t>(SavedPizza::carriesThePizza(station_) ? pizzaSignature() : 0));
        if (kept_) signature.add(static_cast<int64_t>(kept_->progressSignature()));
        return signature.value();
    }

    std::string station_;
    KeptStation* kept_ = nullptr;
    size_t signature_ = 0;
    bool changed_ = false;
};

}  // namespace

namespace SavedPizza {

RefPtr<engine::Node> makeKeeper(const std::string& station) {
    RefPtr<engine::Node> keeper(new Keeper(station));
    keeper->setName("pizza-keeper");
    return keeper;
}

bool isStation(const std::string& name) {
    for (const char* station : kStations)
        if (name == station) return true;
    return false;
}

bool carriesThePizza(const std::string& station) {
    for (const char* name : kPizzaStations)
        if (station == name) return true;
    return false;
}

bool save(const std::string& station) {
    if (!isStation(station) || folder().empty()) return false;
    // A pizza station with no pizza (it was let go, the game is ending) has nothing to keep.
    if (carriesThePizza(station) && !Pizza::hasCurrent()) return false;
    lastSavedStation = station;   // written or not, the game is at this station now
    lastSaveTime = gameTime();
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running)
        if (auto* keeper = dynamic_cast<Keeper*>(running->getChildByName("pizza-keeper")); keeper && keeper->station() == station)
            keeper->saved();

    WaitingSave waiting;
    JsonPtr saved(json_object());
    json_object_set_new(saved.get(), "station", json_string(station.c_str()));
    if (carriesThePizza(station)) {
        Pizza& pizza = *Pizza::getInstance();
        engine::RenderTexture* base = pizza.getBasePicture();
        if (base && base->hasPicture()) {
            waiting.pizzaSerial = pizza.getSerial();
            if (basePictureQueuedFor != pizza.getSerial()) {
                basePictureQueuedFor = pizza.getSerial();
                ++waiting.picturesToCome;
                keepPicture(*base, Kept::Base, pizza.getSerial());
            }
        }   // else nothing drawn can be kept; the toppings still are
        json_object_set_new(saved.get(), "pizza", describePizza(pizza).release());
    }
    if (auto kept = keptStations().find(station); kept != keptStations().end()) {
        engine::Value progress = progressOf(kept->second);
        if (json_t* described = jsonOf(progress)) {
            if (engine::RenderTexture* picture = kept->second->keptPicture(); picture && picture->hasPicture()) {
                json_object_set_new(described, "picture", json_true());
                waiting.needsStationPicture = true;
                if (progress != stationPictureQueuedFor) {
                    stationPictureQueuedFor = progress;
                    ++waiting.picturesToCome;
                    keepPicture(*picture, Kept::Station, 0);
                }
            }
            json_object_set_new(saved.get(), "progress", described);
        }
    }
    char* text = json_dumps(saved.get(), JSON_INDENT(1) | JSON_SORT_KEYS);
    if (!text) return false;
    waiting.text = text;
    free(text);
    waitingSaves().push_back(std::move(waiting));
    queueReadySaves();
    return true;
}

bool isSaving() { return !waitingSaves().empty(); }

double keptNumber(const engine::Value& value, double otherwise) {
    using Type = engine::Value::Type;
    const Type type = value.getType();
    if (type != Type::Byte && type != Type::Integer && type != Type::Float && type != Type::Double) return otherwise;
    const double number = value.asDouble();
    return std::isfinite(number) ? number : otherwise;
}

std::string waitingStation() {
    JsonPtr saved = readSaved();
    if (!saved) return "";
    return json_string_value(json_object_get(saved.get(), "station"));
}

bool restorePizza() {
    JsonPtr saved = readSaved();
    if (!saved) return false;
    json_t* described = json_object_get(saved.get(), "pizza");
    if (!described) return false;
    json_t* toppings = json_object_get(described, "toppings");
    engine::Image picture;
    if (std::string whyNot; !readKeptPicture(folder() + kBasePictureName, picture, whyNot)) {
        keepAside(whyNot);
        return false;
    }

    if (Pizza::hasCurrent()) Pizza::getInstance()->reset1();
    Pizza& pizza = *Pizza::getInstance();
    if (engine::RenderTexture* base = pizza.getBasePicture(); base && base->hasPicture()) {
        RefPtr<engine::Texture2D> texture = engine::Texture2D::createWithImage(picture);
        if (texture) {
            RefPtr<engine::Sprite> drawn = engine::Sprite::createWithTexture(texture);
            engine::Size visible = engine::Director::getInstance()->getVisibleSize();
            drawn->setPosition(visible.width / 2, visible.height / 2);
            base->beginWithClear(0, 0, 0, 0);
            drawn->visit();
            base->end();
        }
    }
    size_t index = 0;
    json_t* piece = nullptr;
    json_array_foreach(toppings, index, piece) {
        // Checked when read: a picture of the catalogue, every number in range.
        RefPtr<engine::Sprite> topping = engine::Sprite::create(json_string_value(json_object_get(piece, "picture")));
        if (const char* name = json_string_value(json_object_get(piece, "name"))) topping->setName(name);
        topping->setPosition(static_cast<float>(json_number_value(json_object_get(piece, "x"))),
                             static_cast<float>(json_number_value(json_object_get(piece, "y"))));
        topping->setLocalZOrder(static_cast<int>(json_integer_value(json_object_get(piece, "z"))));
        topping->setRotation(static_cast<float>(json_number_value(json_object_get(piece, "rotation"))));
        topping->setScaleX(static_cast<float>(json_number_value(json_object_get(piece, "scaleX"))));
        topping->setScaleY(static_cast<float>(json_number_value(json_object_get(piece, "scaleY"))));
        topping->setOpacity(static_cast<uint8_t>(json_integer_value(json_object_get(piece, "opacity"))));
        topping->setTag(static_cast<int>(json_integer_value(json_object_get(piece, "tag"))));
        pizza.getToppings().push_back(topping);
        pizza.addNode(topping.get());
    }
    if (engine::Sprite* overlay = pizza.getBakedOverlay())
        overlay->setVisible(json_is_true(json_object_get(described, "baked")));
    pizza.setCutPattern(static_cast<int>(json_integer_value(json_object_get(described, "cut"))));
    basePictureQueuedFor = pizza.getSerial();   // the picture on disk is this pizza's
    basePictureOnDiskFor = pizza.getSerial();
    return true;
}

engine::ValueMap waitingProgress() {
    JsonPtr saved = readSaved();
    if (!saved) return {};
    json_t* progress = json_object_get(saved.get(), "progress");
    if (!json_is_object(progress)) return {};
    // The converter that keeps its node is needed here: progress is borrowed from saved, and
    // convertFrom() would release a reference that saved still owns.
    engine::Value converted = convertFrom_(progress);
    if (converted.getType() != engine::Value::Type::Map) return {};
    return converted.asValueMap();
}

// The scene itself is tried first, then its direct children in order, and the first match wins.
// Deeper descendants are not searched.
KeptStation* keptStationOf(engine::Node* scene) {
    if (!scene) return nullptr;
    if (auto* kept = dynamic_cast<KeptStation*>(scene)) return kept;
    for (const RefPtr<engine::Node>& child : scene->getChildren())
        if (auto* kept = dynamic_cast<KeptStation*>(child.get())) return kept;
    return nullptr;
}

void restoreProgressInto(engine::Node* scene) {
    KeptStation* kept = keptStationOf(scene);
    if (!kept) return;
    engine::ValueMap progress = waitingProgress();
    if (progress.empty()) return;
    if (auto withPicture = progress.find("picture"); withPicture != progress.end() && withPicture->second.asBool()) {
        engine::Image picture;
        const std::string path = folder() + kStationPictureName;
        if (std::string whyNot; readKeptPicture(path, picture, whyNot)) kept->restorePicture(picture);
        else engine::log::warn("SavedPizza: ", path, " cannot be used; the station's picture starts afresh");
    }
    kept->restoreProgress(progress);
}

bool isKeptAt(const std::string& station) { return !station.empty() && lastSavedStation == station; }

void forget() {
    ++gameGeneration;   // pictures still being read back are not written
    waitingSaves().clear();
    basePictureQueuedFor = 0;
    basePictureOnDiskFor = 0;
    lastSavedStation.clear();
    stationPictureQueuedFor = engine::Value();
    if (folder().empty()) return;
    // After any write of them still queued, which they replace.
    engine::DiskWriter& writer = engine::DiskWriter::getInstance();
    for (const char* name : {kFileName, kBasePictureName, kStationPictureName}) writer.remove(folder() + name);
}

}  // namespace SavedPizza
