// PictureIndex: which picture numbers are on disk in the data folder, and the highest number in
// its removed folder, kept in memory so that opening the gallery, a save and the parents' panel
// do not list a folder of thousands of pictures each time. It is only a cache of the folders: the
// system's news of entries added and removed (FolderWatch) keeps it up to date, whoever made the
// change (this game, another program, a file dropped in); where there is no such news, the
// folders' stamps (a stat each) tell whether anything changed, and then they are listed again. A
// listing in the same tick of the file system's clock as the folder's last change cannot be
// vouched for by the stamp and is taken again when next asked. Lost news is a new listing.
// The first listing runs on the worker once the game has started, off the frame.
// Main thread, unless said otherwise.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/system/FileUtils.h"

class PictureIndex {
public:
    // One look at the folders.
    struct Listing {
        std::string folder;                 // the data folder, ending with '/'
        std::vector<int> onDisk;            // ascending
        int highestRemoved = 0;             // 0: none
        std::optional<engine::FileUtils::FolderStamp> dataStamp, removedStamp;
        bool trusted = false;               // the stamps alone tell whether it is still true
    };
    // Lists `folder` (any thread). With settle, a listing too close to the folder's last change
    // waits a little for the clock's next tick and lists again (the worker: 25 ms at most).
    static Listing list(const std::string& folder, bool settle);

    // The numbers on disk now, ascending, after what changed is taken in (listed at once when
    // nothing is known yet or news was lost).
    static const std::vector<int>& numbersOnDisk();
    static int highestRemoved();

    // Lists the folder on the worker if it is not known yet (once the game has started).
    static void prepareInBackground();
    // A cheap look at whether the folders changed, taken in (a listing on the worker where there
    // is no news to go by); the listeners hear when the numbers differ from what they were.
    static void checkForChanges();

    // Called on the main thread whenever the numbers on disk (or the highest removed) change.
    static int addListener(std::function<void()> changed);
    static void removeListener(int id);
    // What a new process finds: nothing known (tests).
    static void forget();

private:
    PictureIndex() = delete;
};
