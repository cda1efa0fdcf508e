// Saved pizza: one JSON object, {"station": "...", "pizza": {"toppings": [...], "baked": b,
// "cut": n}, "progress": {...}}, beside the base picture's PNG (and the station's own picture,
// for a station that keeps one). The picture is written first and only when the
// pizza is not the one written last, so a station change costs one small file; a kill between
// the two writes leaves the older state, which still names a whole picture.
#include "game/state/SavedPizza.h"

#include <jansson.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/system/FileUtils.h"
#include "engine/system/Log.h"
#include "game/state/JsonValueFile.h"
#include "game/state/Pizza.h"

using engine::RefPtr;

namespace {

struct JsonFree {
    void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

constexpr const char* kStations[] = {"TronBanhScene", "RollScene", "TronBanhScene2", "SotCaChua",
                                     "VeBanhScene", "NuongBanhScene", "CutScene", "AnBanh"};
constexpr const char* kPizzaStations[] = {"VeBanhScene", "NuongBanhScene", "CutScene", "AnBanh"};

// The serial of the pizza whose base picture is on disk already, so it is written once per pizza.
int basePictureWrittenFor = 0;

// The stations whose keeper is in their running scene, by name: a save of one takes its progress.
std::map<std::string, KeptStation*>& keptStations() {
    static std::map<std::string, KeptStation*> stations;
    return stations;
}

// The progress whose picture is on disk already, so a picture is written once per change.
engine::Value stationPictureWrittenFor;

std::string folder() { return engine::FileUtils::getInstance().getWritablePath(); }

// The station the game was last saved at (or tried to be): a keeper whose scene is being left
// saves nothing more, so it cannot overwrite the station the game has moved on to.
std::string lastSavedStation;

// The picture's file name without its folders: assets are found through the search paths.
std::string pictureNameOf(const engine::Sprite& sprite) {
    const engine::Texture2D* texture = sprite.getTexture();
    if (!texture) return "";
    const std::string& path = texture->getPath();
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeBasePicture(Pizza& pizza) {
    engine::RenderTexture* base = pizza.getBasePicture();
    if (!base || !base->hasPicture()) return true;   // nothing drawn can be kept; the toppings still are
    engine::Image pixels = base->readPixels();
    if (pixels.isEmpty()) return false;
    engine::Image::unpremultiply(pixels.getData().data(), pixels.getData().size() / 4);
    return pixels.savePngAtomically(folder() + SavedPizza::kBasePictureName, true);
}

JsonPtr describePizza(Pizza& pizza) {
    JsonPtr described(json_object());
    JsonPtr toppings(json_array());
    for (const RefPtr<engine::Sprite>& topping : pizza.getToppings()) {
        std::string picture = pictureNameOf(*topping);
        if (picture.empty()) continue;   // a piece whose picture did not load shows nothing anyway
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

// The engine's values as JSON; a kind JSON has no word for is left out.
json_t* jsonOf(const engine::Value& value) {
    using Type = engine::Value::Type;
    switch (value.getType()) {
        case Type::Byte:
        case Type::Integer: return json_integer(value.asInt());
        case Type::Float:
        case Type::Double: return json_real(value.asDouble());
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

bool writeStationPicture(const KeptStation& station, const engine::Value& progress) {
    engine::RenderTexture* picture = station.keptPicture();
    if (!picture || !picture->hasPicture() || progress == stationPictureWrittenFor) return true;
    engine::Image pixels = picture->readPixels();
    if (pixels.isEmpty()) return false;
    engine::Image::unpremultiply(pixels.getData().data(), pixels.getData().size() / 4);
    if (!pixels.savePngAtomically(folder() + SavedPizza::kStationPictureName, true)) return false;
    stationPictureWrittenFor = progress;
    return true;
}

void keepAside(const std::string& why) {
    std::string path = folder() + SavedPizza::kFileName;
    engine::log::warn("SavedPizza: ", path, " ", why, "; kept aside as ", SavedPizza::kFileName,
                      SavedPizza::kCorruptSuffix, " and a fresh pizza is started");
    if (!engine::FileUtils::renameAtomically(path, path + SavedPizza::kCorruptSuffix)) std::remove(path.c_str());
}

// The saved object, or null when there is none (missing) or it is unusable (kept aside).
JsonPtr readSaved() {
    if (folder().empty()) return nullptr;
    std::string path = folder() + SavedPizza::kFileName;
    if (!engine::FileUtils::fileExistsAtPath(path)) return nullptr;
    json_error_t error;
    JsonPtr saved(json_load_file(path.c_str(), 0, &error));
    if (!saved || !json_is_object(saved.get())) {
        keepAside("cannot be read");
        return nullptr;
    }
    const char* station = json_string_value(json_object_get(saved.get(), "station"));
    if (!station || !SavedPizza::isStation(station)) {
        keepAside("names no station");
        return nullptr;
    }
    return saved;
}

// What a child can change of the pizza, folded into one number.
size_t pizzaSignature() {
    if (!Pizza::hasCurrent()) return 0;
    Pizza& pizza = *Pizza::getInstance();
    size_t signature = std::hash<int>()(pizza.getSerial());
    auto mix = [&signature](float value) { signature = signature * 1000003u ^ std::hash<float>()(value); };
    for (const RefPtr<engine::Sprite>& topping : pizza.getToppings()) {
        mix(topping->getPositionX());
        mix(topping->getPositionY());
        mix(topping->getRotation());
        mix(topping->getScaleX());
        mix(static_cast<float>(topping->getLocalZOrder()));
    }
    mix(static_cast<float>(pizza.getToppings().size()));
    engine::Sprite* overlay = pizza.getBakedOverlay();
    mix(overlay && overlay->isVisible() ? 1.0f : 0.0f);
    mix(static_cast<float>(pizza.getCutPattern()));
    return signature;
}

engine::Value progressOf(const KeptStation* station) {
    if (!station) return {};
    engine::ValueMap progress = station->keptProgress();
    if (progress.empty()) return {};
    return engine::Value(std::move(progress));
}

class Keeper final : public engine::Node {
public:
    explicit Keeper(std::string station) : station_(std::move(station)) {}
    ~Keeper() override { forgetStation(); }
    void onEnter() override {
        Node::onEnter();
        kept_ = getParent() ? SavedPizza::keptStationOf(getParent()) : nullptr;
        if (kept_) keptStations()[station_] = kept_;
        stationPictureWrittenFor = engine::Value();   // this station's picture is not on disk yet
        signature_ = signatureHere();
        progress_ = progressOf(kept_);
        // A resumed station's progress goes back into the file the station change wrote without it.
        if (!progress_.isNull() && lastSavedStation == station_) SavedPizza::save(station_);
        scheduleUpdate();
    }
    void onExit() override {
        forgetStation();
        Node::onExit();
    }
    void update(float) override {
        if (lastSavedStation != station_) return;   // the game has moved on: this scene is leaving
        size_t now = signatureHere();
        engine::Value progress = progressOf(kept_);
        if (now == signature_ && progress == progress_) return;
        signature_ = now;
        progress_ = std::move(progress);
        SavedPizza::save(station_);
    }
    std::string getDescription() const override { return "PizzaKeeper"; }

private:
    void forgetStation() {
        auto found = keptStations().find(station_);
        if (found != keptStations().end() && found->second == kept_) keptStations().erase(found);
        kept_ = nullptr;
    }
    size_t signatureHere() const { return SavedPizza::carriesThePizza(station_) ? pizzaSignature() : 0; }

    std::string station_;
    KeptStation* kept_ = nullptr;
    size_t signature_ = 0;
    engine::Value progress_;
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
    lastSavedStation = station;   // written or not, the game is at this station now
    JsonPtr saved(json_object());
    json_object_set_new(saved.get(), "station", json_string(station.c_str()));
    if (carriesThePizza(station) && Pizza::hasCurrent()) {
        Pizza& pizza = *Pizza::getInstance();
        if (basePictureWrittenFor != pizza.getSerial()) {
            if (!writeBasePicture(pizza)) {
                engine::log::warn("SavedPizza: the pizza's picture could not be written; the game saved before stands");
                return false;
            }
            basePictureWrittenFor = pizza.getSerial();
        }
        json_object_set_new(saved.get(), "pizza", describePizza(pizza).release());
    }
    if (auto kept = keptStations().find(station); kept != keptStations().end()) {
        engine::Value progress = progressOf(kept->second);
        if (!writeStationPicture(*kept->second, progress)) {
            engine::log::warn("SavedPizza: the station's picture could not be written; the game saved before stands");
            return false;
        }
        if (json_t* described = jsonOf(progress)) {
            if (engine::RenderTexture* picture = kept->second->keptPicture(); picture && picture->hasPicture())
                json_object_set_new(described, "picture", json_true());   // written just above
            json_object_set_new(saved.get(), "progress", described);
        }
    }
    char* text = json_dumps(saved.get(), JSON_INDENT(1) | JSON_SORT_KEYS);
    if (!text) return false;
    std::string contents(text);
    free(text);
    bool written = engine::FileUtils::writeFileAtomically(folder() + kFileName, contents.data(), contents.size());
    if (!written) engine::log::warn("SavedPizza: ", folder(), kFileName, " could not be written");
    return written;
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
    if (!json_is_object(described)) return false;
    json_t* toppings = json_object_get(described, "toppings");
    if (!json_is_array(toppings)) {
        keepAside("holds no list of toppings");
        return false;
    }
    engine::Image picture;
    if (!picture.loadFile(folder() + kBasePictureName)) {
        keepAside("has lost its picture");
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
        const char* file = json_string_value(json_object_get(piece, "picture"));
        if (!file) continue;
        RefPtr<engine::Sprite> topping = engine::Sprite::create(file);
        if (const char* name = json_string_value(json_object_get(piece, "name"))) topping->setName(name);
        topping->setPosition(static_cast<float>(json_number_value(json_object_get(piece, "x"))),
                             static_cast<float>(json_number_value(json_object_get(piece, "y"))));
        topping->setLocalZOrder(static_cast<int>(json_integer_value(json_object_get(piece, "z"))));
        topping->setRotation(static_cast<float>(json_number_value(json_object_get(piece, "rotation"))));
        topping->setScaleX(static_cast<float>(json_number_value(json_object_get(piece, "scaleX"))));
        topping->setScaleY(static_cast<float>(json_number_value(json_object_get(piece, "scaleY"))));
        json_int_t opacity = json_integer_value(json_object_get(piece, "opacity"));
        topping->setOpacity(static_cast<uint8_t>(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity));
        topping->setTag(static_cast<int>(json_integer_value(json_object_get(piece, "tag"))));
        pizza.getToppings().push_back(topping);
        pizza.addNode(topping.get());
    }
    if (engine::Sprite* overlay = pizza.getBakedOverlay())
        overlay->setVisible(json_is_true(json_object_get(described, "baked")));
    json_int_t cut = json_integer_value(json_object_get(described, "cut"));
    pizza.setCutPattern(cut >= 0 && cut <= 4 ? static_cast<int>(cut) : 0);
    basePictureWrittenFor = pizza.getSerial();   // the picture on disk is this pizza's
    return true;
}

engine::ValueMap waitingProgress() {
    JsonPtr saved = readSaved();
    if (!saved) return {};
    json_t* progress = json_object_get(saved.get(), "progress");
    if (!json_is_object(progress)) return {};
    engine::Value converted = convertFrom_(progress);
    if (converted.getType() != engine::Value::Type::Map) return {};
    return converted.asValueMap();
}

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
        std::string path = folder() + kStationPictureName;
        if (engine::FileUtils::fileExistsAtPath(path) && picture.loadFile(path)) kept->restorePicture(picture);
        else engine::log::warn("SavedPizza: ", path, " cannot be read; the station's picture starts afresh");
    }
    kept->restoreProgress(progress);
}

bool isKeptAt(const std::string& station) { return !station.empty() && lastSavedStation == station; }

void forget() {
    basePictureWrittenFor = 0;
    lastSavedStation.clear();
    stationPictureWrittenFor = engine::Value();
    if (folder().empty()) return;
    std::remove((folder() + kFileName).c_str());
    std::remove((folder() + kBasePictureName).c_str());
    std::remove((folder() + kStationPictureName).c_str());
}

}  // namespace SavedPizza
