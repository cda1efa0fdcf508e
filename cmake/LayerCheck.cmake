# The layers of the code, and the check that keeps them: a file may include headers of its own
# folder and of the folders below it, never of one above. Run at configure time (a bad include
# stops the build) and as a test. Standalone: cmake -DROOT=<checkout> -P cmake/LayerCheck.cmake
#
# Each rule: "folder: the folders its files may include besides its own". A file belongs to the
# longest folder of the table its path starts with; includes of a folder outside the table
# (system headers, other libraries) are not looked at.
set(crustaroo_layer_rules
  "engine/base:"
  "engine/system: engine/base"
  "engine/render: engine/base engine/system"
  "engine/scene: engine/base engine/system engine/render"
  "engine/actions: engine/base engine/system engine/render engine/scene"
  "engine/input: engine/base engine/system engine/render engine/scene"
  "engine/audio: engine/base engine/system"
  "engine/director: engine/base engine/system engine/render engine/scene engine/actions engine/input engine/audio"
  "game/state: engine"
  "game/services: engine"
  "game/widgets: engine game/state game/services"
  "game/stations/mixing: engine game/state game/services game/widgets"
  "game/stations/dough: engine game/state game/services game/widgets game/stations/mixing"
  "game/stations/sauce: engine game/state game/services game/widgets game/stations/mixing"
  "game/stations/toppings: engine game/state game/services game/widgets"
  "game/stations/oven: engine game/state game/services game/widgets"
  "game/stations/table: engine game/state game/services game/widgets game/keepsakes"
  "game/gate: engine game/state game/services game/widgets"
  "game/keepsakes: engine game/state game/services game/widgets game/gate"
  "game/parents: engine game/state game/services game/widgets game/gate game/keepsakes"
  "game/title: engine game/state game/services game/widgets game/gate game/parents"
  "game/app: engine game"
  "game: engine"
  "hosts: engine hosts"
)

# crustaroo_check_layers(ROOT OUT_VAR): OUT_VAR gets one line per include against the layers.
function(crustaroo_check_layers root out_var)
  set(folders "")
  foreach(rule IN LISTS crustaroo_layer_rules)
    string(REGEX MATCH "^[^:]+" folder "${rule}")
    list(APPEND folders ${folder})
  endforeach()
  # The longest folder first, so engine/scene wins over engine.
  list(SORT folders COMPARE NATURAL ORDER DESCENDING)

  file(GLOB_RECURSE sources RELATIVE ${root}
       ${root}/engine/*.h ${root}/engine/*.cpp ${root}/game/*.h ${root}/game/*.cpp)
  set(problems "")
  foreach(source IN LISTS sources)
    set(own "")
    foreach(folder IN LISTS folders)
      string(LENGTH "${folder}/" length)
      string(SUBSTRING "${source}" 0 ${length} head)
      if(head STREQUAL "${folder}/")
        set(own ${folder})
        break()
      endif()
    endforeach()
    if(own STREQUAL "")
      continue()
    endif()
    foreach(rule IN LISTS crustaroo_layer_rules)
      if(rule MATCHES "^${own}:(.*)$")
        string(STRIP "${CMAKE_MATCH_1}" allowed)
        separate_arguments(allowed)
      endif()
    endforeach()
    list(APPEND allowed ${own})

    file(STRINGS ${root}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "\"((engine|game|hosts)/[^\"]+)\"")
        continue()
      endif()
      set(header ${CMAKE_MATCH_1})
      set(fine FALSE)
      foreach(folder IN LISTS allowed)
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${header}" 0 ${length} head)
        if(head STREQUAL "${folder}/")
          set(fine TRUE)
          break()
        endif()
      endforeach()
      if(NOT fine)
        list(APPEND problems "${source} (in ${own}) includes ${header}")
      endif()
    endforeach()
  endforeach()
  set(${out_var} "${problems}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT DEFINED ROOT)
    message(FATAL_ERROR "LayerCheck: -DROOT=<checkout> is missing")
  endif()
  crustaroo_check_layers(${ROOT} problems)
  if(problems)
    string(REPLACE ";" "\n  " listed "${problems}")
    message(FATAL_ERROR "LayerCheck: includes against the layers:\n  ${listed}")
  endif()
  message(STATUS "LayerCheck: every include of ${ROOT} follows the layers")
endif()
