// numberedPicture: the file name of one picture of a numbered set, such as "D_Rau%d.png" with 7
// giving "D_Rau7.png". The pattern's first "%d" takes the number; a pattern without one is kept.
#pragma once

#include <string>
#include <string_view>

inline std::string numberedPicture(std::string_view pattern, int number) {
    std::string name(pattern);
    if (size_t at = name.find("%d"); at != std::string::npos) name.replace(at, 2, std::to_string(number));
    return name;
}
