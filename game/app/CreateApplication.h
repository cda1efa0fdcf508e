// createApplication: the game as the application a host runs. A host's program declares the same
// function itself (or includes this header) and links the game_app library, which defines it.
#pragma once

#include <memory>

#include "engine/director/Application.h"

[[nodiscard]] std::unique_ptr<engine::Application> createApplication();
