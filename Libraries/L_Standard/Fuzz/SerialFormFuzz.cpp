// Feeds arbitrary bytes to the string and bit-array readers, one after the other as a world
// file would: each must fail or leave a sound object, and what they accept must write back to
// a form that reads back the same.
#include "L_BitArray.h"
#include "L_File.h"
#include "L_FixedString.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void CheckString(const L_String& text)
{
	if (text.GetLength() > text.GetCapacity() || text.GetText()[text.GetLength()] != 0)
		std::abort();
	L_File out;
	out.CreateMemory();
	if (!text.Write(out) || !out.Seek(0))
		std::abort();
	L_String back;
	if (!back.Read(out) || !(back == text))
		std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::vector<uint8_t> copy(data, data + size);
	L_File file;
	if (!file.OpenMemory(copy.data(), copy.size(), false))
		return 0;

	L_String growable;
	if (growable.Read(file))
		CheckString(growable);
	L_FixedString<15> fixed;
	if (fixed.Read(file))
		CheckString(fixed);

	L_BitArray bits;
	if (bits.ReadFromFile(file))
	{
		if (bits.GetSetCount() > bits.GetBitCount())
			std::abort();
		for (uint32_t i = 0; i < bits.GetBitCount() && i < 4096; ++i)
			(void)bits.Test(i);
		L_File out;
		out.CreateMemory();
		L_BitArray back;
		if (!bits.WriteToFile(out) || !out.Seek(0) || !back.ReadFromFile(out) || back.GetBitCount() != bits.GetBitCount() ||
			(bits.GetWordCount() != 0 &&
				std::memcmp(back.GetWords(), bits.GetWords(), bits.GetWordCount() * sizeof(uint32_t)) != 0))
			std::abort();
	}
	return 0;
}
