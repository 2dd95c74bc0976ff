// The editor's colour chooser: the toolkit's colour dialog, fully open, over the one table of 16
// custom colours that the document keeps and saves ("BrushColors"). A colour the designer
// chose comes back; a Cancel leaves colour and custom colours as they were.
#pragma once

#include "ColourChooser.h"

#include <cstdint>

class WxColourChooser final : public ColourChooser
{
public:
	static constexpr uint32_t CustomColourCount = 16;

	explicit WxColourChooser(uint32_t* customColours) : m_customColours(customColours) {}

	bool Choose(void* owner, uint32_t& colour) override;

private:
	uint32_t* m_customColours; // 16 window-system colours (0x00BBGGRR)
};
