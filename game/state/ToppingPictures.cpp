/*
 * Matches a picture name against each topping kind by splitting its pattern at "%d" and reading
 * what stands between the two halves as the item's index.
 */
#include "game/state/ToppingPictures.h"

#include <string>

namespace ToppingPictures {

bool isToppingPicture(std::string_view name) {
    for (const ToppingKind& kind : kKinds) {
        const std::string_view pattern = kind.piecePattern;
        const size_t at = pattern.find("%d");
        const std::string_view before = pattern.substr(0, at), after = pattern.substr(at + 2);
        if (name.size() <= before.size() + after.size() || name.substr(0, before.size()) != before ||
            name.substr(name.size() - after.size()) != after)
            continue;
        const std::string_view digits = name.substr(before.size(), name.size() - before.size() - after.size());
        // At most two digits and no leading zero, so a count above 100 could not be reached;
        // "rau18.png" passes here but fails 18 < 18 below.
        if (digits.size() > 2 || (digits.size() > 1 && digits.front() == '0')) continue;
        int index = 0;
        bool allDigits = true;
        for (char c : digits) {
            if (c < '0' || c > '9') allDigits = false;
            index = index * 10 + (c - '0');
        }
        if (allDigits && index < kind.count) return true;
    }
    return false;
}

}  // namespace ToppingPictures
