// The texture painter: after a stroke has written the paint letter into some tile corners, it
// looks for letters for the neighbouring unpainted corners so that every tile it touched has a
// tile type in the current tileset, and then gives every touched tile its texture (or one of
// its variants, drawn from the document's generator).
//
// The search ranks each unavailable tile's possible corner letters (10 per changed corner, 1
// more for a letter not seen around the tile, 300 per neighbour it would break), then tries the
// ranked lists by iterative deepening over the positions in them. When no conflict-free choice
// exists the region grows by the neighbours the best choice breaks.
#pragma once

#include <cstdint>
#include <vector>

class CWedDoc;

// What a painting changed at one vertex: its old layer-0 texture and its old corner letter.
struct TextureUndoRecord
{
	uint32_t vertex = 0;
	int32_t texture = -1;
	uint8_t letter = 0;
};

// A solution may choose at most this many tile keys; more fails the painting.
constexpr uint32_t MaxChosenCandidates = 35;
// The region grows at most this many times in one painting: each growth adds the neighbours
// the last choice broke, and a set whose transitions cannot close would otherwise go on.
constexpr uint32_t MaxPaintExpansions = 64;

// seeds: tile corners (vertex indices) whose letter the stroke wrote and marked. Records are
// added to records, one per vertex at most. False when the fix-up failed (a neighbour with no
// possible key, too many choices, or a region that kept growing); the caller undoes then.
bool PaintTerrainTextures(CWedDoc& document, const std::vector<uint32_t>& seeds, std::vector<TextureUndoRecord>& records);
