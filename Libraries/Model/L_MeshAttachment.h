// One mesh part of a model instance: the per-instance state of a shared mesh. It plays one of
// the mesh's vertex animations, owns a vertex stream for every attribute the mesh cannot share
// (an animation changes it, or the instance recolours it), fills those streams each frame by
// interpolating the keys and scattering each distinct value to the vertices of its group,
// skins the positions on the processor with the skeleton's bone matrices and the weights, and
// queues the part into the model system's draw list with one stream per vertex element.
//
// Skinning needs weights that fit: one range per distinct mesh position, ranges inside the
// influence table and bones the skeleton has. Weights that do not fit leave the part unskinned,
// in its bind pose. Meshes that skin or blend grow the shared scratch when they are bound,
// never while a frame is drawn.
#pragma once

#include "L_AnimationTrack.h"
#include "L_MeshData.h"
#include "L_ResourcePool.h"

#include <cstdint>
#include <vector>

class L_ArchiveStreamSource;
class L_Material;
class L_Matrix;
class L_SkeletonInstance;
class L_String;
class L_WeightsDefinition;
template <typename T>
class L_ResourceCache;

class L_MeshAttachment
{
public:
	L_MeshAttachment() = default;
	~L_MeshAttachment() { Unbind(); }
	L_MeshAttachment(const L_MeshAttachment&) = delete;
	L_MeshAttachment& operator=(const L_MeshAttachment&) = delete;

	// Set-up. Bind unbinds, acquires the mesh from the meshes cache (false and cleared when it
	// cannot), sets both tracks for animation 0 and creates the own streams. Unbind returns
	// the streams, the override arrays and the mesh.
	bool Bind(const L_String& path, L_ResourceCache<L_MeshData>* cache);
	bool Bind(uint32_t entry, L_ArchiveStreamSource* archive, L_ResourceCache<L_MeshData>* cache);
	void Unbind();
	bool IsBound() const { return m_bound; }

	// Skinning. SetSkeleton takes the model instance's skeleton and this part's weights (either
	// may be null) and answers whether the weights fit the mesh and the skeleton.
	bool SetSkeleton(L_SkeletonInstance* skeleton, const L_WeightsDefinition* weights);
	void SetSkinningAllowed(bool allowed) { m_skinningAllowed = allowed; }
	bool IsSkinningActive() const;

	// Animation. SetAnimation does nothing for the current animation (its phase runs on) or an
	// index past the mesh's animations; restart starts the new one at phase 0, else at phase.
	void SetAnimation(uint32_t animation, uint32_t tick, float phase, bool restart);
	void StartTracks(uint32_t tick, bool looping);
	void SetPhase(float phase);
	void Pause();
	void StopTracks(); // both tracks off, at phase 0
	void Update(uint32_t tick); // the stepped track, keys refreshed

	// Overrides: the arrays the model instance writes (vertex count colours; vertex count x the
	// format's dimension of the set floats), null when the draw list's format lacks the
	// attribute. Each is drawn only while it is set active.
	uint32_t* EnableColourOverride();
	float* EnableTextureOverride(uint32_t set);
	void SetColourOverrideActive(bool active) { m_colourOverrideActive = active; }
	bool IsColourOverrideActive() const { return m_colourOverrideActive; }
	bool HasTextureOverride(uint32_t set) const { return set < L_MeshData::MaxTextureSets && !m_textureOverrides[set].empty(); }
	// Floats in the set's override array: vertex count x the format's dimension, 0 without one.
	uint32_t GetTextureOverrideSize(uint32_t set) const { return set < L_MeshData::MaxTextureSets ? uint32_t(m_textureOverrides[set].size()) : 0; }
	bool IsTextureOverrideActive(uint32_t set) const { return set < L_MeshData::MaxTextureSets && m_textureOverrideActive[set]; }
	void SetTextureOverrideActive(uint32_t set, bool active)
	{
		if (set < L_MeshData::MaxTextureSets)
			m_textureOverrideActive[set] = active;
	}

	// Drawing. Render queues the part; with update it first fills the own streams and skins.
	void Render(const L_Matrix& world, const L_Material* material, float distance, uint32_t colour, bool update);
	// The deformed distinct positions (the mesh's position count of them), without any stream.
	void GetDeformedPositions(L_Vector* out) const;
	// out[i] = the weighted sum over position i's influences of (in[i] - pivot) x bone matrix,
	// for count positions; out may be in. Both variants give the same values.
	static void SkinPositions(const L_WeightsDefinition& weights, const L_Matrix* bones, const L_Vector* in, L_Vector* out,
		uint32_t count, bool sse);

	// Readers.
	const L_MeshData* GetMesh() const { return m_mesh; }
	uint32_t GetAnimation() const { return m_animation; }
	const L_AnimationTrack& GetPhaseTrack() const { return m_phaseTrack; }
	const L_AnimationTrack& GetSteppedTrack() const { return m_steppedTrack; }
	HLVERTEXBUFFER GetOwnStream(uint32_t attribute) const { return attribute < L_MeshData::AttributeCount ? m_streams[attribute] : nullptr; }

private:
	bool Adopt(L_MeshData* mesh, L_ResourceCache<L_MeshData>* cache);
	bool CreateStream(uint32_t attribute);
	void SetTracks();
	void* LockStream(uint32_t attribute);
	void FillStreams();
	void FillAttribute(uint32_t attribute, uint8_t* data);
	void Skin();
	void UnlockStreams();

	L_AnimationTrack m_phaseTrack;
	L_AnimationTrack m_steppedTrack;
	uint32_t m_animation = 0;
	L_ResourceCache<L_MeshData>* m_cache = nullptr;
	const L_MeshData* m_mesh = nullptr;
	bool m_bound = false;
	std::vector<uint32_t> m_colourOverride;
	bool m_colourOverrideActive = false;
	std::vector<float> m_textureOverrides[L_MeshData::MaxTextureSets];
	bool m_textureOverrideActive[L_MeshData::MaxTextureSets] = {};
	bool m_skinningAllowed = true;
	L_SkeletonInstance* m_skeleton = nullptr;
	const L_WeightsDefinition* m_weights = nullptr;
	uint32_t m_bonesNeeded = 0; // the skeleton must have this many bones to skin
	bool m_weightsFit = false;
	HLVERTEXBUFFER m_streams[L_MeshData::AttributeCount] = {};
	void* m_locked[L_MeshData::AttributeCount] = {}; // during Render only
	bool m_positionsInScratch = false;
};
