// Reads arbitrary bytes as a TGA or a DDS file into a texture of a headless rasterizer; the
// first byte chooses the reader, a dynamic texture and whether the adapter has DXT formats: nothing may read or write outside its
// buffers, and a damaged file only fails.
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

bool g_withoutDxt = false;

// With or without the compressed formats, so that both DDS paths run.
RenderSystem* MakeSystem(void*)
{
	RecordingSystem* system = new RecordingSystem;
	system->Log().SetRecording(false);
	for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5})
		system->SetFormatSupported(0, D3DRTYPE_TEXTURE, format, !g_withoutDxt);
	return system;
}

bool Started(bool withoutDxt)
{
	static bool started = false;
	if (started && withoutDxt == g_withoutDxt)
		return true;
	L_Rasterizer::Kill();
	g_withoutDxt = withoutDxt;
	SetMessagePresenter(Quiet);
	SetRenderSystemFactory(MakeSystem, nullptr);
	L_DisplaySettings settings;
	settings.displayMode = 1;
	started = L_Rasterizer::Init(settings, &g_window);
	return started;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1 || !Started((data[0] & 4) != 0))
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
