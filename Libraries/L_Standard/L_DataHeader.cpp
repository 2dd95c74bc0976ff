/*
 * Builds, checks, reads and writes the fixed header as one raw block, so the struct's memory
 * layout is the file layout.
 */
#include "L_DataHeader.h"

#include "L_File.h"

#include <cstring>

L_DataHeader MakeDataHeader(const char* tag, float version)
{
	L_DataHeader header;
	std::memcpy(header.tag, tag, 4);
	header.version = version;
	return header;
}

bool CheckDataHeader(const L_DataHeader& header, const char* expectedTag)
{
	// A null expected tag fails the check before memcmp could read it.
	return expectedTag != nullptr && std::memcmp(header.magic, "QMRD", 4) == 0 && std::memcmp(header.tag, expectedTag, 4) == 0;
}

bool WriteDataHeader(L_File& file, const L_DataHeader& header)
{
	return file.Write(&header, sizeof(header), 1, false);
}

bool ReadDataHeader(L_File& file, L_DataHeader& header)
{
	return file.Read(&header, sizeof(header), 1);
}
