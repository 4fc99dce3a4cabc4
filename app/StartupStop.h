#pragma once
// A stop of the program at a point of its start, for the benchmarks that time the program as a
// whole process (bench/): the environment variable TOVRA_STOP_AFTER, read once, names the point:
// - "settings": every run ends right after the settings are read, with exit status 0 (the part of
//   a start every run makes, whatever it then does);
// - "first-frame": the window program ends, with exit status 0, once a design view has put on the
//   screen a frame showing the whole of its design (a project opened up to its first frame); its
//   message boxes meanwhile go to standard error and wait for no answer.
// Only in a program folder that is not installed (a build's): an installed program ignores it,
// so that a user's program never stops on its own.

enum class StartupStop { None, Settings, FirstFrame };

// The stop asked for (None when none, when the value is none of the above, or in an installed
// program folder). The program folder must be known (AppFolder): asked once the start has found it.
StartupStop StartupStopAsked();
