# The application: launch, the scene-flow table that makes every scene, and createApplication().
target_sources(game_app PRIVATE
  app/GameApplication.cpp app/GameApplication.h
  app/SceneFlow.cpp app/SceneFlow.h
  app/CreateApplication.cpp app/CreateApplication.h)
