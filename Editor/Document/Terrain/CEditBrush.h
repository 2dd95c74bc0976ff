// The editor's brush: a rectangle of cells whose weights fall from 1 at the centre towards
// the ellipse inscribed in the rectangle, and are 0 outside it. The terrain, colour,
// passability and lake tools scale their effect per vertex by the weight; the brush dialogs
// edit the settings and show the weights as a preview. The document holds the current
// brush, and the dialogs and panels keep copies that they assign to each other.
#pragma once

#include "L_Color.h"
#include "L_Frustum.h"
#include "L_String.h"

#include <cstdint>
#include <vector>

class PixelBuffer;

// Where Paint put the brush in the preview, and the caption the shell writes when the brush
// was too large to show one pixel per cell.
struct CBrushPreview
{
	L_ScreenRect box; // the pixels the weights were drawn into
	bool scaled = false; // true: drawn at half the preview, with the caption
	L_String caption; // "%dx%d" of width and height; empty when not scaled
	L_ScreenRect captionArea; // the caption is centred across it, its text box ending at the bottom
};

class CEditBrush
{
public:
	// The caption's font: black on a transparent background.
	static constexpr const char* CaptionFontName = "Small Fonts";
	static constexpr int CaptionPointSize = 7;

	// Life cycle: a 1 x 1 brush named "Size 1x1", without weights. Copies take every
	// setting, the name and the weights, or no weights when the source has none.
	CEditBrush();
	CEditBrush(const CEditBrush& other);
	CEditBrush& operator=(const CEditBrush& other);

	// Weights.
	void ComputeWeights(); // for the current size and curve; kept until the next call
	// The weight at the distance (dx, dy) from the centre of a brush with half-axes a, b.
	float ComputeWeight(float dx, float dy, float a, float b) const;
	bool HasWeights() const { return !m_weights.empty(); }
	// The weights as last computed, row-major, and the size they were computed for.
	const float* GetWeightData() const { return m_weights.data(); }
	uint32_t GetWeightWidth() const { return m_weightWidth; }
	uint32_t GetWeightHeight() const { return m_weightHeight; }
	// The weight of cell (x, y) as last computed; 0 outside the weights or without them.
	float GetWeight(uint32_t x, uint32_t y) const;

	// The brush one cell larger (up to MaxSide) or smaller (down to 1) each way, its weights
	// computed for the new size; false when it was at the limit already.
	static constexpr uint32_t MaxSide = 30; // the brush dialogs' largest brush
	bool StepSize(bool grow);

	// Previews. The colour of a pixel is the button face blended towards colour by its
	// cell's weight.
	void PaintWeights(const L_ScreenRect& target, PixelBuffer& pixels, L_Color buttonFace, L_Color colour);
	// Centres the brush in the preview at one pixel per cell; a brush of 98% of the preview
	// or more is drawn into half the preview instead, with its size as a caption.
	CBrushPreview Paint(const L_ScreenRect& preview, PixelBuffer& pixels, L_Color buttonFace, L_Color colour);

	// Settings, edited by the brush dialogs.
	int32_t firstSetting = 0; // the id of the stock brush it was copied from (0: none); the brush never reads it
	uint32_t width = 1; // cells across
	uint32_t height = 1; // cells down
	int32_t constrainProportions = 1; // width and height change together
	float softness = 1.0f; // 0: weight 1 everywhere inside the ellipse
	float rate = 1.0f; // the tools' strength per step
	float falloff = 0.5f; // the curve's value at half the radius (FalloffPower)
	int32_t smoothingRate = 100;
	L_String name;

private:
	std::vector<float> m_weights; // row-major, m_weightWidth x m_weightHeight
	uint32_t m_weightWidth = 0;
	uint32_t m_weightHeight = 0;
};
