# What every scene uses of the shell: sound, the product's settings, the host's calls, the screen's
# shape, how a scene class is made and how a scene asks to move on.
target_sources(game_services PRIVATE
  services/SoundManager.cpp services/SoundManager.h
  services/CalmMode.cpp services/CalmMode.h
  services/ProductSettings.cpp services/ProductSettings.h
  services/JNIConnector.cpp services/JNIConnector.h
  services/ScreenShape.h
  services/SceneHolding.h
  services/SceneExit.cpp services/SceneExit.h)
