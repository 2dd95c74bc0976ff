/*
 * Runs the sound effect cache against real archives written to the build directory, to show that a
 * member found by number is then loaded by name with the right size and bytes. Each test builds an
 * image, opens it, wraps it for the library and compares the acquired data with the source. The
 * library is static, so each test clears it before use and again before the archive is closed.
 */
#include "L_Archive.h"
#include "L_SoundEffectArchive.h"
#include "L_SoundEffectLibrary.h"
#include "L_Startup.h"
#include "SoundFixtures.h"
#include "V3xPacker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// The cache over a real .V3X archive: members registered by number, read by name, packed or raw.
TEST(SoundEffectArchive, RegistersByNumberAndLoadsByName)
{
	EngineStartup();
	const SoundBytes wave = WriteWavePcm(MakeTestSignal(3000, 1, 44100), 1, 44100, 16);
	const SoundBytes ogg = WriteOggVorbis(MakeTestSignal(3000, 1, 44100), 1, 44100);
	std::vector<V3xMember> members = {{"Ambient\\wind.wav", wave, true}, {"Ambient\\bird.ogg", ogg, false}};
	std::vector<uint8_t> image;
	std::string error;
	ASSERT_TRUE(BuildV3xArchive(members, image, error)) << error;
	const std::string path = std::string(TOVARA_BINARY_DIR) + "/SoundEffectArchiveTest.V3X";
	ASSERT_TRUE(WriteFile(path, image));

	L_Archive archive;
	ASSERT_TRUE(archive.Open(L_String(path.c_str()), true));
	L_SoundEffectArchive sounds(&archive);
	L_SoundEffectLibrary::Clear();
	// Large enough for the 6000 bytes of samples in the wave, with room to spare.
	ASSERT_TRUE(L_SoundEffectLibrary::Init(64 * 1024));

	for (uint32_t number = 0; number < archive.GetEntryCount(); ++number)
	{
		HLSOUNDEFFECT handle = L_SoundEffectLibrary::Register(&sounds, number);
		ASSERT_NE(handle, nullptr);
		const L_String& name = L_SoundEffectLibrary::GetEntry(handle)->name;
		// The expected bytes are picked by the registered name, so the test does not depend on the
		// order in which the archive numbers its members.
		const SoundBytes& expected = name == L_String("Ambient\\wind.wav") ? wave : ogg;
		const uint8_t* data = nullptr;
		uint32_t size = 0;
		ASSERT_TRUE(L_SoundEffectLibrary::Acquire(handle, data, size)) << name.GetNarrow();
		EXPECT_EQ(SoundBytes(data, data + size), expected) << name.GetNarrow();
		EXPECT_TRUE(L_SoundEffectLibrary::Release(handle));
	}
	// Two members have the numbers 0 and 1, so 2 is the first one out of range.
	EXPECT_EQ(L_SoundEffectLibrary::Register(&sounds, 2), nullptr);
	// Checked before Close, so that it shows the loads themselves left no stream open.
	EXPECT_EQ(archive.GetOpenStreamCount(), 0u);
	L_SoundEffectLibrary::Clear();
	archive.Close();
	std::remove(path.c_str());
}

// A loose file of the member's file name outside the member's folder overrides it by number but
// not by name; the cache sizes and reads it the same way, so the member still loads.
TEST(SoundEffectArchive, ALooseFileOutsideTheMembersFolderDoesNotBreakItsLoad)
{
	EngineStartup();
	const SoundBytes wave = WriteWavePcm(MakeTestSignal(3000, 1, 44100), 1, 44100, 16);
	std::vector<uint8_t> image;
	std::string error;
	ASSERT_TRUE(BuildV3xArchive({{"Ambient\\wind.wav", wave, false}}, image, error)) << error;
	const std::string root = std::string(TOVARA_BINARY_DIR) + "/SoundEffectArchiveLoose";
	// Clears what an interrupted earlier run may have left behind.
	std::filesystem::remove_all(root);
	std::filesystem::create_directories(root + "/Loose");
	ASSERT_TRUE(WriteFile(root + "/Sounds.V3X", image));
	// Both size and content differ from the member's, so taking the size from one file and the
	// bytes from the other would show up below.
	ASSERT_TRUE(WriteFile(root + "/Loose/wind.wav", SoundBytes(100, 1)));

	L_Archive archive;
	ASSERT_TRUE(archive.Open(L_String((root + "/Sounds.V3X").c_str()), true));
	ASSERT_TRUE(archive.SetLooseFolder(L_String((root + "/Loose").c_str())));
	L_SoundEffectArchive sounds(&archive);
	L_SoundEffectLibrary::Clear();
	ASSERT_TRUE(L_SoundEffectLibrary::Init(64 * 1024));
	HLSOUNDEFFECT handle = L_SoundEffectLibrary::Register(&sounds, 0);
	ASSERT_NE(handle, nullptr);
	const uint8_t* data = nullptr;
	uint32_t size = 0;
	ASSERT_TRUE(L_SoundEffectLibrary::Acquire(handle, data, size));
	EXPECT_EQ(SoundBytes(data, data + size), wave);
	EXPECT_TRUE(L_SoundEffectLibrary::Release(handle));
	L_SoundEffectLibrary::Clear();
	archive.Close();
	std::filesystem::remove_all(root);
}
