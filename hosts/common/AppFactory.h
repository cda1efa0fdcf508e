// AppFactory: the one function a program linked with the hosts provides: it makes the
// application the hosts run (the game, or the demo used by the hosts' own tests).
#pragma once

#include <memory>

#include "engine/director/Application.h"

std::unique_ptr<engine::Application> createApplication();
