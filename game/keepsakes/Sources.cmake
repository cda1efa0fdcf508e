# The keepsakes: the saved pictures and the gallery that shows them.
target_sources(game_scenes PRIVATE
  keepsakes/PictureStore.cpp keepsakes/PictureStore.h
  keepsakes/PictureIndex.cpp keepsakes/PictureIndex.h
  keepsakes/GalleryScene.cpp keepsakes/GalleryScene.h
  keepsakes/PictureRemoval.cpp keepsakes/PictureRemoval.h)
