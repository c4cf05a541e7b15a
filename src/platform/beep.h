#pragma once

// The beep with which a component refuses a key or a paste. The count lets a
// test see that a refusal was signalled.
namespace feedback {

void beep();
int beepCount();

}  // namespace feedback
