# The title screen and the privacy policy reached from it.
target_sources(game_scenes PRIVATE
  title/HomeScene.cpp title/HomeScene.h
  title/PrivacyScene.cpp title/PrivacyScene.h)
