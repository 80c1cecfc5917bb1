#pragma once
// Enter on a focused push button presses it. The layout program's dialogs have no default button
// (Enter in a field moves the focus to the next control), and Qt lets Enter press only a default
// or auto-default button; the user who has moved the focus to OK with Enter expects the next
// Enter to confirm. Main thread only; the filter lives as long as the button.
class QPushButton;

void PressOnEnter(QPushButton* button);
