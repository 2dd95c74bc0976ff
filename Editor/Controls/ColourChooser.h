// The colour chooser that every colour control opens: one for the whole program, over one table
// of 16 custom colours. The editor installs the toolkit's dialog over the document's saved
// table, tests a scripted chooser; with none installed a click chooses nothing, as a Cancel.
#pragma once

#include <cstdint>

class ColourChooser
{
public:
	virtual ~ColourChooser() = default;

	// Opens the chooser, fully open, on colour (0x00BBGGRR) for the window owner: true with
	// the chosen colour in colour, false when the designer cancelled (colour untouched).
	virtual bool Choose(void* owner, uint32_t& colour) = 0;
};

// Returns the chooser installed until now; null uninstalls.
ColourChooser* SetColourChooser(ColourChooser* chooser);
ColourChooser* GetColourChooser();
