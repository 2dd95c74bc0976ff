// Effect descriptions for the definition tests: one with every record kind and every version
// branch of the effect file, and small ones whose byte offsets the tests patch.
#pragma once

// Sprites of head versions 1.0, 1.5 and 2.01; motion keys 1.0, 1.01 and 1.02 (no body);
// projectile heads 0.02, 0.03 and 1.0; UV animations 1.0, 2.0, 3.0 and 4.0 (no body); a mesh
// key; a key of an unknown draw mode; an emitter with a path and a sub-emitter.
inline const char* const EveryBranchEffect = R"({
  "format": "EFTD", "version": 1.25, "duration": 1500, "durationRange": 250, "looping": 1,
  "sprites": [
    { "version": 1.0, "name": "Old", "life": 700, "lifeRange": 30,
      "motion": { "version": 1.0, "attachMode": 1, "maximumBounces": 3,
                  "keys": [ { "version": 1.0, "time": 0.0, "gravityFactor": 2.0, "thrust": [1, 2, 3],
                              "facingMode": 6, "attractionPath": 1, "waveRoll": 0.5 } ] },
      "keys": [ { "drawMode": 1, "modelIndex": 12, "time": 0.0, "size": [1, 2, 3], "color": 4278255360 } ] },
    { "version": 1.5, "loop": 1, "name": "Mid", "reactionAction": 4, "resetVelocity": 1,
      "reactionTargets": [ 2, -1, 0 ],
      "motion": { "version": 1.5, "keys": [ { "version": 1.02 },
                                            { "version": 1.01, "time": 0.5, "wanderRadius": 3.0, "wanderInterval": 40 } ] },
      "keys": [ { "drawMode": 0, "time": 0.0, "uv": { "version": 1.0, "texture": 3, "frameCount": 4, "columns": 2 } },
                { "version": 1.25, "drawMode": 2, "time": 0.5, "keyByte": 0, "blendMode": 1 } ] },
    { "version": 2.01, "loop": 1, "perKeyRandom": 1, "square": 1, "name": "Nouveau sprite",
      "keys": [ { "drawMode": 0, "time": 0.25, "sizeRange": [0.5, 0.25, 0.125],
                  "uv": { "version": 3.0, "texture": 5, "gutter": 1, "option": 0, "playMode": 5, "scrollU": 0.5 } },
                { "drawMode": 0, "time": 0.25, "uv": { "version": 4.0 } } ] }
  ],
  "trails": [
    { "version": 7.5, "name": "Tail", "motion": { "inheritVelocity": 1 },
      "keys": [ { "version": 0.5, "time": 0.0, "width": 0.75, "color": 4278190335, "useInstanceColor": 1 },
                { "time": 1.2, "blendMode": 2 }, { "time": 1.5 } ] }
  ],
  "projectiles": [
    { "version": 0.02, "ownRotation": 1, "flightMode": 2, "ribbonSides": 65540,
      "keys": [ { "version": 0.1, "time": 0.0, "trails": [ 0 ], "trailSpeed": 12.5, "uv": { "version": 2.0, "option": 3 } } ] },
    { "version": 0.03, "ownRotation": 1, "tailBlend": 0, "trailMode": 3, "keepEmitting": 1, "textureAlongAge": 1,
      "keys": [ { "time": 0.0, "trails": [ 0, 0, 0, 0, 0, 0, 0, 0 ], "uv": { "version": 1.0 } } ] },
    { "version": 1.0, "keys": [ { "time": 0.0, "randomTrail": 0, "uv": { "version": 3.0, "texture": 1 } } ] }
  ],
  "lights": [
    { "lightType": 3, "loop": 0, "name": "Glow",
      "keys": [ { "time": 0.0, "intensity": 2.5, "color2": [0.5, 0.25, 0.125], "spotFalloff": 2.0 },
                { "time": 1.0, "on": 0 } ] }
  ],
  "emitters": [
    { "spinDirection": 2, "name": "Burst", "childKind": 2, "emissionMode": 3, "maximumChildren": 40,
      "keys": [ { "time": 0.0, "children": [ 0, 1, 2 ], "box": [1, 2, 3], "spinAxis": [0, 1, 0], "pathIndex": 0 },
                { "time": 0.5, "emits": 0 } ],
      "pathVersion": 1.5,
      "path": [ { "time": 0.0, "position": [1, 2, 3] }, { "time": 0.5, "rotation": [0, 0, 0, 1] } ] }
  ],
  "subEmitters": [
    { "childKind": 5, "name": "Sparks", "spinComposition": 1, "keys": [ { "children": [ 0 ] } ],
      "motion": { "groundMode": 3, "keys": [ { "time": 0.0 } ] } }
  ]
})";

// One emitter with one emission key (its child count at byte 260 of the file).
inline const char* const OneEmitterEffect = R"({
  "format": "EFTD", "emitters": [ { "keys": [ { "children": [ 1 ] } ] } ] })";

// One projectile of head version 1.0 with one key (its trail count at byte 312).
inline const char* const OneProjectileEffect = R"({
  "format": "EFTD", "projectiles": [ { "version": 1.0, "keys": [ { "trails": [ 0 ] } ] } ] })";

// One sprite of head version 2.01 (its name at byte 67, the particle block at 63, the motion
// block at 211) with one motion key.
inline const char* const OneSpriteEffect = R"({
  "format": "EFTD", "sprites": [ { "name": "S", "motion": { "keys": [ { "time": 0 } ] } } ] })";
