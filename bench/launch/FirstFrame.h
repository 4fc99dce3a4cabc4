#pragma once
// The one frame the reference window programs draw: cleared, one triangle, in a viewport of
// width x height pixels, with the context current.

#include <GL/gl.h>

inline void DrawFirstFrame(int width, int height)
{
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0);
    glVertex2f(1, 0);
    glVertex2f(0, 1);
    glEnd();
}
