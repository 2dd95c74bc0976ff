/*
 * Loads a plug-in's shared object, checks its file before the loader sees it, and can put its
 * global variables back to an earlier state without loading it again. Load reads the whole file,
 * has CheckPluginImage verify it, maps it and looks up the six entry points, giving up the object
 * if one is missing. KeepGlobals then records the writable ranges of the mapped object and copies
 * their bytes; ResetGlobals writes that copy back. The ranges point into the mapping, so Unload
 * drops them, and KeepGlobals has to run again after each Load.
 */
#include "ScriptPlugin.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

ScriptPlugin::~ScriptPlugin()
{
	std::string error;
	Unload(error);
}

namespace
{
// A null address counts as missing; function is written only on success.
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
	std::ifstream file(path, std::ios::binary | std::ios::ate);
	if (!file)
	{
		error = "cannot open the plug-in " + path;
		return false;
	}
	const std::streamoff size = file.tellg();
	// The file was opened at its end, so tellg gave its size. A failed tellg gives -1, which is
	// kept from becoming a huge allocation here and is reported below.
	bytes.resize(size > 0 ? size_t(size) : 0);
	file.seekg(0);
	if (size < 0 || !file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
	{
		error = "cannot read the plug-in " + path;
		return false;
	}
	return true;
}

// Subtracting instead of adding offset and bytes avoids 64-bit wraparound. With size 100, offset
// 90 and bytes 20, the test is 20 <= 10, which fails.
bool Inside(uint64_t offset, uint64_t bytes, size_t size)
{
	return offset <= size && bytes <= size - offset;
}

// The loaded object's program headers, found by its load address.
struct LoadedHeaders
{
	ElfW(Addr) base = 0;
	const ElfW(Phdr) * headers = nullptr;
	ElfW(Half) count = 0;
};

// Called by dl_iterate_phdr for one loaded object after another; returning 1 ends the walk at the
// match.
int FindHeaders(dl_phdr_info* info, size_t, void* context)
{
	LoadedHeaders& wanted = *static_cast<LoadedHeaders*>(context);
	if (info->dlpi_addr != wanted.base || info->dlpi_phnum == 0)
		return 0;
	wanted.headers = info->dlpi_phdr;
	wanted.count = info->dlpi_phnum;
	return 1;
}

// Copies bytes of globals without the address sanitizer's checks: the ranges take in its red
// zones between globals, which a checked copy would report. Volatile, so the loops do not become
// a (checked) memcpy; words where both ends allow; and, in the fuzzer's build, without coverage
// hooks, which would cost more than the copy.
#if defined(__clang__)
#define TOVARA_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define TOVARA_NO_COVERAGE
#endif
TOVARA_NO_COVERAGE __attribute__((no_sanitize_address)) void CopyUnchecked(uint8_t* to, const uint8_t* from, size_t bytes)
{
	size_t i = 0;
	// Words work only when both addresses are equally far from an 8-byte boundary. If they end in
	// hex 3 and B, five single bytes bring both to a boundary and the word loop takes over;
	// otherwise the last loop copies everything bytewise.
	if ((reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from)) % sizeof(uint64_t) == 0)
	{
		for (; i < bytes && (reinterpret_cast<uintptr_t>(to + i) % sizeof(uint64_t)) != 0; ++i)
			static_cast<volatile uint8_t*>(to)[i] = static_cast<const volatile uint8_t*>(from)[i];
		for (; bytes - i >= sizeof(uint64_t); i += sizeof(uint64_t))
			*reinterpret_cast<volatile uint64_t*>(to + i) = *reinterpret_cast<const volatile uint64_t*>(from + i);
	}
	for (; i < bytes; ++i)
		static_cast<volatile uint8_t*>(to)[i] = static_cast<const volatile uint8_t*>(from)[i];
}
}

bool CheckPluginImage(const uint8_t* data, size_t size, std::string& error)
{
	Elf64_Ehdr header;
	// The size test comes first so that the comparison never reads past a shorter file, including
	// an empty one.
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
	// The loop below steps by sizeof(Elf64_Phdr), so a different entry size is refused, and the
	// whole table is known to be inside the file before it is read.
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
		// The size in the file counts here, not the size in memory: zero-initialised data takes no
		// file bytes. Unused PT_NULL entries are skipped.
		if (segment.p_type != PT_NULL && !Inside(segment.p_offset, segment.p_filesz, size))
		{
			error = "segment " + std::to_string(i) + " ends past the end of the file (" + std::to_string(size) +
				" bytes): the file is cut short";
			return false;
		}
	}
	// Section headers usually stand at the end of a file, so this catches a cut that leaves the
	// segments whole. An object without section headers passes.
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
	// RTLD_NOW makes an unresolved function fail here rather than at its first call, and
	// RTLD_LOCAL keeps the plug-in's symbols from resolving references in objects loaded later.
	m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!m_handle)
	{
		const char* message = dlerror();
		error = message ? message : "dlopen failed";
		return false;
	}
	// Set before the lookups, because Unload needs the path to probe whether the object is still
	// mapped.
	m_path = file;
	BattleScriptInterface::ScriptEntryPoints found = {};
	if (!Find(m_handle, "Setup", found.setup, error) || !Find(m_handle, "Event", found.event, error) ||
		!Find(m_handle, "Skip", found.skip, error) || !Find(m_handle, "Abort", found.abort, error) ||
		!Find(m_handle, "Save", found.save, error) || !Find(m_handle, "Load", found.load, error))
	{
		// A separate string keeps Unload from replacing the message about the missing entry point.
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
	// From here on the handle counts as given up, even when the probe below makes the result
	// false.
	dlclose(m_handle);
	m_handle = nullptr;
	m_entryPoints = {};
	m_globalRanges.clear();
	m_keptGlobals.clear();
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

bool ScriptPlugin::KeepGlobals(std::string& error)
{
	// An earlier copy is dropped first, so after a failure ResetGlobals returns false rather than
	// restoring old bytes.
	m_globalRanges.clear();
	m_keptGlobals.clear();
	link_map* map = nullptr;
	if (!m_handle || dlinfo(m_handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
	{
		error = "no plug-in is loaded";
		return false;
	}
	LoadedHeaders found;
	// l_addr is the offset between the addresses in the ELF file and those in memory, the same
	// value dl_iterate_phdr reports as dlpi_addr.
	found.base = map->l_addr;
	dl_iterate_phdr(FindHeaders, &found);
	if (found.headers == nullptr)
	{
		error = "the plug-in's program headers were not found";
		return false;
	}
	// What the loader protects after relocating (the offset table, the constant pointers) is
	// no state of the plug-in's, and writing it would fault.
	ElfW(Addr) relroStart = 0, relroEnd = 0;
	for (ElfW(Half) i = 0; i < found.count; ++i)
		if (found.headers[i].p_type == PT_GNU_RELRO)
		{
			relroStart = found.headers[i].p_vaddr;
			relroEnd = relroStart + found.headers[i].p_memsz;
		}
	for (ElfW(Half) i = 0; i < found.count; ++i)
	{
		const ElfW(Phdr)& segment = found.headers[i];
		if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0)
			continue;
		// p_memsz takes in zero-initialised globals too. For a segment 0x3000 to 0x5000 with
		// 0x3000 to 0x4000 protected, the first part is empty and the second is 0x4000 to 0x5000.
		// With no protected range both bounds are 0, and the second part is the whole segment.
		const ElfW(Addr) start = segment.p_vaddr, end = segment.p_vaddr + segment.p_memsz;
		// The parts of the segment before and after the protected range.
		const ElfW(Addr) parts[2][2] = {{start, std::min(end, std::max(start, relroStart))},
			{std::max(start, std::min(end, relroEnd)), end}};
		for (const auto& part : parts)
			if (part[0] < part[1])
				m_globalRanges.push_back({reinterpret_cast<uint8_t*>(found.base + part[0]), size_t(part[1] - part[0]), 0});
	}
	size_t total = 0;
	for (GlobalRange& range : m_globalRanges)
	{
		// The ranges lie end to end in one buffer: sizes 0x1000 and 0x200 get offsets 0 and
		// 0x1000, 0x1200 bytes in all.
		range.kept = total;
		total += range.size;
	}
	m_keptGlobals.resize(total);
	for (const GlobalRange& range : m_globalRanges)
		CopyUnchecked(m_keptGlobals.data() + range.kept, range.start, range.size);
	return true;
}

// Only the bytes of the globals return. Heap memory they point to is neither restored nor freed,
// so kept pointers must still be valid when this runs.
bool ScriptPlugin::ResetGlobals()
{
	if (!m_handle || m_globalRanges.empty())
		return false;
	for (const GlobalRange& range : m_globalRanges)
		CopyUnchecked(range.start, m_keptGlobals.data() + range.kept, range.size);
	return true;
}
