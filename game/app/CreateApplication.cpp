/*
 * Builds the GameApplication and hands its ownership to the calling host.
 */
#include "game/app/CreateApplication.h"

#include "game/app/GameApplication.h"

std::unique_ptr<engine::Application> createApplication() { return std::make_unique<GameApplication>(); }
