// The 12 bytes every engine data file starts with: the magic "QMRD", a four-character type tag
// and a version. Each loader checks the version against the ones it knows; the header itself has
// no rule about it.
#pragma once

#include <cstdint>

class L_File;

struct L_DataHeader
{
	char magic[4] = {'Q', 'M', 'R', 'D'};
	char tag[4] = {}; // in file order: "MATL" is the bytes M, A, T, L
	float version = 0.0f;
};
static_assert(sizeof(L_DataHeader) == 12);

// A header with the magic, the tag (four characters, no terminator needed) and the version.
L_DataHeader MakeDataHeader(const char* tag, float version);

// True when the magic is "QMRD" and the tag is the expected one.
bool CheckDataHeader(const L_DataHeader& header, const char* expectedTag);

// Writes the 12 bytes, without a flush.
bool WriteDataHeader(L_File& file, const L_DataHeader& header);
// Reads the 12 bytes; false on a short read. The caller checks them.
bool ReadDataHeader(L_File& file, L_DataHeader& header);
