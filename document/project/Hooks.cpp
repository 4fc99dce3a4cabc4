// The process state of a document read (document/project/Hooks.h): whether a failed model load is
// shown or logged, and the lines of the items that could not be set up.

#include "document/project/Hooks.h"

int& QuietModelLoad()
{
    static int quiet = 0;
    return quiet;
}

std::wstring& LoadErrorText()
{
    static std::wstring text;
    return text;
}

