// A frame of 500 animated model instances: each a skinned limb and a cube on the limb's
// skeleton, a cube child that follows the parent, part-colour channels and an event, updated
// by SetWorldMatrix and queued by Render into the editor's draw list, on a quiet recording
// device. The frame's real time is the figure to hold against the 16.7 ms of a 60 Hz frame.
// One frame before the timed ones is drawn with the device's log on, and every instance must
// have drawn its two parts and its child there, or the figure stands for less work than it says.
#include "L_Animation.h"
#include "L_AnimationEventTable.h"
#include "L_AnimationGroup.h"
#include "L_ModelInstance.h"
#include "L_ModelSystem.h"
#include "L_Random.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "MessagePresenter.h"
#include "ModelSamples.h"
#include "RecordingDevice.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace ModelWriters;

constexpr uint32_t Instances = 500;
// The limb, the cube on its skeleton and the cube child.
constexpr uint32_t DrawsPerInstance = 3;
int g_window = 0;
RecordingSystem* g_device = nullptr;

RenderSystem* HandOut(void*)
{
	g_device->AddRef();
	return g_device;
}

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

void Write(const TempFolder& folder, const char* name, const Bytes& bytes)
{
	std::ofstream(folder.System(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string Narrow(const L_String& text)
{
	std::string narrow;
	for (uint32_t i = 0; i < text.GetLength(); ++i)
		narrow += char(text.GetText()[i]);
	return narrow;
}

PartDescription Part(const std::string& mesh, const std::string& weights)
{
	PartDescription part;
	part.meshes.byIndex = false;
	part.meshes.variantMap = {0};
	part.meshes.entries = {{0, mesh}};
	part.weights = {{0, weights}};
	return part;
}

void SetWorldMatrixAndRender(benchmark::State& state)
{
	EngineStartup();
	SetMessagePresenter(Quiet);
	g_device = new RecordingSystem;
	g_device->Log().SetRecording(false);
	SetRenderSystemFactory(HandOut, nullptr);
	L_DisplaySettings settings;
	settings.displayMode = 1;
	L_Rasterizer::Init(settings, &g_window);
	TempFolder folder;
	Write(folder, "cube.ms", WriteMesh(ModelSamples::ClosedCube(), 2.0f));
	Write(folder, "limb.ms", WriteMesh(ModelSamples::SkinnedLimb(), 2.0f));
	Write(folder, "limb.sk", WriteSkeleton(ModelSamples::TwoBoneLimb(), 2.0f));
	Write(folder, "limb.wt", WriteWeights(ModelSamples::LimbWeights(), 1.0f));
	const std::string cube = Narrow(folder.Program("cube.ms"));

	ModelDefinitionDescription child;
	child.referencesByIndex = false;
	child.parts = {Part(cube, "")};
	child.partVisibility = {1};
	Write(folder, "child.md", WriteModelDefinition(child, L_ModelDefinition::NewestVersion));

	ModelDefinitionDescription d;
	d.referencesByIndex = false;
	d.skeletons = {{0, Narrow(folder.Program("limb.sk"))}};
	d.parts = {Part(Narrow(folder.Program("limb.ms")), Narrow(folder.Program("limb.wt"))), Part(cube, "")};
	d.partVisibility = {1, 1};
	AttachmentDescription attachment;
	attachment.reference.byIndex = false;
	attachment.reference.resource.name = Narrow(folder.Program("child.md"));
	attachment.reference.variantMask = {true};
	attachment.reference.attachMode = L_ModelReference::AttachToBone;
	attachment.reference.bone = 1;
	d.attachments = {attachment};
	AnimationDescription stride;
	stride.skeletonAnimation = 0;
	// A variant draws only the parts it names a mesh animation for; the meshes have none, so
	// index 0 includes both parts and plays nothing on them.
	stride.partAnimations = {0, 0};
	stride.events = {0};
	stride.masks[L_Animation::MaskAttachments] = {true};
	L_PartKey tint;
	tint.colourFlag = 1;
	tint.colours.colourFlags[0][0] = 1;
	tint.colours.colours[0] = L_Color(0xFF8080FFu);
	stride.parts = {{{0.0f, 1.0f}, {L_PartKey(), tint}}, {{0.0f, 1.0f}, {tint, L_PartKey()}}};
	AnimationGroupDescription group;
	group.flags = L_AnimationGroup::FlagLooping;
	group.variants = {stride};
	d.groups = {group};
	d.groupMap = {0};
	L_AnimationEvent event;
	event.phase = 0.5f;
	event.dataSize = 4;
	d.events = {event};
	d.eventData = {0, 0, 0, 0};
	Write(folder, "walker.md", WriteModelDefinition(d, L_ModelDefinition::NewestVersion));

	L_AnimationEventTable::Init(L_AnimationEventTable::EditorSlotCount);
	L_Random random;
	L_ModelSystem system;
	L_ArchiveStreamSource* archives[L_ModelSystem::ArchiveSlotCount] = {};
	system.Init(archives, L_ModelSystem::EditorParams, &random, &random, false);
	std::vector<std::unique_ptr<L_ModelInstance>> instances;
	for (uint32_t i = 0; i < Instances; ++i)
	{
		auto instance = std::make_unique<L_ModelInstance>();
		if (!instance->Setup(folder.Program("walker.md"), &system, 0, nullptr))
		{
			state.SkipWithError("the model did not set up");
			return;
		}
		// Spread over the pass so that events fire in different frames.
		instance->SetAnimation(0, 0, i * 7, false, 0, false, false);
		instances.push_back(std::move(instance));
	}
	uint32_t tick = 10000;
	const auto frame = [&]
	{
		tick += 16;
		for (uint32_t i = 0; i < Instances; ++i)
		{
			instances[i]->SetWorldMatrix(tick, L_Matrix::FromTranslation(L_Vector(float(i % 25), float(i / 25), 0.0f)), false);
			instances[i]->Render(nullptr);
		}
		system.FlushDrawList();
	};
	g_device->Log().SetRecording(true);
	frame();
	const size_t draws = g_device->Log().CountOf("DrawIndexedPrimitive(");
	g_device->Log().SetRecording(false);
	g_device->Log().Clear();
	// A skipped run enters no timed loop and still cleans up below.
	if (draws != size_t(Instances) * DrawsPerInstance)
		state.SkipWithError("not every part of every instance was drawn");
	for (auto _ : state)
		frame();
	state.counters["frame_ms"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	state.counters["budget_ms"] = 16.7;
	state.counters["draws/frame"] = double(draws);
	instances.clear();
	system.Reset();
	L_AnimationEventTable::Free();
	L_Rasterizer::Kill();
	SetRenderSystemFactory(nullptr, nullptr);
	g_device->Release();
	g_device = nullptr;
}
BENCHMARK(SetWorldMatrixAndRender)->Unit(benchmark::kMillisecond);
}
