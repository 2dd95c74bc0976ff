/*
 * Brings the engine up on the view's window and takes it down again. m_document marks the started
 * state: Start sets it early, because StartSound reads the tables and archives through it, and
 * Stop clears it last. Sound keeps its own mark, m_soundStarted, since the view runs on without
 * it. Stop is not a plain reversal of Start: parts that hold resources of another part let go of
 * them before that part is killed.
 */
#include "ViewLife.h"

#include "CLakeManager.h"
#include "CWedDoc.h"
#include "EffectCaches.h"
#include "EffectPools.h"
#include "Environment.h"
#include "L_ArchiveRegistry.h"
#include "L_ClothSystem.h"
#include "L_Input.h"
#include "L_LakeManager.h"
#include "L_MaterialLibrary.h"
#include "L_Rasterizer.h"
#include "L_SoundDevice.h"
#include "L_SoundEffectArchive.h"
#include "L_SoundEmitterManager.h"
#include "L_SoundInstanceManager.h"
#include "L_SoundVoicePool.h"
#include "L_SwapChainManager.h"
#include "SoundEventCallbacks.h"
#include "L_TerrainManager.h"
#include "L_TextureManager.h"

#include <algorithm>

namespace
{
L_ArchiveStreamSource* ArchiveOf(const CWedDoc& document, ContentArchiveSlot slot)
{
	return L_ArchiveRegistry::Instance().GetArchive(document.GetArchiveNode(slot));
}
}

ViewLife::ViewLife() = default;

ViewLife::~ViewLife()
{
	// Does nothing when Stop has already run, since m_document is null by then.
	Stop();
}

void ViewLife::Start(CWedDoc& document, const ViewLifeSetup& setup)
{
	// A second call must not initialise the engine's global managers again over the running ones.
	if (m_document != nullptr)
		return;
	m_document = &document;
	m_window = setup.window;
	document.SetRenderWindow(setup.window);

	L_DisplaySettings display;
	display.displayMode = DisplayMode;
	display.backBufferFormat = D3DFMT_R5G6B5;
	display.depthFormat = D3DFMT_D24S8;
	display.windowed = true;
	// The renderer comes first: the effect pools, the terrain and lakes and the swap chain below
	// are set up on a device that exists.
	L_Rasterizer::Init(display, setup.window);
	L_Rasterizer::InitPredefinedBuffers();
	InitEffectPools();
	L_ClothSystem::Init(ArchiveOf(document, ContentCloths), ArchiveOf(document, ContentMaterials), ClothVertexFormat, false);

	L_Input::Init(setup.window, InputBufferSize);
	StartSound(setup);

	document.SetApplicationActive(true);
	document.SetDeviceResetAllowed(true);

	document.LoadModelList();

	// Only the last slot gets an archive, the terrain sets; the slots before it stay null.
	L_ArchiveStreamSource* terrainArchives[L_TerrainManager::ArchiveCount] = {};
	terrainArchives[L_TerrainManager::ArchiveCount - 1] = ArchiveOf(document, ContentTerrainSets);
	L_TerrainManager::Init(terrainArchives);
	L_LakeArchiveContext lakeArchives;
	lakeArchives.terrainSets = ArchiveOf(document, ContentTerrainSets);
	lakeArchives.textures = ArchiveOf(document, ContentTextures);
	lakeArchives.textureAnimations = ArchiveOf(document, ContentTextureAnimations);
	// The water's depth and wind come from the document's lakes.
	L_LakeManager::Init(lakeArchives, &CLakeManager::GetWaterDepthAt, &CLakeManager::GetLakeWindStrength);
	document.GetLakes().Init(document.GetTables(), document.GetSkyBox(), document.GetSkyDome());

	m_swapChain = L_SwapChainManager::CreateSwapChain(setup.window);

	// A world named on the command line waited for the device.
	document.OnViewDeviceReady();
}

void ViewLife::StartSound(const ViewLifeSetup& setup)
{
	// Without a mixer m_soundStarted stays false, so StopSound later leaves the sound managers
	// alone.
	if (setup.mixer == nullptr)
		return;
	L_SoundSettings settings;
	settings.mixer = setup.mixer;
	settings.clock = setup.soundClock;
	settings.period = setup.soundPeriod;
	settings.resolution = SoundResolution;
	settings.groupCount = 1;
	// Keys and sizes are arrays of groupCount elements. With one group, the address of a single
	// member serves as each array.
	settings.groupKeys = &m_soundGroupKey;
	settings.groupSizes = &m_soundVoices;
	settings.globalFocus = 0;
	if (!L_SoundDevice::Init(settings))
		return;
	if (!L_SoundVoicePool::Init(settings))
	{
		// The device is undone here because m_soundStarted is still false and StopSound would skip
		// it.
		L_SoundDevice::Kill();
		return;
	}
	// Caps the count handed to both managers: 70000 rows give 65536 events, 300 rows give 300.
	const uint32_t events = std::min(m_document->GetTables().CountSoundEventRows(), SoundEventLimit);
	// Created before the emitter manager, which receives the bare pointer; this class keeps the
	// ownership.
	m_soundArchive = std::make_unique<L_SoundEffectArchive>(
		L_ArchiveRegistry::Instance().GetArchive(m_document->GetArchiveNode(ContentSoundEffects)));
	L_SoundInstanceManager::Init(SoundInstances, events, SoundCacheBytes, &ComputeSoundInstanceParameters);
	L_SoundEmitterManager::Init(events, m_soundArchive.get(), &ResolveSoundEvent);
	L_SoundVoicePool::StopAll(m_document->GetSettings().soundsMuted != 0);
	// Set only once every sound part is up, so StopSound either kills all of them or none.
	m_soundStarted = true;
}

void ViewLife::StopSound()
{
	if (!m_soundStarted)
		return;
	L_SoundEmitterManager::Kill();
	L_SoundInstanceManager::Kill();
	L_SoundVoicePool::Kill();
	L_SoundDevice::Kill();
	// The archive goes after the emitter manager that was given a pointer to it.
	m_soundArchive.reset();
	m_soundStarted = false;
}

bool ViewLife::RecreateSwapChain()
{
	if (m_document == nullptr)
		return false;
	// The old chain is released before the new one is made for the same window. If creation fails,
	// m_swapChain is null and the caller gets false, while the view still counts as started.
	L_SwapChainManager::ReleaseSwapChain(m_swapChain);
	m_swapChain = L_SwapChainManager::CreateSwapChain(m_window);
	return m_swapChain != nullptr;
}

void ViewLife::Stop()
{
	// Covers a view that never started as well as a second Stop, for example from the destructor.
	if (m_document == nullptr)
		return;
	CWedDoc& document = *m_document;
	document.GetHistory().ResetHistory(true);
	document.SetApplicationActive(false);
	document.SetDeviceResetAllowed(false);
	// The chain is released while the renderer still runs; L_Rasterizer::Kill comes much later.
	// Clearing the handle keeps GetSwapChain from returning a released one.
	L_SwapChainManager::ReleaseSwapChain(m_swapChain);
	m_swapChain = nullptr;
	document.GetCatalog().Unload();
	// The cloud map and the overlay's buffers go back while the renderer still holds them.
	document.GetEditContext().Detach();
	document.GetHistory().ResetHistory(true);
	// The grass field holds the terrain, device buffers and a use of the animation cache
	// freed below; the document's own end would release them into freed pools.
	Environment::Kill();
	L_TerrainManager::Kill();
	// The lakes' animations are uses of the same caches: they go first, with their bump
	// textures while the bodies still hold them.
	document.GetLakes().ReleaseLakeAnimations();
	document.GetLakes().ReleaseWaterSurface();
	L_LakeManager::Kill();
	FreeEffectPools();
	// Sound started after input, so it stops before it.
	StopSound();
	L_Input::Kill();
	L_ClothSystem::Shutdown();
	L_Rasterizer::Kill();
	// The shared tables are freed last, after the managers and pools that were using their entries
	// have gone.
	L_TextureManager::FreeTextureTable();
	FreeEffectDefinitionTable();
	FreeUVAnimationTable();
	L_MaterialLibrary::FreeMaterialTable();
	document.SetRenderWindow(nullptr);
	// From here IsStarted is false and Start may run again.
	m_document = nullptr;
}
