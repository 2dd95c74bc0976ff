#include "CEditBrush.h"

#include "FalloffPower.h"
#include "PixelBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
// A blended channel, truncated. Weights outside [0, 1] (a softness above 1, a falloff of 0 or
// below) are held to the byte's range instead of wrapping into another colour.
int ChannelOf(float value)
{
	return value > 0.0f ? (value < 255.0f ? int(value) : 255) : 0;
}
} // namespace

CEditBrush::CEditBrush() : name("Size %dx%d", 1, 1)
{
}

CEditBrush::CEditBrush(const CEditBrush& other)
{
	*this = other;
}

CEditBrush& CEditBrush::operator=(const CEditBrush& other)
{
	if (this == &other)
		return *this;
	firstSetting = other.firstSetting;
	width = other.width;
	height = other.height;
	constrainProportions = other.constrainProportions;
	softness = other.softness;
	rate = other.rate;
	falloff = other.falloff;
	smoothingRate = other.smoothingRate;
	name.Copy(other.name);
	// The weights keep the size they were computed for, which need not be the size set
	// since: a copy takes them as they are.
	m_weights = other.m_weights;
	m_weightWidth = other.m_weightWidth;
	m_weightHeight = other.m_weightHeight;
	return *this;
}

void CEditBrush::ComputeWeights()
{
	m_weights.assign(size_t(width) * height, 0.0f);
	m_weightWidth = width;
	m_weightHeight = height;
	const float a = float(width) * 0.5f;
	const float b = float(height) * 0.5f;
	for (uint32_t i = 0; i < height; ++i)
	{
		for (uint32_t j = 0; j < width; ++j)
		{
			const float dx = std::fabs(float(j) - a);
			const float dy = std::fabs(float(i) - b);
			m_weights[size_t(i) * width + j] = ComputeWeight(dx, dy, a, b);
		}
	}
	// A brush one cell wide or high has no cell inside its ellipse; without this its footprint
	// would be empty and every brush tool would do nothing at the smallest size (the start).
	if (!m_weights.empty() && std::all_of(m_weights.begin(), m_weights.end(), [](float w)
								  { return !(w > 0.0f); }))
		m_weights[size_t(height / 2) * width + width / 2] = 1.0f;
}

bool CEditBrush::StepSize(bool grow)
{
	if (grow ? width >= MaxSide && height >= MaxSide : width <= 1 && height <= 1)
		return false;
	const auto step = [grow](uint32_t side)
	{ return grow ? std::min(side + 1, MaxSide) : std::max(side, 2u) - 1; };
	width = step(width);
	height = step(height);
	ComputeWeights();
	return true;
}

float CEditBrush::ComputeWeight(float dx, float dy, float a, float b) const
{
	if (dx == 0.0f && dy == 0.0f)
		return 1.0f;
	// The radius of the ellipse in the direction of (dx, dy).
	float r;
	if (dx == 0.0f)
	{
		r = b;
	}
	else if (dy == 0.0f)
	{
		r = a;
	}
	else
	{
		const float k = dy / dx;
		const float x = std::sqrt(a * a * b * b / (b * b + k * k * a * a));
		// Rounding may leave the square a hair below zero on the axis ends.
		const float y = std::sqrt(std::max(0.0f, (a * a * b * b - b * b * x * x) / (a * a)));
		r = std::sqrt(x * x + y * y);
	}
	const float d = std::sqrt(dx * dx + dy * dy);
	if (d < r)
		return 1.0f - softness * FalloffPower(falloff, d / r);
	return 0.0f;
}

float CEditBrush::GetWeight(uint32_t x, uint32_t y) const
{
	if (x >= m_weightWidth || y >= m_weightHeight)
		return 0.0f;
	return m_weights[size_t(y) * m_weightWidth + x];
}

void CEditBrush::PaintWeights(const L_ScreenRect& target, PixelBuffer& pixels, L_Color buttonFace, L_Color colour)
{
	ComputeWeights();
	const int targetWidth = target.right - target.left;
	const int targetHeight = target.bottom - target.top;
	if (!HasWeights() || targetWidth <= 0 || targetHeight <= 0)
		return;
	const float faceRed = float(buttonFace.GetRed()), faceGreen = float(buttonFace.GetGreen());
	const float faceBlue = float(buttonFace.GetBlue());
	const float red = float(colour.GetRed()), green = float(colour.GetGreen()), blue = float(colour.GetBlue());
	for (int y = 0; y < targetHeight; ++y)
	{
		const uint32_t cellY = uint32_t(uint64_t(y) * m_weightHeight / uint32_t(targetHeight));
		for (int x = 0; x < targetWidth; ++x)
		{
			const uint32_t cellX = uint32_t(uint64_t(x) * m_weightWidth / uint32_t(targetWidth));
			const float w = GetWeight(cellX, cellY);
			const L_Color blended(ChannelOf(faceRed * (1.0f - w) + red * w), ChannelOf(faceGreen * (1.0f - w) + green * w),
				ChannelOf(faceBlue * (1.0f - w) + blue * w));
			pixels.SetPixel(target.left + x, target.top + y, blended);
		}
	}
}

CBrushPreview CEditBrush::Paint(const L_ScreenRect& preview, PixelBuffer& pixels, L_Color buttonFace, L_Color colour)
{
	CBrushPreview placed;
	const int w = preview.right - preview.left;
	const int h = preview.bottom - preview.top;
	if (double(width) >= double(w) * 0.98 || double(height) >= double(h) * 0.98)
	{
		// The box sits a little above the centre to leave room for the caption below it.
		placed.box.left = preview.left + w / 2 - w / 4;
		placed.box.top = preview.top + h / 2 - (h / 2) * 3 / 4;
		placed.box.right = placed.box.left + w / 2;
		placed.box.bottom = placed.box.top + h / 2;
		placed.scaled = true;
		placed.caption.Format("%dx%d", int(width), int(height));
		placed.captionArea = preview;
	}
	else
	{
		placed.box.left = preview.left + w / 2 - int(width) / 2;
		placed.box.top = preview.top + h / 2 - int(height) / 2;
		placed.box.right = placed.box.left + int(width);
		placed.box.bottom = placed.box.top + int(height);
	}
	PaintWeights(placed.box, pixels, buttonFace, colour);
	return placed;
}
