// The sound-effects archive as the sound-effect cache sees it: member names and sizes by entry
// number, member data by name through the archive's look-up (so a loose file of that name wins).
#pragma once

#include "L_Archive.h"
#include "L_SoundArchive.h"

class L_SoundEffectArchive : public L_SoundArchive
{
public:
	explicit L_SoundEffectArchive(L_Archive* archive) : m_archive(archive) {}

	bool MemberInfo(uint32_t number, L_String& name, uint32_t& size) override;
	bool ReadMember(const L_String& name, void* buffer, uint32_t size) override;

private:
	L_Archive* m_archive; // not owned
};
