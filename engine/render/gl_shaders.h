// GLSL sources of the GL backend (internal).
#pragma once

namespace ql::gl_shaders {

// Attribute locations of a mesh's vertices (0-2) and of a draw's instances (the rest, read
// once per instance: DrawInstance, field by field).
inline constexpr int kInstanceModel = 3;         // mat4: 3-6
inline constexpr int kInstanceNormalMatrix = 7;  // mat3: 7-9
inline constexpr int kInstanceColor = 10;
inline constexpr int kInstanceShadeColor = 11;

inline constexpr const char* kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;
layout(location = 11) in vec4 aShadeColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
flat out vec4 vColor;
flat out vec4 vShadeColor;
void main() {
  vec4 w = aModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv;
  vLight = uLightViewProj * w;
  vColor = aColor;
  vShadeColor = aShadeColor;
  gl_Position = uViewProj * w;
}
)";

// Shared lighting, shadow and fog code, put between the version line and the surface and
// water shaders' bodies.
inline constexpr const char* kVersion = "#version 330 core\n";
inline constexpr const char* kSurfaceCommon = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uShadows;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform int uFog;
uniform vec2 uFogRange;
uniform vec3 uFogColor;

// Four taps of the filtered compare (each one blends a 2x2 block of texels), spread over
// about three texels: the same soft edge as a wide kernel for a third of the lookups.
float ShadowLight(vec3 n) {
  if (uShadows == 0) return 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
  float slope = 1.0 - max(dot(n, -uLightDir), 0.0);
  float bias = uShadowTexel * (0.6 + 2.0 * slope);
  float z = p.z - bias;
  float o = uShadowTexel * 0.9;
  float lit = texture(uShadowMap, vec3(p.xy + vec2(-o, -o), z)) + texture(uShadowMap, vec3(p.xy + vec2(o, -o), z)) +
              texture(uShadowMap, vec3(p.xy + vec2(-o, o), z)) + texture(uShadowMap, vec3(p.xy + vec2(o, o), z));
  return 1.0 - uShadowStrength * (1.0 - lit * 0.25);
}

vec3 ApplyFog(vec3 color) {
  if (uFog == 0) return color;
  float d = length(vWorld - uCameraPos);
  float f = uFogRange.y > uFogRange.x ? clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0)
                                      : (d >= uFogRange.y ? 1.0 : 0.0);
  return mix(color, uFogColor, f);
}
)";

inline constexpr const char* kSurfaceFragment = R"(
uniform int uMode;  // 0 lit, 1 unlit, 2 transparent
flat in vec4 vColor;       // the instance's
flat in vec4 vShadeColor;  // the instance's, when uHasShade
uniform int uHasShade;
uniform float uGloss;
uniform int uHasTexture;
uniform sampler2D uTexture;
void main() {
  vec4 base = vColor;
  if (uHasTexture != 0) base *= texture(uTexture, vUv);
  vec3 color;
  float alpha = base.a;
  if (uMode == 1) {
    color = base.rgb;
  } else {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -uLightDir;
    float ndl = max(dot(n, toLight), 0.0);
    // Faces turned from the light are unlit whatever the shadow map says.
    float light = ndl > 0.0 ? ndl * ShadowLight(n) : 0.0;
    vec3 shade = uHasShade != 0 ? vShadeColor.rgb : base.rgb * uAmbient;
    vec3 full = base.rgb * (uAmbient + uLightColor);
    color = mix(shade, full, light);
    vec3 toEye = normalize(uCameraPos - vWorld);
    if (uGloss > 0.0) {
      vec3 h = normalize(toLight + toEye);
      float highlight = pow(max(dot(n, h), 0.0), mix(8.0, 160.0, uGloss)) * uGloss * light;
      color += uLightColor * highlight;
      alpha = max(alpha, clamp(highlight, 0.0, 1.0));
    }
    if (uMode == 2) {
      float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
      color += vec3(0.35) * rim;
      alpha = clamp(alpha + rim * 0.45, 0.0, 1.0);
    }
  }
  fragColor = vec4(ApplyFog(color), alpha);
}
)";

// The water's ripples: distance to the nearest of a jittered grid of points (soft cellular
// ripples), drawn into a small tiling texture of kRippleCells x kRippleCells cells that the
// water samples twice, at two scales and drifts. Working the cells out per water pixel cost
// about a quarter of a frame on a software rasteriser. The points sway slowly, so the
// texture is redrawn at most kRippleRedrawsPerSecond times a second (of time x wave speed).
inline constexpr int kRippleCells = 8;  // the shader's kCells
inline constexpr double kRippleRedrawsPerSecond = 30;
inline constexpr int kRippleSize = 256;  // texels along a side: 32 a cell

inline constexpr const char* kRippleVertex = R"(#version 330 core
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// uPoints: each cell's point (0..1 inside its cell), row by row, moved on the CPU.
inline constexpr const char* kRippleFragment = R"(#version 330 core
out vec4 fragColor;
uniform vec2 uPoints[64];
uniform float uSize;
const int kCells = 8;
void main() {
  vec2 p = gl_FragCoord.xy / uSize * float(kCells);
  ivec2 i = ivec2(floor(p));
  vec2 f = fract(p);
  float d = 1.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      ivec2 c = (i + ivec2(x, y) + kCells) % kCells;  // the points repeat, so the texture tiles
      d = min(d, length(vec2(x, y) + uPoints[c.y * kCells + c.x] - f));
    }
  fragColor = vec4(d, 0.0, 0.0, 1.0);
}
)";

inline constexpr const char* kWaterFragment = R"(
uniform vec4 uColor;
uniform vec4 uFoamColor;
uniform float uWaveScale;
uniform float uPhase;  // time x wave speed
uniform sampler2D uRipples;
uniform float uRippleCells;
void main() {
  vec2 p = vWorld.xz / max(uWaveScale, 0.01);
  float t = uPhase;
  float a = texture(uRipples, (p + vec2(t * 0.05, t * 0.03)) / uRippleCells).r;
  float b = texture(uRipples, (p * 1.7 - vec2(t * 0.04, -t * 0.06)) / uRippleCells).r;
  float lines = smoothstep(0.62, 0.9, a) * 0.7 + smoothstep(0.7, 0.95, b) * 0.5;
  float light = ShadowLight(vec3(0.0, 1.0, 0.0));
  vec3 base = uColor.rgb * (uAmbient + uLightColor * max(-uLightDir.y, 0.0)) ;
  base = mix(base * 0.75, base, light);
  vec3 color = mix(base, uFoamColor.rgb, clamp(lines, 0.0, 1.0) * uFoamColor.a);
  vec3 toEye = normalize(uCameraPos - vWorld);
  vec3 h = normalize(-uLightDir + toEye);
  color += uLightColor * pow(max(h.y, 0.0), 220.0) * 0.6 * light;
  fragColor = vec4(ApplyFog(color), 1.0);
}
)";

inline constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * aModel * vec4(aPos, 1.0); }
)";

inline constexpr const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// One triangle over the screen at the far plane, drawn after the opaque surfaces so that
// only the pixels they leave open are shaded. The view ray is affine across the screen, so
// it is worked out per corner and interpolated rather than per pixel.
inline constexpr const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
out vec4 fragColor;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
void main() {
  float y = normalize(vDir).y;
  vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(clamp(y, 0.0, 1.0), 0.55))
                    : mix(uHorizon, uBottom, pow(clamp(-y, 0.0, 1.0), 0.55));
  fragColor = vec4(c, 1.0);
}
)";

inline constexpr const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorld;
void main() {
  vColor = aColor;
  vUv = aUv;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
out vec4 fragColor;
uniform int uShape;     // 0 soft, 1 square, 2 streak, 3 ring
uniform int uAdditive;
uniform vec3 uCameraPos;
uniform int uFog;
uniform vec2 uFogRange;
uniform vec3 uFogColor;
void main() {
  float r = length(vUv);
  float a = 1.0;
  if (uShape == 0) a = pow(clamp(1.0 - r, 0.0, 1.0), 1.4);
  else if (uShape == 2) a = (1.0 - abs(vUv.x)) * smoothstep(1.0, 0.2, abs(vUv.y));
  else if (uShape == 3) a = smoothstep(0.55, 0.78, r) * smoothstep(1.0, 0.84, r);
  float alpha = vColor.a * a;
  if (alpha < 0.004) discard;
  float f = 0.0;
  if (uFog != 0 && uFogRange.y > uFogRange.x)
    f = clamp((length(vWorld - uCameraPos) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  if (uAdditive != 0) {
    fragColor = vec4(vColor.rgb * alpha * (1.0 - f), 1.0);
  } else {
    fragColor = vec4(mix(vColor.rgb, uFogColor, f), alpha);
  }
}
)";

}  // namespace ql::gl_shaders
