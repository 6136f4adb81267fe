/*
 * Gives the engine interface its out-of-line default virtual destructor.
 */
#include "store/engine/Engine.h"

Engine::~Engine() = default;
