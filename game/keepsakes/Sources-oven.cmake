target_sources(game PRIVATE keepsakes/PictureStore.cpp keepsakes/PictureStore.h
                            keepsakes/GalleryScene.cpp keepsakes/GalleryScene.h)
