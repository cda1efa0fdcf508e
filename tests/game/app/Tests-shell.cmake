target_sources(game_tests PRIVATE
  game/app/SoundManagerTest.cpp
  game/app/HomeSceneTest.cpp
  game/app/SceneFlowTest.cpp
  game/app/RatingTest.cpp
  game/app/GameApplicationTest.cpp)
