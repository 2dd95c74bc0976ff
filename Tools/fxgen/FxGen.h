// Compiles readable descriptions of effects into the engine's effect files: "EFTD" effect
// definitions, "UVAD" UV animations and "TANM" texture animations. Tests, benchmarks and the
// sample content build their effect files with it.
//
// A description is one JSON object whose "format" is "EFTD", "UVAD" or "TANM"; every other
// member is a field of the file under the engine's field name, and a field left out keeps the
// engine's default. Every block carries its own "version" (records also "particleVersion",
// "emitterVersion", "pathVersion"), so each layout a version selects can be written; fields a
// version does not store are not written. Lists give the counts.
//
//   { "format": "TANM", "version": 1.0, "frameTime": 20, "playMode": 1, "frames": [3, 4, 5] }
//   { "format": "UVAD", "version": 3.0, "texture": 2, "frameCount": 4, "columns": 2, ... }
//   { "format": "EFTD", "version": 1.0, "duration": 1500, "looping": 1,
//     "sprites": [ { "version": 2.01, "name": "Spark", "life": 800, "loop": 1,
//                    "motion": { "version": 1.0, "groundMode": 2, "keys": [ { "version": 1.01, "time": 0 } ] },
//                    "keys": [ { "time": 0, "drawMode": 0, "uv": { "version": 3.0, "texture": 2 } } ] } ],
//     "trails": [...], "projectiles": [...], "lights": [...],
//     "emitters": [ { "name": "Burst", "childKind": 2, "keys": [ { "children": [0] } ],
//                     "path": [ { "time": 0, "position": [0, 0, 1], "rotation": [1, 0, 0, 0] } ] } ],
//     "subEmitters": [ { "childKind": 2, "keys": [...], "motion": {...} } ] }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class L_EffectDefinition;
class L_TextureAnimation;
class L_UVAnimation;

namespace fxgen
{
// The file bytes of a description; false with the error's place and reason.
bool CompileJson(const std::string& text, std::vector<uint8_t>& bytes, std::string& error);

// A description into the engine's objects (textures are named, not bound).
bool ParseEffectDefinition(const std::string& text, L_EffectDefinition& definition, std::string& error);
bool ParseUVAnimation(const std::string& text, L_UVAnimation& animation, std::string& error);
bool ParseTextureAnimation(const std::string& text, L_TextureAnimation& animation, std::string& error);

// The engine's objects into file bytes, as the engine's reader reads them.
std::vector<uint8_t> WriteEffectDefinition(L_EffectDefinition& definition);
std::vector<uint8_t> WriteUVAnimation(L_UVAnimation& animation);
std::vector<uint8_t> WriteTextureAnimation(L_TextureAnimation& animation);
}
