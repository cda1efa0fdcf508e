target_sources(game_tests PRIVATE keepsakes/PictureStoreTest.cpp keepsakes/GalleryTest.cpp keepsakes/PictureRemovalTest.cpp keepsakes/PictureIndexTest.cpp)
