#pragma once
// The system's default beep, with a count tests read (a refused key press beeps and changes
// nothing else). UI thread only.
void MessageBeep();
int MessageBeepCount();
