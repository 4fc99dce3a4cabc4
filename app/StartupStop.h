#pragma once
// A stop of the program at a point of its start, for the benchmarks that time the program as a
// whole process (bench/): the environment variable TOVRA_STOP_AFTER, read once, names the point:
// - "settings": every run ends right after the settings are read (the part of a start every run
//   makes, whatever it then does);
// - "first-frame": the window program ends once a design view has put on the screen a frame
//   showing the whole of its design (a project opened up to its first frame); its message boxes
//   meanwhile go to standard error and wait for no answer.
// A stopped run did none of its work: it says so on standard error and ends with the exit status
// kExitStoppedForMeasure, never with the 0 of a run that completed. Only in a program folder the
// tests made for themselves and marked (ProgramFolderIsTestCopy, as the write faults of
// TOVRA_TEST_FAIL_WRITES): the build's program folder, a copy of it and an installed program ignore
// the variable, so that a variable left in an environment never ends a user's run unasked.

enum class StartupStop { None, Settings, FirstFrame };

// The exit status of a run stopped by TOVRA_STOP_AFTER.
inline constexpr int kExitStoppedForMeasure = 3;

// The stop asked for (None when none, when the value is none of the above, or in a program folder
// the tests did not make). The program folder must be known (AppFolder): asked once the start has
// found it.
StartupStop StartupStopAsked();

// What a stopped run says on standard error ("Tovra3D: stopped ... (TOVRA_STOP_AFTER=settings);
// nothing was run").
void SayStartupStopped(StartupStop stop);
