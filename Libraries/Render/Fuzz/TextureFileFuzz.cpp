// Reads arbitrary bytes as a TGA or a DDS file into a texture of a headless rasterizer; the
// first byte chooses the reader, a dynamic texture and whether the adapter has DXT formats:
// nothing may read or write outside its buffers, and a damaged file only fails.
#include "L_File.h"
#include "L_Rasterizer.h"
#include "L_String.h"
#include "L_Texture.h"
#include "MessagePresenter.h"
#include "RecordingDevice.h"

namespace
{
int g_window = 0;

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

RecordingSystem* g_system = nullptr; // the rasterizer's, owned by it
bool g_withDxt = true;

RenderSystem* MakeSystem(void*)
{
	g_system = new RecordingSystem;
	g_system->Log().SetRecording(false);
	return g_system;
}

// One rasterizer for the whole run; the adapter's DXT formats (so that both DDS paths run) are
// switched on the recording system, and the rasterizer reads its format tables again only when
// the setting changes, instead of starting anew.
bool Started(bool withDxt)
{
	static bool started = false;
	if (!started)
	{
		SetMessagePresenter(Quiet);
		SetRenderSystemFactory(MakeSystem, nullptr);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		started = L_Rasterizer::Init(settings, &g_window);
	}
	if (started && withDxt != g_withDxt)
	{
		g_withDxt = withDxt;
		for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5})
			g_system->SetFormatSupported(0, D3DRTYPE_TEXTURE, format, withDxt);
		L_Rasterizer::InitFormatTables();
	}
	return started;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1 || !Started((data[0] & 4) == 0))
		return 0;
	L_File file;
	if (!file.OpenMemory(data + 1, size - 1, false))
		return 0;
	L_Texture texture;
	if ((data[0] & 1) == 0)
		texture.ReadTgaFile(file, (data[0] & 2) != 0);
	else
		texture.LoadFromFileData(file, L_String("fuzz.dds"), (data[0] & 2) != 0);
	texture.Kill();
	return 0;
}
