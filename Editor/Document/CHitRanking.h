// Which of the items under the cursor a click takes: the one rule of every list and of the
// catalogue across its lists. A handle (the sphere drawn round an effect, a light, a marker or a
// sound node) ranks before a box (a model's or a decal's) unless the ray meets the handle only
// after it has left the nearest box: a handle in front of a model, or standing within its box,
// is picked over it, however far into the box it stands; a handle wholly behind a box is not.
// Handles among themselves, and boxes among themselves, rank by where the ray enters them, so a
// stone standing on a decal is picked over the decal; of equal entries the one offered first
// stays (the lower id of a list, the earlier kind of the catalogue).
#pragma once

#include "CWorldItem.h"

class CHitRanking
{
public:
	// An item the ray hits, with what the ray meets of it (CWorldItem::GetHit).
	void Offer(CWorldItem* item, const CItemHit& hit);
	CWorldItem* GetWinner() const; // null when nothing was offered

private:
	CWorldItem* m_handle = nullptr; // the nearest handle
	CItemHit m_handleHit;
	CWorldItem* m_box = nullptr; // the box entered first
	CItemHit m_boxHit;
};
