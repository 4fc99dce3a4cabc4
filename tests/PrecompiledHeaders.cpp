// Compiled only to make the precompiled headers the headless test programs share.
