#include "CloudLayer.h"

#include "L_TextureManager.h"

#include <algorithm>

namespace
{
uint8_t DensityByte(float density)
{
	return uint8_t(std::clamp(density, 0.0f, 1.0f) * 255.0f);
}
}

CloudLayer::~CloudLayer()
{
	Kill();
}

void CloudLayer::Kill()
{
	m_falloffTable.reset();
	m_coverage = 0.0f;
	m_minDensity = DefaultMinDensity;
	m_maxDensity = DefaultMaxDensity;
	if (m_shadowMap != nullptr)
		L_TextureManager::ReleaseTexture(m_shadowMap);
	if (m_source != nullptr)
		L_TextureManager::ReleaseTexture(m_source);
	m_shadowMap = m_source = nullptr;
	m_mode = 0;
}

bool CloudLayer::Create(float falloff)
{
	Kill();
	m_mode = 0;
	m_countdown = 0;
	m_falloff = std::clamp(falloff, 0.0f, 1.0f);
	m_minDensity = DefaultMinDensity;
	m_maxDensity = DefaultMaxDensity;
	m_source = L_TextureManager::GetTexture(SourceTextureIndex);
	// The map is read texel by texel as four bytes with red third: any other layout would be
	// read past its rows or as the wrong channel.
	const L_Texture* source = L_TextureManager::GetObject(m_source);
	if (source == nullptr || source->kind != L_Texture::KindTexture || (source->format != D3DFMT_A8R8G8B8 && source->format != D3DFMT_X8R8G8B8))
	{
		Kill();
		return false;
	}
	m_shadowMap = L_TextureManager::CreateDynamicTexture(source->width, source->height, D3DFMT_A8R8G8B8);
	if (m_shadowMap == nullptr)
	{
		Kill();
		return false;
	}
	m_falloffTable.reset(new float[FalloffEntries]);
	float power = 1.0f;
	for (uint32_t n = 0; n < FalloffEntries; ++n, power *= m_falloff)
		m_falloffTable[n] = power;
	m_mode = -1;
	return true;
}

void CloudLayer::SetMinDensity(float density)
{
	m_minDensity = DensityByte(density);
	if (m_minDensity > m_maxDensity)
		m_maxDensity = m_minDensity;
}

void CloudLayer::SetMaxDensity(float density)
{
	m_maxDensity = DensityByte(density);
	if (m_maxDensity < m_minDensity)
		m_minDensity = m_maxDensity;
}

bool CloudLayer::SetVisible(bool visible)
{
	const bool previous = m_visible;
	if (!IsActive())
		return previous;
	m_visible = visible;
	// Hidden clouds leave the map white at once, not at the next rewrite: whatever is drawn
	// before then (a picture between two frames) would still show their shadows.
	if (visible || previous)
		WriteShadowTexture();
	return previous;
}

void CloudLayer::Update(uint32_t time, float coverage, bool force)
{
	if (!IsActive())
		return;
	m_lastTime = time;
	m_coverage = coverage;
	if (m_countdown == 0 || force)
	{
		WriteShadowTexture();
		m_countdown = UpdatesPerRewrite - 1;
	}
	else
		--m_countdown;
}

void CloudLayer::WriteShadowTexture()
{
	L_Texture* source = L_TextureManager::GetObject(m_source);
	L_Texture* shadow = L_TextureManager::GetObject(m_shadowMap);
	if (!IsActive() || source == nullptr || shadow == nullptr)
		return;
	D3DLOCKED_RECT from{}, to{};
	if (!source->Lock(from, true))
		return;
	if (!shadow->Lock(to, false))
	{
		source->Unlock();
		return;
	}
	const uint32_t width = std::min(source->width, shadow->width), height = std::min(source->height, shadow->height);
	// The shade depends on the red byte alone: work out the 256 texels once per rewrite.
	uint32_t shades[256];
	const float low = float(m_minDensity), range = float(m_maxDensity) - float(m_minDensity);
	const float cut = m_coverage * 255.0f;
	for (uint32_t red = 0; red < 256; ++red)
	{
		// More coverage pulls more of the bright source towards the minimum density.
		const float above = float(red) - cut;
		const uint32_t level = above > 0.0f ? (above < 255.0f ? uint32_t(above) : 255u) : 0u; // NaN too: 0
		const uint32_t grey = uint32_t(low + (1.0f - m_falloffTable[level]) * range);
		shades[red] = m_visible ? 0xFF000000u + grey * 0x010101u : 0xFFFFFFFFu;
	}
	for (uint32_t y = 0; y < height; ++y)
	{
		const uint8_t* in = static_cast<const uint8_t*>(from.pBits) + size_t(y) * uint32_t(from.Pitch);
		uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to.pBits) + size_t(y) * uint32_t(to.Pitch));
		for (uint32_t x = 0; x < width; ++x)
			out[x] = shades[in[4 * x + 2]];
	}
	shadow->Unlock();
	source->Unlock();
	shadow->UpdateDynamic();
}
