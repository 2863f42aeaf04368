// OpenGL for the renderer: 3.3 core through libepoxy on the desktop, OpenGL ES 3.0 (WebGL 2)
// in the browser. Code that draws includes this header and stays inside what both have.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>
#include <string_view>

namespace ql::platform {

// Asks SDL for the context this platform draws with; call before creating the window.
void RequestGlContext();
// Whether the current context is the one asked for (or newer); `what` names it for messages.
bool GlContextUsable(std::string* what);
// A shader written for "#version 330 core" in the form the platform's GL compiles: on the
// web the ES version line and default precisions replace it. Other text is kept.
std::string PortableShader(std::string_view source);

}  // namespace ql::platform
