#include "CHitRanking.h"

void CHitRanking::Offer(CWorldItem* item, const CItemHit& hit)
{
	const bool box = hit.volume == CItemHit::Volume::Box;
	CWorldItem*& best = box ? m_box : m_handle;
	CItemHit& bestHit = box ? m_boxHit : m_handleHit;
	// Strictly nearer only: of equal entries the one offered first stays.
	if (best == nullptr || hit.entry < bestHit.entry)
	{
		best = item;
		bestHit = hit;
	}
}

CWorldItem* CHitRanking::GetWinner() const
{
	if (m_handle != nullptr && (m_box == nullptr || m_handleHit.entry <= m_boxHit.exit))
		return m_handle;
	return m_box;
}
