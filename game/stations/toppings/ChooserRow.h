// ChooserRow: what one topping chooser panel has of its own (its class, category, item pictures,
// how many, whether its grid scrolls, and how a tray that does not scroll sets out its cards);
// everything else about a panel is the shared design.
#pragma once

struct ChooserRow {
    const char* className;        // what the panel calls itself in logs and the trace
    const char* category;         // "cheese", "meat", "vegetables", "seasonings"
    const char* picturePattern;   // item pictures, "%d" = the item's index from 0
    int itemCount;
    bool scrolls;                 // only the vegetable grid is long enough to need it
    // A tray that does not scroll: the cards of each row, top row first, each row centred, and
    // how much bigger than its picture a card is. A few cards fill the tray that way.
    float cardScale = 1;
    int rowLengths[4] = {};
};
