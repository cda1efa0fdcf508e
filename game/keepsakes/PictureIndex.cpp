#include "game/keepsakes/PictureIndex.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "engine/system/Worker.h"
#include "game/keepsakes/PictureRemoval.h"
#include "game/keepsakes/PictureStore.h"

namespace {

using engine::FileUtils;
using engine::FolderWatch;

struct State {
    std::string folder;                          // what the watches and the listing are of
    std::optional<PictureIndex::Listing> known;
    std::unique_ptr<FolderWatch> dataWatch, removedWatch;
    bool watching = false;                       // news comes for both folders (else: the stamps)
    bool preparing = false;                      // a listing on the worker on its way
    unsigned generation = 0;                     // moves on when the folder or run changes: late listings are dropped
    std::map<int, std::function<void()>> listeners;
    int nextListener = 1;
};

State& state() {
    static State instance;
    return instance;
}

// "2-IMGE_5.png" in the removed folder is a second picture 5.
int removedNumberOf(std::string_view name) {
    size_t dash = name.find('-');
    return PictureStore::numberOfFileName(dash == std::string_view::npos ? name : name.substr(dash + 1));
}

std::string removedFolderOf(const std::string& folder) { return folder + PictureRemoval::kRemovedFolder; }

void notifyListeners() {
    std::vector<std::function<void()>> toCall;   // a listener may add or remove listeners
    for (const auto& [id, listener] : state().listeners) toCall.push_back(listener);
    for (const auto& listener : toCall) listener();
}

// Takes a listing as what is known; the listeners hear when the pictures differ from before.
void replaceKnown(PictureIndex::Listing listing) {
    State& s = state();
    const bool changed = s.known && (s.known->onDisk != listing.onDisk || s.known->highestRemoved != listing.highestRemoved);
    s.known = std::move(listing);
    if (changed) notifyListeners();
}

// Starts news of the data folder and of its removed folder (when there is one): from now on
// nothing that changes there is missed, also while the first listing is being made.
void startWatching(const std::string& folder) {
    State& s = state();
    s.dataWatch = FolderWatch::start(folder);
    s.removedWatch.reset();
    const bool hasRemoved = FileUtils::folderStamp(removedFolderOf(folder)).has_value();
    if (s.dataWatch && hasRemoved) s.removedWatch = FolderWatch::start(removedFolderOf(folder));
    s.watching = s.dataWatch && (!hasRemoved || s.removedWatch);
}

// A new data folder (or the first): nothing known of it, its news from now on.
void beginFolder(const std::string& folder) {
    State& s = state();
    ++s.generation;
    s.folder = folder;
    s.known.reset();
    s.preparing = false;
    startWatching(folder);
}

// Lists the folder now, on this thread, with the news started again first.
void listNow() {
    State& s = state();
    startWatching(s.folder);
    replaceKnown(PictureIndex::list(s.folder, false));
}

void insertSorted(std::vector<int>& numbers, int number) {
    auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
    if (at == numbers.end() || *at != number) numbers.insert(at, number);
}

// Takes in the news since the last look; false when it cannot be gone by (lost, or none).
bool takeNews() {
    State& s = state();
    if (!s.watching) return false;
    std::vector<FolderWatch::Change> changes, removedChanges;
    bool removedAppeared = false;
    if (!s.dataWatch->takeChanges(changes) || (s.removedWatch && !s.removedWatch->takeChanges(removedChanges)))
        return false;
    const std::vector<int> before = s.known->onDisk;
    const int highestBefore = s.known->highestRemoved;
    for (const FolderWatch::Change& change : changes) {
        if (change.name + "/" == PictureRemoval::kRemovedFolder) {
            if (change.added && change.isFolder) removedAppeared = true;
            continue;   // gone: what was removed stays past (numbers are never given again)
        }
        const int number = PictureStore::numberOfFileName(change.name);
        if (!number) continue;   // settings, the waiting pizza, temporaries: not pictures
        std::vector<int>& onDisk = s.known->onDisk;
        // Only a regular file is a picture (a folder or a link of the name is not listed either).
        if (change.added && !change.isFolder && FileUtils::fileExistsAtPath(s.folder + change.name))
            insertSorted(onDisk, number);
        else if (!change.added || change.isFolder)
            onDisk.erase(std::remove(onDisk.begin(), onDisk.end(), number), onDisk.end());
    }
    for (const FolderWatch::Change& change : removedChanges)
        if (change.added) s.known->highestRemoved = std::max(s.known->highestRemoved, removedNumberOf(change.name));
    if (removedAppeared && !s.removedWatch) {
        // A removed folder made since: its news from now on, then what it already holds.
        s.removedWatch = FolderWatch::start(removedFolderOf(s.folder));
        if (!s.removedWatch) {
            s.watching = false;
            return false;
        }
        for (const std::string& name : FileUtils::listDirectory(
                 removedFolderOf(s.folder), [](std::string_view name) { return removedNumberOf(name) != 0; }))
            s.known->highestRemoved = std::max(s.known->highestRemoved, removedNumberOf(name));
    }
    if (s.known->onDisk != before || s.known->highestRemoved != highestBefore) notifyListeners();
    return true;
}

bool stampsStillTrue(const PictureIndex::Listing& listing) {
    return listing.trusted && FileUtils::folderStamp(listing.folder) == listing.dataStamp &&
           FileUtils::folderStamp(removedFolderOf(listing.folder)) == listing.removedStamp;
}

// Lists on the worker; the listing is taken in on the main thread unless the folder changed.
void listOnWorker() {
    State& s = state();
    s.preparing = true;
    const unsigned generation = s.generation;
    engine::Worker::getInstance().run([folder = s.folder, generation]() {
        PictureIndex::Listing listing = PictureIndex::list(folder, true);
        engine::Worker::getInstance().postToMainThread([generation, listing = std::move(listing)]() mutable {
            State& now = state();
            if (generation != now.generation) return;
            now.preparing = false;
            replaceKnown(std::move(listing));
            takeNews();   // what changed while it was listed: the news started before it
        });
    });
}

// The data folder as the game uses it now; "" when there is none.
std::string currentFolder() {
    const std::string folder = FileUtils::getInstance().getWritablePath();
    if (folder != state().folder) {
        if (folder.empty()) PictureIndex::forget();
        else beginFolder(folder);
    }
    return folder;
}

}  // namespace

PictureIndex::Listing PictureIndex::list(const std::string& folder, bool settle) {
    constexpr int kMostTries = 4;
    constexpr auto kLongestSettle = std::chrono::milliseconds(25);
    const std::string removedFolder = removedFolderOf(folder);
    Listing listing;
    listing.folder = folder;
    for (int attempt = 1;; ++attempt) {
        const FileUtils::FolderStamp now = FileUtils::clockNow();   // before the stamps: see isRecent
        listing.dataStamp = FileUtils::folderStamp(folder);
        listing.removedStamp = FileUtils::folderStamp(removedFolder);
        listing.onDisk.clear();
        listing.highestRemoved = 0;
        // The names alone say which entries matter; only those are looked at.
        for (const std::string& name : FileUtils::listDirectory(
                 folder, [](std::string_view name) { return PictureStore::numberOfFileName(name) != 0; }))
            listing.onDisk.push_back(PictureStore::numberOfFileName(name));
        std::sort(listing.onDisk.begin(), listing.onDisk.end());
        if (listing.removedStamp)
            for (const std::string& name :
                 FileUtils::listDirectory(removedFolder, [](std::string_view name) { return removedNumberOf(name) != 0; }))
                listing.highestRemoved = std::max(listing.highestRemoved, removedNumberOf(name));
        const bool steady = FileUtils::folderStamp(folder) == listing.dataStamp &&
                            FileUtils::folderStamp(removedFolder) == listing.removedStamp;
        const bool recent = (listing.dataStamp && FileUtils::isRecent(*listing.dataStamp, now)) ||
                            (listing.removedStamp && FileUtils::isRecent(*listing.removedStamp, now));
        listing.trusted = steady && !recent && listing.dataStamp.has_value();
        if (listing.trusted || attempt == kMostTries) return listing;
        if (!steady) continue;   // it changed while it was listed: once more at once
        if (!settle) return listing;
        // Changed a moment ago: once the clock has moved past that, the stamps can vouch.
        std::this_thread::sleep_for(kLongestSettle / (kMostTries - 1));
    }
}

const std::vector<int>& PictureIndex::numbersOnDisk() {
    static const std::vector<int> none;
    State& s = state();
    if (currentFolder().empty()) return none;
    // Asked before the worker's listing came, or with the news lost: listed now (and a listing
    // still on its way is dropped).
    if (!s.known || (!takeNews() && (s.watching || !stampsStillTrue(*s.known)))) {
        listNow();
        if (s.preparing) {
            s.preparing = false;
            ++s.generation;
        }
    }
    return s.known->onDisk;
}

int PictureIndex::highestRemoved() {
    numbersOnDisk();
    return state().known ? state().known->highestRemoved : 0;
}

void PictureIndex::prepareInBackground() {
    State& s = state();
    if (currentFolder().empty() || s.known || s.preparing) return;
    listOnWorker();
}

void PictureIndex::checkForChanges() {
    State& s = state();
    if (currentFolder().empty() || s.preparing) return;
    if (!s.known) {
        listOnWorker();
        return;
    }
    if (takeNews()) return;
    if (s.watching) listNow();   // news lost: the watches start again with it
    else if (!stampsStillTrue(*s.known)) listOnWorker();
}

int PictureIndex::addListener(std::function<void()> changed) {
    State& s = state();
    const int id = s.nextListener++;
    s.listeners[id] = std::move(changed);
    return id;
}

void PictureIndex::removeListener(int id) { state().listeners.erase(id); }

void PictureIndex::forget() {
    State& s = state();
    ++s.generation;
    s.folder.clear();
    s.known.reset();
    s.dataWatch.reset();
    s.removedWatch.reset();
    s.watching = s.preparing = false;
}
