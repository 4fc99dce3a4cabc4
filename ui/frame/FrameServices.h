#pragma once
// What the main frame is given when it is made (by the interactive start, with the value the
// program's composition root makes): the services of the documents it opens, where the frame's
// message boxes and status line go while it exists, and the catalogue, folder and settings its
// commands read.

#include "document/project/DocumentServices.h"
#include "ui/frame/model/WindowContext.h"

class UiServices;

struct FrameServices {
    // Given to each document the frame makes (TovraDoc's constructor).
    DocumentServices documents;
    // Called with the frame's message boxes and status line once it is made, and with null when it
    // goes (the program passes core's SetUi). Null: the frame's own are used by no one else.
    void (*showMessagesThrough)(UiServices* ui) = nullptr;
    // The catalogue, the program folder and the settings (the composition root's; by default the
    // window layer's). The document in it is none: the frame's commands work on the one it shows.
    RunContext context = WindowContext().WithDocument(nullptr);
};
