#pragma once
// Every animation wait goes through Pause: sleep, then process pending window events.
// Tests switch the pace to instant and count the pauses instead of waiting.

#include <functional>

void Pause(int ms);
void SetInstantPace(bool instant);
// Called after every pause (tests record frames with it); empty function to remove.
void SetPauseObserver(std::function<void(int ms)> observer);
