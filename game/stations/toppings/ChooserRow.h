// ChooserRow: what one topping chooser panel has of its own (its class, category, item pictures,
// how many, and whether its grid scrolls); everything else about a panel is the shared design.
#pragma once

struct ChooserRow {
    const char* className;        // what the panel calls itself in logs and the trace
    const char* category;         // "cheese", "meat", "vegetables", "seasonings"
    const char* picturePattern;   // item pictures, "%d" = the item's index from 0
    int itemCount;
    bool scrolls;                 // only the vegetable grid is long enough to need it
};
