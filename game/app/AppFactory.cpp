// The application the hosts run: the game.
#include "hosts/common/AppFactory.h"

#include "game/app/GameApplication.h"

std::unique_ptr<engine::Application> createApplication() { return std::make_unique<GameApplication>(); }
