# The layers of the code: the one table that both links the libraries and checks the includes. A
# file may include headers of its own folder and of the folders its row names, never of one above.
# The check runs at configure time, in every build (the `layer_check` target) and as a test.
# Standalone: cmake -DROOT=<checkout> -P cmake/LayerCheck.cmake
#
# Each row: "folder [library]: the folders its files may include besides its own". A file belongs
# to the longest folder of the table its path starts with. A library links the libraries of the
# folders its rows name (a folder named that is not a row stands for every row under it: `engine`
# is every engine layer); rows without a library are checked only (their libraries are linked in
# their own CMakeLists.txt). Includes of a folder outside engine/, game/ and hosts/ (system
# headers, other libraries) are not looked at, but for GL's and EGL's: only engine/render calls GL.
# A project header is included by its path from the top ("engine/render/Renderer.h"), never with
# <...> or through "../".
set(crustaroo_layer_rules
  "engine/base [engine_base]:"
  "engine/system [engine_system]: engine/base"
  "engine/render [engine_render]: engine/base engine/system"
  "engine/scene [engine_scene]: engine/base engine/system engine/render"
  "engine/actions [engine_actions]: engine/base engine/system engine/render engine/scene"
  "engine/input [engine_input]: engine/base engine/system engine/render engine/scene"
  "engine/audio [engine_audio]: engine/base engine/system"
  "engine/director [engine_director]: engine/base engine/system engine/render engine/scene engine/actions engine/input engine/audio"
  "game/state [game_state]: engine"
  "game/services [game_services]: engine"
  "game/widgets [game_widgets]: engine game/state game/services"
  "game/stations/mixing [game_scenes]: engine game/state game/services game/widgets"
  "game/stations/dough [game_scenes]: engine game/state game/services game/widgets game/stations/mixing"
  "game/stations/sauce [game_scenes]: engine game/state game/services game/widgets game/stations/mixing"
  "game/stations/toppings [game_scenes]: engine game/state game/services game/widgets"
  "game/stations/oven [game_scenes]: engine game/state game/services game/widgets"
  "game/stations/table [game_scenes]: engine game/state game/services game/widgets game/keepsakes"
  "game/gate [game_scenes]: engine game/state game/services game/widgets"
  "game/keepsakes [game_scenes]: engine game/state game/services game/widgets game/gate"
  "game/parents [game_scenes]: engine game/state game/services game/widgets game/gate game/keepsakes"
  "game/title [game_scenes]: engine game/state game/services game/widgets game/gate game/parents"
  "game/app [game_app]: engine game"
  "game: engine"
  # The hosts: game code never includes them, and each host only the shared host code (the window
  # and the page play scripts as the headless host does). The device host talks to the game's
  # bridge to the platform.
  "hosts/common: engine"
  "hosts/headless: engine hosts/common"
  "hosts/desktop: engine hosts/common hosts/headless"
  "hosts/web: engine hosts/common hosts/headless"
  "hosts/demo: engine hosts/common"
  "hosts/android: engine game/services hosts/common"
  "hosts: engine hosts"
)

# The parts of one row: its folder, its library ("" when it has none) and the folders it may include.
macro(crustaroo_layer_row rule)
  string(REGEX MATCH "^([^ :]+)( \\[([^]]*)\\])?:(.*)$" _layer_match "${rule}")
  set(row_folder "${CMAKE_MATCH_1}")
  set(row_library "${CMAKE_MATCH_3}")
  string(STRIP "${CMAKE_MATCH_4}" row_allowed)
  separate_arguments(row_allowed)
endmacro()

# crustaroo_layer_links(LIBRARY OUT_VAR): the libraries LIBRARY links by the table, itself left out.
function(crustaroo_layer_links library out_var)
  set(named "")
  foreach(rule IN LISTS crustaroo_layer_rules)
    crustaroo_layer_row("${rule}")
    if(row_library STREQUAL library)
      list(APPEND named ${row_allowed})
    endif()
  endforeach()
  set(links "")
  foreach(folder IN LISTS named)
    foreach(rule IN LISTS crustaroo_layer_rules)
      crustaroo_layer_row("${rule}")
      if(row_library AND NOT row_library STREQUAL library AND
         (row_folder STREQUAL folder OR row_folder MATCHES "^${folder}/"))
        list(APPEND links ${row_library})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(${out_var} "${links}" PARENT_SCOPE)
endfunction()

# crustaroo_check_layers(ROOT OUT_VAR): OUT_VAR gets one line per include against the layers.
function(crustaroo_check_layers root out_var)
  set(folders "")
  foreach(rule IN LISTS crustaroo_layer_rules)
    crustaroo_layer_row("${rule}")
    list(APPEND folders ${row_folder})
  endforeach()
  # The longest folder first, so engine/scene wins over engine.
  list(SORT folders COMPARE NATURAL ORDER DESCENDING)

  set(patterns "")
  foreach(top engine game hosts)
    foreach(extension h hpp c cc cpp)
      list(APPEND patterns ${root}/${top}/*.${extension})
    endforeach()
  endforeach()
  file(GLOB_RECURSE sources RELATIVE ${root} ${patterns})
  list(SORT sources)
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
    set(allowed "")
    foreach(rule IN LISTS crustaroo_layer_rules)
      crustaroo_layer_row("${rule}")
      if(row_folder STREQUAL own)
        set(allowed ${row_allowed})
      endif()
    endforeach()
    list(APPEND allowed ${own})

    file(STRINGS ${root}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      # A project header in angle brackets would be found through the include path of whoever
      # builds it, and "../" reaches around the table: both are refused outright.
      if(line MATCHES "<((engine|game|hosts)/[^>]+)>")
        list(APPEND problems "${source} (in ${own}) includes <${CMAKE_MATCH_1}>: a project header takes \"${CMAKE_MATCH_1}\"")
        continue()
      endif()
      if(line MATCHES "\"([^\"]*\\.\\./[^\"]*)\"")
        list(APPEND problems "${source} (in ${own}) includes \"${CMAKE_MATCH_1}\": no \"../\", the header named from the top (engine/..., game/..., hosts/...)")
        continue()
      endif()
      # GL is the renderer's: everything else draws through it (a host makes its context through
      # SDL or the render layer's EglContext).
      if(line MATCHES "[<\"]((GLES[0-9]*|GL|EGL|KHR)/[^>\"]+)[>\"]" AND NOT own STREQUAL "engine/render")
        list(APPEND problems "${source} (in ${own}) includes ${CMAKE_MATCH_1}: GL calls belong in engine/render")
        continue()
      endif()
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

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED ROOT)
    message(FATAL_ERROR "LayerCheck: -DROOT=<checkout> is missing")
  endif()
  crustaroo_check_layers(${ROOT} problems)
  if(problems)
    string(REPLACE ";" "\n  " listed "${problems}")
    message(FATAL_ERROR "LayerCheck: includes against the layers (see engine/README.md):\n  ${listed}")
  endif()
  message(STATUS "LayerCheck: every include of ${ROOT} follows the layers")
endif()
