#version 330 core
// The lit program's fragment stage: the surface colour (vertex colour, texture, or
// the terrain's base and painted layers), Phong lighting by the directional light
// and up to 8 point lights, the directional light's shadow map, sheen, distance
// fog and up to 16 fog banks, then the material's opacity.
//
// The directional light's direction points from the scene towards the light (the sun
// straight overhead is (0, 1, 0)), where the sky draws its sun. A draw is unlit when u_point_lighting_enabled is 0: its colour is
// then the surface colour times the material's diffuse colour.
//
// The renderer builds variants of this program for the features a frame uses: one
// defines ZORL_VARIANT and those of ZORL_POINT_LIGHTS, ZORL_FOG_BANKS, ZORL_SHADOWS,
// ZORL_DISTANCE_FOG, ZORL_TERRAIN, ZORL_TEXTURE, ZORL_SHEEN and ZORL_SPECULAR (the
// highlights, which a frame of black specular colours leaves out) it keeps (the vertex
// stage's ZORL_SKINNING and ZORL_WAVES mean nothing here). Built from this text alone
// it has them all. A variant with none of them for a draw of flat triangles whose
// back faces are hidden defines ZORL_LIT_BY_VERTEX alone: the vertex stage lights
// each corner, and a pixel only writes the colour it is handed.
//
// The sun's light on the surface, the material's colours and the switches arrive as
// flat inputs from the vertex stage, which reads them once a vertex.
//
// ZORL_SOLID_SURFACE: every fragment of a draw is written (none is discarded) with
// alpha = the texture's alpha (1 without a texture) times the material's dissolve, so a
// closed mesh with an opaque texture and dissolve 1 hides its back faces and the
// renderer may cull them.

// The inputs, only those the variant's features read (the vertex stage hands on no
// more); the flat ones are read once a vertex from the surface uniforms: the same at
// every pixel of a draw, and far cheaper for a pixel to read than a uniform.
#define ZORL_HANDED in
#include "zorl/lit_interface.glsl"

struct PointLight {
    vec3 position;
    vec3 color;
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
    float constant;
    float linear;
    float quadratic;
    float range;
};

struct Sky {
    int distance_fog_enabled;
    float distance_fog_near;
    float distance_fog_far;
    vec3 distance_fog_color;
};

// Frame uniforms, sent once per program per pass.
uniform vec3 u_eye_position;
uniform float u_time;
uniform vec3 u_resolution;
uniform int u_point_light_count;
uniform PointLight u_point_lights[8];
// Per draw: the lights that reach the draw at all (the others add nothing), as
// indices into u_point_lights in their order; none beyond the frame's count.
uniform int u_draw_light_count;
uniform int u_draw_lights[8];
uniform Sky u_sky;

// Surface uniforms, sent with every draw (the material's colours, the sun's light on
// them and the switches reach this stage through the vertex stage).
uniform sampler2D u_texture_0;
uniform int u_shadows_enabled;
uniform sampler2DShadow u_shadow_map;
uniform float u_shadow_softness;
uniform vec4 u_sheen;
uniform float u_sheen_tint;

// The terrain's ground: coordinates in sample units, u_terrain_extent (0 for every
// other draw) scales them to 0..1 across the terrain for the splat pictures.
uniform float u_terrain_extent;
uniform int u_terrain_base_enabled;
uniform sampler2D u_terrain_base;
uniform float u_terrain_base_tiling;
uniform int u_terrain_layers_enabled;
uniform sampler2D u_terrain_layer_0;
uniform sampler2D u_terrain_layer_1;
uniform sampler2D u_terrain_layer_2;
uniform sampler2D u_terrain_layer_3;
uniform sampler2D u_terrain_layer_4;
uniform sampler2D u_terrain_layer_5;
uniform sampler2D u_terrain_layer_6;
uniform sampler2D u_terrain_layer_7;
uniform vec4 u_terrain_layer_tiling;
uniform vec4 u_terrain_layer_tiling_b;
uniform int u_terrain_splat_enabled;
uniform sampler2D u_terrain_splat;
uniform int u_terrain_splat_b_enabled;
uniform sampler2D u_terrain_splat_b;

out vec4 frag_colour;

#ifdef ZORL_TERRAIN
vec3 paint_layer(vec3 ground, int layer, sampler2D picture, float tiling, float weight, vec2 across)
{
    if ((u_terrain_layers_enabled & (1 << layer)) == 0 || weight <= 0.0)
        return ground;
    return mix(ground, texture(picture, across * tiling).rgb, clamp(weight, 0.0, 1.0));
}

vec3 terrain_ground()
{
    vec2 across = v_uv / u_terrain_extent;
    // The splat pictures have one pixel per sample (extent + 1 a side): sample k
    // lies at the centre of pixel k, so edges do not bleed across the repeat.
    vec2 splat = (v_uv + 0.5) / (u_terrain_extent + 1.0);
    vec3 ground = v_colour;
    // With a base texture the vertex colours carry only the untextured paint over white.
    if (u_terrain_base_enabled == 1)
        ground *= texture(u_terrain_base, across * u_terrain_base_tiling).rgb;
    vec4 weights = u_terrain_splat_enabled == 1 ? texture(u_terrain_splat, splat) : vec4(0.0);
    vec4 weights_b = u_terrain_splat_b_enabled == 1 ? texture(u_terrain_splat_b, splat) : vec4(0.0);
    ground = paint_layer(ground, 0, u_terrain_layer_0, u_terrain_layer_tiling.x, weights.r, across);
    ground = paint_layer(ground, 1, u_terrain_layer_1, u_terrain_layer_tiling.y, weights.g, across);
    ground = paint_layer(ground, 2, u_terrain_layer_2, u_terrain_layer_tiling.z, weights.b, across);
    ground = paint_layer(ground, 3, u_terrain_layer_3, u_terrain_layer_tiling.w, weights.a, across);
    ground = paint_layer(ground, 4, u_terrain_layer_4, u_terrain_layer_tiling_b.x, weights_b.r, across);
    ground = paint_layer(ground, 5, u_terrain_layer_5, u_terrain_layer_tiling_b.y, weights_b.g, across);
    ground = paint_layer(ground, 6, u_terrain_layer_6, u_terrain_layer_tiling_b.z, weights_b.b, across);
    ground = paint_layer(ground, 7, u_terrain_layer_7, u_terrain_layer_tiling_b.w, weights_b.a, across);
    return ground;
}

#endif

// 1 lit, 0 in shadow. Each of the four taps is a filtered comparison (the map's
// linear filter weighs the 2 by 2 texels around it); half a texel apart times the
// softness, they weigh together a 3 by 3 texel footprint at softness 1 (the centre
// texel most), so the shadow's edge fades over about three texels.
float shadow_light(vec3 normal, vec3 to_light)
{
#ifndef ZORL_SHADOWS
    return 1.0;
#else
    if (u_shadows_enabled != 1)
        return 1.0;
    vec3 p = v_light_space_position.xyz / v_light_space_position.w * 0.5 + 0.5;
    if (p.z > 1.0)
        return 1.0;
    float bias = max(0.0025 * (1.0 - dot(normal, to_light)), 0.0006);
    vec2 texel = u_shadow_softness / vec2(textureSize(u_shadow_map, 0));
    vec2 half_step = 0.5 * texel;
    float lit = texture(u_shadow_map, vec3(p.xy + vec2(-half_step.x, -half_step.y), p.z - bias));
    lit += texture(u_shadow_map, vec3(p.xy + vec2(half_step.x, -half_step.y), p.z - bias));
    lit += texture(u_shadow_map, vec3(p.xy + vec2(-half_step.x, half_step.y), p.z - bias));
    lit += texture(u_shadow_map, vec3(p.xy + vec2(half_step.x, half_step.y), p.z - bias));
    return lit * 0.25;
#endif
}

#ifdef ZORL_FOG_BANKS
// The banks' uniforms (u_fog_bank_count, u_fog_banks, u_fog_noise) and their march,
// shared with the sky.
#include "zorl/fog_banks.glsl"
#endif

#ifdef ZORL_POINT_LIGHTS
vec3 point_light(PointLight light, vec3 position, vec3 base, vec3 normal, vec3 to_eye)
{
    vec3 offset = light.position - position;
    float d = length(offset);
    if (d >= light.range)
        return vec3(0.0);
    vec3 to_light = offset / max(d, 0.0001);
    float sum = light.constant + light.linear * d + light.quadratic * d * d;
    float attenuation = sum > 0.0 ? 1.0 / sum : 0.0;
    // Fades to nothing at the range instead of stopping at it.
    attenuation *= 1.0 - smoothstep(light.range * 0.75, light.range, d);
    float diffuse = max(dot(normal, to_light), 0.0);
    vec3 lit = light.ambient * v_material_ambient * base + light.diffuse * light.color * diffuse * v_material_diffuse * base;
#ifdef ZORL_SPECULAR
    float specular =
        diffuse > 0.0 ? pow(max(dot(normal, normalize(to_light + to_eye)), 0.0), v_sun_specular_shininess.w) : 0.0;
    lit += light.specular * light.color * specular * v_material_specular;
#endif
    return lit * attenuation;
}

#endif

void main()
{
#ifdef ZORL_LIT_BY_VERTEX
    frag_colour = v_lit;
    return;
#endif
    vec3 base = v_colour;
    float alpha = 1.0;
#ifdef ZORL_TERRAIN
    if (u_terrain_extent > 0.0)
        base = terrain_ground();
#endif
#ifdef ZORL_TEXTURE
    if (v_textured == 1) {
        vec4 texel = texture(u_texture_0, v_uv);
        base *= texel.rgb;
        alpha = texel.a;
    }
#endif

    float normal_length_squared = dot(v_normal, v_normal);
    vec3 normal = normal_length_squared > 0.00000001 ? v_normal * inversesqrt(normal_length_squared) : vec3(0.0, 1.0, 0.0);
#ifdef ZORL_HANDS_TO_EYE
    vec3 to_eye = normalize(v_to_eye);
#endif
    if (!gl_FrontFacing)
        normal = -normal;

    // The sun's colours are 0 when it is off (or lighting is), and an unlit draw has
    // only its ambient: neither adds anything of the sun's then.
    vec3 to_light = v_to_sun_lit.xyz;
    float shade = shadow_light(normal, to_light);
    float diffuse = max(dot(normal, to_light), 0.0);
    vec3 colour = v_sun_ambient_opacity.rgb * base;
#ifdef ZORL_SPECULAR
    float specular =
        diffuse > 0.0 ? pow(max(dot(normal, normalize(to_light + to_eye)), 0.0), v_sun_specular_shininess.w) : 0.0;
    colour += shade * (v_sun_diffuse_fog.rgb * diffuse * base + v_sun_specular_shininess.rgb * specular);
#else
    colour += shade * (v_sun_diffuse_fog.rgb * diffuse * base);
#endif
#ifdef ZORL_POINT_LIGHTS
    if (v_to_sun_lit.w > 0.5) {
        // The eye less the way to it: the position, which the vertex stage need not
        // hand on as well.
        vec3 position = u_eye_position - v_to_eye;
        int lights = min(u_draw_light_count, u_point_light_count);
        for (int i = 0; i < 8; ++i) {
            if (i >= lights)
                break;
            colour += point_light(u_point_lights[u_draw_lights[i]], position, base, normal, to_eye);
        }
    }
#endif

    // Sheen: a coloured rim towards the edges of the silhouette, and a tint.
#ifdef ZORL_SHEEN
    if (u_sheen.a > 0.0) {
        float rim = pow(1.0 - max(dot(normal, to_eye), 0.0), 2.0);
        colour = mix(colour, colour * u_sheen.rgb, clamp(u_sheen_tint, 0.0, 1.0));
        colour += u_sheen.rgb * u_sheen.a * rim;
    }
#endif

#if defined(ZORL_DISTANCE_FOG) || defined(ZORL_FOG_BANKS)
    float fog_limit = v_sun_diffuse_fog.w;
    vec3 look = -v_to_eye;
#endif
#ifdef ZORL_DISTANCE_FOG
    if (u_sky.distance_fog_enabled == 1) {
        float span = max(u_sky.distance_fog_far - u_sky.distance_fog_near, 0.0001);
        float f = clamp((length(look) - u_sky.distance_fog_near) / span, 0.0, 1.0);
        colour = mix(colour, u_sky.distance_fog_color, min(f, fog_limit));
    }
#endif
#ifdef ZORL_FOG_BANKS
    colour = through_fog_banks(colour, u_eye_position, look, u_time, fog_limit, false);
#endif

    frag_colour = vec4(colour, alpha * v_sun_ambient_opacity.a);
}
