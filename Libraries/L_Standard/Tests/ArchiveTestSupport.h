// Shared by the archive tests: a temporary folder and the engine form of paths inside it.
#pragma once

#include "L_String.h"
#include "V3xPacker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Owns a folder that lives as long as the object: the constructor creates it and the destructor
// deletes it with its contents, so a test must finish with paths inside it before the object goes
// out of scope.
class TemporaryFolder
{
public:
	TemporaryFolder()
	{
		// mkdtemp replaces the X characters in place, so this must be a writable array, not a
		// pointer to a literal.
		char pattern[] = "/tmp/tovara-archive-XXXXXX";
		m_path = mkdtemp(pattern);
	}
	~TemporaryFolder()
	{
		// The error_code overload reports a failed removal here instead of throwing out of the
		// destructor.
		std::error_code ignored;
		std::filesystem::remove_all(m_path, ignored);
	}
	const std::string& Path() const { return m_path; }
	std::string operator/(const std::string& name) const { return m_path + "/" + name; }

	void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) const
	{
		const std::filesystem::path path = m_path + "/" + relative;
		std::filesystem::create_directories(path.parent_path());
		std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	}

private:
	std::string m_path;
};

// The engine's form of a system path: '\' separators.
inline L_String EnginePath(std::string osPath)
{
	for (char& c : osPath)
		if (c == '/')
			c = '\\';
	return L_String(osPath.c_str());
}

inline std::vector<uint8_t> Bytes(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

// The ASSERT macros require a void function and return only from it, so after a failure here the
// calling test carries on.
inline void WriteArchive(const std::string& osPath, const std::vector<V3xMember>& members, V3xLayout* layout = nullptr)
{
	std::vector<uint8_t> archive;
	std::string error;
	ASSERT_TRUE(BuildV3xArchive(members, archive, error, layout)) << error;
	ASSERT_TRUE(WriteFileReplacing(osPath, archive, error)) << error;
}
