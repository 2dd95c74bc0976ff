// The toolkit takes window and menu ids below 0x7FFF; the editor's commands run to 57665. The
// commands from 0x8000 up lose that bit (32773 becomes 5, 57600 becomes 24832), which no
// command below 0x8000 uses.
#pragma once

#include <cstdint>

inline int WxIdOfCommand(int32_t command)
{
	return command >= 0x8000 ? int(command - 0x8000) : int(command);
}

inline int32_t CommandOfWxId(int id)
{
	return (id >= 5 && id <= 132) || (id >= 24832 && id <= 24897) ? int32_t(id) + 0x8000 : int32_t(id);
}
