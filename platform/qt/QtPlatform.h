#pragma once
// Starting Qt and running its event loop; the rest of the program never includes Qt itself.

// Creates the QApplication if there is none yet and installs the Qt window backend. The
// arguments must outlive the application (pass main's, or static storage in tests).
void EnsureQtApplication(int& argc, char** argv);
// Runs the event loop for about ms milliseconds (timers fire, posted messages and repaints are
// delivered), then returns.
void PumpEvents(int ms);
// Runs the event loop until quitFlag becomes true or timeoutMs passes; returns quitFlag.
bool PumpEventsUntil(const bool& quitFlag, int timeoutMs);
