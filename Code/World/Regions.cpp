#include "Regions.h"

void Regions::Free()
{
	delete[] m_regions;
	m_regions = nullptr;
	m_regionCount = 0;
}

bool Regions::Save(L_File&) const
{
	return false;
}

bool Regions::Load(L_File&)
{
	Free();
	return false;
}
