#pragma once
// The design windows joined to the main frame: the design view of every sub-project with its
// editor, the catalogue tree and the placement list of the project panel (view3d/design), the
// 2-D/3-D conversion (ui/convert), the DXF export and the folder tools (ui/drawtools) of the
// frame's menu. Each flow is in its own folder; here each is given what lies above it.

// Installs the factories and commands; call once before the main frame is made.
void WireDesignWindows();
