/*
 * Holds the installed chooser as a plain pointer, which it never deletes.
 */
#include "ColourChooser.h"

namespace
{
ColourChooser* g_chooser = nullptr;
}

ColourChooser* SetColourChooser(ColourChooser* chooser)
{
	ColourChooser* previous = g_chooser;
	g_chooser = chooser;
	return previous;
}

ColourChooser* GetColourChooser()
{
	return g_chooser;
}
