#include "ScriptPlugin.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

ScriptPlugin::~ScriptPlugin()
{
	std::string error;
	Unload(error);
}

namespace
{
template <typename Function>
bool Find(void* handle, const char* name, Function& function, std::string& error)
{
	void* address = dlsym(handle, name);
	if (!address)
	{
		error = std::string("the plug-in has no entry point ") + name;
		return false;
	}
	function = reinterpret_cast<Function>(address);
	return true;
}

// The plug-in's bytes, read whole (plug-ins are small) so that the check sees what the loader
// will map.
bool ReadPluginFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
	std::error_code ignored;
	if (std::filesystem::is_directory(path, ignored))
	{
		error = path + " is a folder, not a plug-in";
		return false;
	}
	std::ifstream file(path, std::ios::binary);
	if (!file)
	{
		error = "cannot open the plug-in " + path;
		return false;
	}
	bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
	if (file.bad())
	{
		error = "cannot read the plug-in " + path;
		return false;
	}
	return true;
}

bool Inside(uint64_t offset, uint64_t bytes, size_t size)
{
	return offset <= size && bytes <= size - offset;
}
}

bool CheckPluginImage(const uint8_t* data, size_t size, std::string& error)
{
	Elf64_Ehdr header;
	if (size < 4 || std::memcmp(data, ELFMAG, SELFMAG) != 0)
	{
		error = "not an ELF file";
		return false;
	}
	if (size < sizeof header)
	{
		error = "the ELF header is cut short";
		return false;
	}
	std::memcpy(&header, data, sizeof header);
#if defined(__x86_64__)
	constexpr uint16_t Machine = EM_X86_64;
#elif defined(__aarch64__)
	constexpr uint16_t Machine = EM_AARCH64;
#else
#error "the plug-in check needs this machine's ELF number"
#endif
	if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_machine != Machine)
	{
		error = "not a 64-bit ELF object of this machine";
		return false;
	}
	if (header.e_type != ET_DYN)
	{
		error = "not an ELF shared object";
		return false;
	}
	if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 ||
		!Inside(header.e_phoff, uint64_t(header.e_phnum) * sizeof(Elf64_Phdr), size))
	{
		error = "the program headers lie outside the file (cut short?)";
		return false;
	}
	for (uint16_t i = 0; i < header.e_phnum; ++i)
	{
		Elf64_Phdr segment;
		std::memcpy(&segment, data + header.e_phoff + uint64_t(i) * sizeof segment, sizeof segment);
		if (segment.p_type != PT_NULL && !Inside(segment.p_offset, segment.p_filesz, size))
		{
			error = "segment " + std::to_string(i) + " ends past the end of the file (" + std::to_string(size) +
				" bytes): the file is cut short";
			return false;
		}
	}
	if (header.e_shnum != 0 &&
		(header.e_shentsize != sizeof(Elf64_Shdr) || !Inside(header.e_shoff, uint64_t(header.e_shnum) * sizeof(Elf64_Shdr), size)))
	{
		error = "the section headers lie outside the file (" + std::to_string(size) + " bytes): the file is cut short";
		return false;
	}
	return true;
}

bool ScriptPlugin::Load(const std::string& path, std::string& error)
{
	if (!Unload(error))
		return false;
	// dlopen searches the library path for a name without a slash; the user means the file.
	const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
	std::vector<uint8_t> bytes;
	if (!ReadPluginFile(file, bytes, error))
		return false;
	if (!CheckPluginImage(bytes.data(), bytes.size(), error))
	{
		error = path + ": " + error;
		return false;
	}
	m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!m_handle)
	{
		const char* message = dlerror();
		error = message ? message : "dlopen failed";
		return false;
	}
	m_path = file;
	BattleScriptInterface::ScriptEntryPoints found = {};
	if (!Find(m_handle, "Setup", found.setup, error) || !Find(m_handle, "Event", found.event, error) ||
		!Find(m_handle, "Skip", found.skip, error) || !Find(m_handle, "Abort", found.abort, error) ||
		!Find(m_handle, "Save", found.save, error) || !Find(m_handle, "Load", found.load, error))
	{
		std::string ignored;
		Unload(ignored);
		return false;
	}
	m_entryPoints = found;
	return true;
}

bool ScriptPlugin::Unload(std::string& error)
{
	if (!m_handle)
		return true;
	dlclose(m_handle);
	m_handle = nullptr;
	m_entryPoints = {};
	// RTLD_NOLOAD finds the object only if it is still mapped; a reference then has to be
	// given back again.
	if (void* still = dlopen(m_path.c_str(), RTLD_NOW | RTLD_NOLOAD))
	{
		dlclose(still);
		error = "the plug-in stayed loaded after dlclose: " + m_path;
		return false;
	}
	return true;
}

void* ScriptPlugin::Symbol(const char* name) const
{
	return m_handle ? dlsym(m_handle, name) : nullptr;
}
