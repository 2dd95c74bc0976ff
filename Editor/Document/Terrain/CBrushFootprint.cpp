/*
 * Linear search for a duplicate by vertex index alone; a count of 0 finds none.
 */
#include "CBrushFootprint.h"

bool CountVertexRecord(uint32_t count, const FootprintVertex* records, const FootprintVertex& record)
{
	for (uint32_t index = count; index-- > 0;)
		if (records[index].vertex == record.vertex)
			return true;
	return false;
}
