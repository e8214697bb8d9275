#pragma once
// A pause of whole seconds where the runtime must settle (the login waits a second before it
// closes on its fourth refusal). Tests replace it so that nothing waits.
#include <functional>

void pause_seconds(int seconds);
// Replaces the pause; an empty function restores the real one. Returns the previous one.
std::function<void(int)> set_pause_handler(std::function<void(int)> handler);
