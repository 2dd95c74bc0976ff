/*
 * Sets the do-nothing entry's name and a category without an image.
 */
#include "CStartHistoryEntry.h"

CStartHistoryEntry::CStartHistoryEntry()
{
	SetName("Start History");
	SetCategory(-1);
}
