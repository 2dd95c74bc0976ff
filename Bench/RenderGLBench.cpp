// Draws of a 64 x 64-tile grid (65 x 65 vertices, 8192 triangles, lit and textured) through
// the OpenGL device, against the same buffers drawn by plain GL with a minimal program (the
// floor any backend pays on this rasterizer); and the fixed-function program look-up: a key
// built from the device state, found again (the last-key path) or found by hash.
#include "DeviceDefaultState.h"
#include "EglSurfacelessContext.h"
#include "GlDevice.h"
#include "GlRenderSystem.h"
#include "GlShaderCache.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr uint32_t Tiles = 64;
constexpr uint32_t Side = Tiles + 1;
constexpr uint32_t FrameSize = 256;

struct GridVertex
{
	float x, y, z;
	float nx, ny, nz;
	float u, v;
};

std::vector<GridVertex> GridVertices()
{
	std::vector<GridVertex> vertices;
	for (uint32_t row = 0; row < Side; ++row)
		for (uint32_t column = 0; column < Side; ++column)
		{
			const float x = float(column) / Tiles * 2.0f - 1.0f;
			const float y = 1.0f - float(row) / Tiles * 2.0f;
			vertices.push_back({x, y, 0.5f, 0.0f, 0.0f, -1.0f, float(column) / 8.0f, float(row) / 8.0f});
		}
	return vertices;
}

std::vector<uint16_t> GridIndices()
{
	std::vector<uint16_t> indices;
	for (uint32_t row = 0; row < Tiles; ++row)
		for (uint32_t column = 0; column < Tiles; ++column)
		{
			const uint16_t a = uint16_t(row * Side + column);
			const uint16_t b = uint16_t(a + 1);
			const uint16_t c = uint16_t(a + Side);
			const uint16_t d = uint16_t(c + 1);
			indices.insert(indices.end(), {a, b, c, b, d, c});
		}
	return indices;
}

// A 256 x 256 device on the surfaceless context, with the grid in managed buffers, one
// directional light and a checker texture.
struct Scene
{
	EglSurfacelessContext context;
	GlRenderSystem* system = nullptr;
	GlDevice* device = nullptr;
	RenderVertexBuffer* vertices = nullptr;
	RenderIndexBuffer* indices = nullptr;
	RenderTexture* texture = nullptr;

	bool Start()
	{
		if (!context.Create())
			return false;
		system = new GlRenderSystem(context);
		D3DPRESENT_PARAMETERS parameters{};
		parameters.BackBufferWidth = parameters.BackBufferHeight = FrameSize;
		parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
		parameters.Windowed = true;
		parameters.EnableAutoDepthStencil = true;
		parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
		RenderDevice* created = nullptr;
		if (system->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &created) != D3D_OK)
			return false;
		device = static_cast<GlDevice*>(created);

		const std::vector<GridVertex> grid = GridVertices();
		const std::vector<uint16_t> list = GridIndices();
		void* data = nullptr;
		device->CreateVertexBuffer(uint32_t(grid.size() * sizeof(GridVertex)), 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, D3DPOOL_MANAGED, &vertices);
		vertices->Lock(0, 0, &data, 0);
		std::memcpy(data, grid.data(), grid.size() * sizeof(GridVertex));
		vertices->Unlock();
		device->CreateIndexBuffer(uint32_t(list.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices);
		indices->Lock(0, 0, &data, 0);
		std::memcpy(data, list.data(), list.size() * 2);
		indices->Unlock();
		device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
		D3DLOCKED_RECT locked;
		texture->LockRect(0, &locked, nullptr, 0);
		for (uint32_t y = 0; y < 64; ++y)
			for (uint32_t x = 0; x < 64; ++x)
				reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * uint32_t(locked.Pitch))[x] = ((x ^ y) & 8) ? 0xFFC0C0C0 : 0xFF404040;
		texture->UnlockRect(0);

		device->SetStreamSource(0, vertices, 0, sizeof(GridVertex));
		device->SetIndices(indices);
		device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
		device->SetTexture(0, texture);
		device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
		D3DMATERIAL9 material{};
		material.Diffuse = {1, 1, 1, 1};
		device->SetMaterial(&material);
		D3DLIGHT9 light{};
		light.Type = D3DLIGHT_DIRECTIONAL;
		light.Diffuse = {1, 1, 1, 1};
		light.Direction = {0.3f, -0.3f, 0.9f};
		device->SetLight(0, &light);
		device->LightEnable(0, true);
		return true;
	}

	~Scene()
	{
		if (device != nullptr)
		{
			device->SetTexture(0, nullptr);
			device->SetStreamSource(0, nullptr, 0, 0);
			device->SetIndices(nullptr);
		}
		for (RenderObject* object : {static_cast<RenderObject*>(texture), static_cast<RenderObject*>(indices), static_cast<RenderObject*>(vertices),
				 static_cast<RenderObject*>(device), static_cast<RenderObject*>(system)})
			if (object != nullptr)
				object->Release();
	}
};

void GridDrawThroughDevice(benchmark::State& state)
{
	Scene scene;
	if (!scene.Start())
	{
		state.SkipWithError(scene.context.Error());
		return;
	}
	const uint32_t triangles = Tiles * Tiles * 2;
	for (auto _ : state)
	{
		scene.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
		scene.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, Side * Side, 0, triangles);
		glFinish();
	}
	state.counters["draws/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
	state.counters["programs"] = double(scene.device->ShaderCache().ProgramCount());
}
BENCHMARK(GridDrawThroughDevice)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: the same vertex and index buffers, one plain program that transforms and samples.
void GridDrawPlainGl(benchmark::State& state)
{
	Scene scene;
	if (!scene.Start())
	{
		state.SkipWithError(scene.context.Error());
		return;
	}
	const char* vertexSource = "#version 450 core\nlayout(location = 0) in vec3 p;\nlayout(location = 4) in vec2 t;\nout vec2 uv;\n"
							   "void main() { uv = t; gl_Position = vec4(p, 1.0); }\n";
	const char* fragmentSource = "#version 450 core\nin vec2 uv;\nlayout(binding = 0) uniform sampler2D s;\nout vec4 c;\n"
								 "void main() { c = texture(s, uv); }\n";
	std::string error;
	const uint32_t program = BuildGlProgram(vertexSource, fragmentSource, error);
	// Bind through the device once, then take over the pipeline.
	scene.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
	scene.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, Side * Side, 0, 1);
	glUseProgram(program);
	const float black[4] = {0, 0, 0, 1};
	const float far = 1.0f;
	for (auto _ : state)
	{
		glClearBufferfv(GL_COLOR, 0, black);
		glClearBufferfv(GL_DEPTH, 0, &far);
		glDrawElements(GL_TRIANGLES, GLsizei(Tiles * Tiles * 6), GL_UNSIGNED_SHORT, nullptr);
		glFinish();
	}
	glDeleteProgram(program);
	state.counters["draws/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(GridDrawPlainGl)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Draw calls of a tiny triangle where one render state flips between draws, so every draw
// builds its key and looks its program up; the rasterization is negligible.
void StateChangeDraw(benchmark::State& state)
{
	Scene scene;
	if (!scene.Start())
	{
		state.SkipWithError(scene.context.Error());
		return;
	}
	uint32_t flip = 0;
	for (auto _ : state)
	{
		scene.device->SetRenderState(D3DRS_SPECULARENABLE, flip ^= 1);
		scene.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
	}
	glFinish();
	state.counters["lookups/draw"] = 1.0;
}
BENCHMARK(StateChangeDraw)->Unit(benchmark::kNanosecond);

// A fresh device's states with a directional light and a texture on a lit, textured mesh.
struct LookupInputs
{
	uint32_t renderStates[RenderStateCount];
	uint32_t stageStates[TextureStageCount][TextureStageStateCount];
	uint32_t samplerStates[SamplerCount][SamplerStateCount];
	GlFixedFunctionInputs inputs{};

	LookupInputs()
	{
		SetDefaultDeviceStates(renderStates, stageStates, samplerStates, true);
		inputs.renderStates = renderStates;
		inputs.stageStates = stageStates;
		inputs.lightEnabled[0] = true;
		inputs.lightTypes[0] = D3DLIGHT_DIRECTIONAL;
		inputs.textures[0] = GlTextureKind::Flat;
		inputs.layout.normal = true;
		inputs.layout.texCoordCount = 1;
		inputs.layout.texCoordSize[0] = 2;
	}
};

void KeyBuild(benchmark::State& state)
{
	LookupInputs lookup;
	for (auto _ : state)
		benchmark::DoNotOptimize(MakeFixedFunctionKey(lookup.inputs));
}
BENCHMARK(KeyBuild);

// Look-ups in a cache of 64 programs: the same key again, and keys that change every time.
void CacheLookup(benchmark::State& state)
{
	EglSurfacelessContext context;
	if (!context.Create())
	{
		state.SkipWithError(context.Error());
		return;
	}
	LookupInputs lookup;
	GlShaderCache cache;
	std::vector<GlFixedFunctionKey> keys;
	for (uint32_t i = 0; i < 64; ++i)
	{
		lookup.renderStates[D3DRS_FOGENABLE] = i & 1;
		lookup.renderStates[D3DRS_ALPHATESTENABLE] = (i >> 1) & 1;
		lookup.renderStates[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
		lookup.stageStates[0][D3DTSS_COLOROP] = D3DTOP_MODULATE + ((i >> 2) & 15);
		keys.push_back(MakeFixedFunctionKey(lookup.inputs));
		cache.Find(keys.back());
	}
	const bool changing = state.range(0) != 0;
	size_t i = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(cache.Find(keys[i]));
		if (changing)
			i = (i + 1) & 63;
	}
	cache.Clear();
	state.SetLabel(changing ? "key changes every look-up" : "same key");
}
BENCHMARK(CacheLookup)->Arg(0)->Arg(1);

} // namespace
