target_sources(game PRIVATE
  app/GameApplication.cpp app/GameApplication.h
  app/HomeScene.cpp app/HomeScene.h
  app/JNIConnector.cpp app/JNIConnector.h
  app/ProductSettings.cpp app/ProductSettings.h
  app/SceneFlow.cpp app/SceneFlow.h
  app/ScreenShape.h
  app/SoundManager.cpp app/SoundManager.h)
