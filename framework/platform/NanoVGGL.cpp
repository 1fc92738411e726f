// NanoVG's OpenGL 2 back end (from dpf-source), compiled once here. GL_GLEXT_PROTOTYPES comes from
// the build so that Mesa's headers declare the GL 2 functions it calls.
#include <GL/gl.h>
#include <GL/glext.h>

#include <nanovg.h>
#define NANOVG_GL_IMPLEMENTATION
#include <nanovg_gl.h>
