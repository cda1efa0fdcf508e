# game_app: the application the crustaroo program runs, the game (createApplication()).
add_library(game_app STATIC app/AppFactory.cpp)
target_link_libraries(game_app PUBLIC game PRIVATE project_warnings)
