target_sources(game PRIVATE keepsakes/PrivacyScene.cpp keepsakes/PrivacyScene.h)
