target_sources(game_tests PRIVATE game/keepsakes/PictureStoreTest.cpp game/keepsakes/GalleryTest.cpp)
