/*
 * Turns a shared mesh and one instance's state into vertex streams and a queued draw item. Bind
 * hands the acquired mesh to Adopt, which creates the streams this instance must own; SetSkeleton
 * has to follow Bind, because Unbind, which Bind runs first, drops the skeleton and weights.
 * Render queues the item, then, when asked to update, FillStreams writes values and overrides and
 * Skin writes the final positions, both through LockStream, until UnlockStreams ends the pass. The
 * stepped track supplies the keys to blend, so Update or SetPhase must run before a Render that is
 * to show a new moment. GetDeformedPositions reaches the same positions through the same value and
 * skinning helpers, without streams.
 */
#include "L_MeshAttachment.h"

#include "L_CPU.h"
#include "L_Color.h"
#include "L_DrawList.h"
#include "L_ResourceCache.h"
#include "L_Simd.h"
#include "L_SkeletonInstance.h"
#include "L_VertexBuffer.h"
#include "L_VertexFormat.h"
#include "L_WeightsDefinition.h"

#include <cstring>

namespace
{
// Per attribute: the animation flag that keys it and the one that interpolates it.
struct AttributeBits
{
	uint32_t keyed;
	uint32_t interpolated;
};

// All texture sets fall into the default case and share one pair of flags, so an animation keys or
// interpolates its sets together.
AttributeBits BitsOf(uint32_t attribute)
{
	switch (attribute)
	{
	case L_MeshData::AttributePosition: return {L_MeshAnimation::KeyedPositions, L_MeshAnimation::InterpolatedPositions};
	case L_MeshData::AttributeNormal: return {L_MeshAnimation::KeyedNormals, L_MeshAnimation::InterpolatedNormals};
	case L_MeshData::AttributeDiffuse: return {L_MeshAnimation::KeyedDiffuse, L_MeshAnimation::InterpolatedDiffuse};
	case L_MeshData::AttributeSpecular: return {L_MeshAnimation::KeyedSpecular, L_MeshAnimation::InterpolatedSpecular};
	default: return {L_MeshAnimation::KeyedTexCoords, L_MeshAnimation::InterpolatedTexCoords};
	}
}

// Where the bracketing keys of the stepped track put the frame.
struct KeyBlend
{
	uint32_t before;
	uint32_t after;
	// Weight of the key after: 0 gives the key before, 1 the key after.
	float fraction;
	bool interpolate;
};

// A null animation is allowed and ends the test before its flags are read. The interpolated flag
// counts only together with the keyed one; otherwise ValueBytes takes the key before as it stands.
KeyBlend BlendOf(const L_AnimationTrack& stepped, const L_MeshAnimation* animation, uint32_t attribute)
{
	const AttributeBits bits = BitsOf(attribute);
	return {stepped.GetKeyBefore(), stepped.GetKeyAfter(), stepped.GetFraction(),
		animation != nullptr && (animation->GetFlags() & bits.keyed) && (animation->GetFlags() & bits.interpolated)};
}

// Writes exactly 12 bytes, leaving out the vector's fourth component, and copies bytewise so that
// out needs no float alignment.
void WriteVector(uint8_t* out, const L_Vector& v)
{
	const float xyz[3] = {v.x, v.y, v.z};
	std::memcpy(out, xyz, sizeof(xyz));
}

// The bytes of distinct value i of the attribute as a vertex stream holds it (size bytes): for
// the first n values the animation's, interpolated or at the key before, for the rest the
// mesh's own. Texture floats beyond the mesh's dimension are 0.
void ValueBytes(const L_MeshData& mesh, const L_MeshAnimation* animation, uint32_t n, const KeyBlend& blend, uint32_t attribute,
	uint32_t i, uint8_t* out, uint32_t size)
{
	// Clearing first gives a defined result where nothing is written later: a position or normal
	// index past the mesh's own array, or texture floats beyond the mesh's dimension.
	std::memset(out, 0, size);
	// Callers pass n = 0 when there is no animation, so the branches below dereference the
	// animation only when it exists.
	const bool animated = i < n;
	const float f = blend.fraction;
	switch (attribute)
	{
	case L_MeshData::AttributePosition:
	case L_MeshData::AttributeNormal:
	{
		const bool positions = attribute == L_MeshData::AttributePosition;
		if (!animated)
		{
			const std::vector<L_Vector>& own = positions ? mesh.GetPositions() : mesh.GetNormals();
			if (i < own.size())
				WriteVector(out, own[i]);
			return;
		}
		const L_Vector& a = (positions ? animation->GetPositions(blend.before) : animation->GetNormals(blend.before))[i];
		if (!blend.interpolate)
			return WriteVector(out, a);
		const L_Vector& b = (positions ? animation->GetPositions(blend.after) : animation->GetNormals(blend.after))[i];
		// With a.x = 2, b.x = 6 and f = 0.25 the result is 2 + 4 * 0.25 = 3.
		return WriteVector(out, L_Vector(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f));
	}
	case L_MeshData::AttributeDiffuse:
	case L_MeshData::AttributeSpecular:
	{
		const bool diffuse = attribute == L_MeshData::AttributeDiffuse;
		L_Color colour;
		if (!animated)
		{
			const std::vector<uint32_t>& own = diffuse ? mesh.GetDiffuse() : mesh.GetSpecular();
			// A missing colour becomes 0, in line with the zeros of a missing position.
			colour = i < own.size() ? own[i] : 0;
		}
		else
		{
			const L_Color a = (diffuse ? animation->GetDiffuse(blend.before) : animation->GetSpecular(blend.before))[i];
			colour = a;
			if (blend.interpolate)
				L_Color::Lerp(colour, a, (diffuse ? animation->GetDiffuse(blend.after) : animation->GetSpecular(blend.after))[i], f);
		}
		// Copies four bytes whatever size says, which matches the stride of 4 CreateStream gives
		// both colour streams.
		std::memcpy(out, &colour.value, 4);
		return;
	}
	default:
	{
		const uint32_t set = attribute - L_MeshData::AttributeTexture;
		const uint32_t dimension = mesh.GetTextureSetDimension(set);
		// The smaller of what the mesh has and what the stream holds: dimension 3 in an 8-byte
		// stream copies 2 floats, dimension 2 in a 16-byte stream copies 2 and leaves the other 8
		// bytes at 0.
		const uint32_t floats = dimension * 4 < size ? dimension : size / 4;
		// Four floats suffice because L_MeshData::Read refuses texture dimensions outside 1 to 4.
		float values[4] = {};
		if (!animated)
		{
			const std::vector<float>& own = mesh.GetTexCoords(set);
			// The whole value must lie inside the array: value 3 of dimension 2 needs at least 8
			// floats. The index is widened before the multiplication so that the product cannot
			// wrap in 32 bits.
			if (set < mesh.GetTextureSetCount() && size_t(i + 1) * dimension <= own.size())
				std::memcpy(values, own.data() + size_t(i) * dimension, floats * 4);
		}
		else
		{
			const float* a = animation->GetTexCoords(blend.before, set) + size_t(i) * dimension;
			// The key after is read only when interpolating; otherwise this pointer stays unused.
			const float* b = animation->GetTexCoords(blend.after, set) + size_t(i) * dimension;
			for (uint32_t k = 0; k < floats; ++k)
				values[k] = blend.interpolate ? a[k] + (b[k] - a[k]) * f : a[k];
		}
		std::memcpy(out, values, floats * 4);
		return;
	}
	}
}

// One skinned position: a single influence transforms it, several sum their weighted
// transforms (weights as stored), none put it at the origin. Both variants do the same
// operations in the same order, so they agree.
template <bool Sse>
L_Vector SkinOne(const L_WeightsDefinition& weights, const L_Matrix* bones, uint32_t i, const L_Vector& p)
{
	// The range and the bones it names are used unchecked here; SetSkeleton has verified them for
	// the parts that Render skins.
	const L_WeightsRange& range = weights.GetRange(i);
#if L_HAVE_SSE
	if constexpr (Sse)
	{
		__m128 sum = _mm_setzero_ps();
		for (uint32_t k = 0; k < range.influenceCount; ++k)
		{
			const L_WeightsInfluence& influence = weights.GetInfluence(range.firstInfluence + k);
			const L_Vector& pivot = weights.GetPivot(influence.bone);
			const float* m = bones[influence.bone].m;
			// The position is taken relative to the bone's pivot, then x, y and z scale the first
			// three rows of four floats and the last row is added as the translation. The aligned
			// loads need each matrix to start on a 16-byte boundary.
			__m128 t = _mm_mul_ps(_mm_set1_ps(p.x - pivot.x), _mm_load_ps(m + 0));
			t = _mm_add_ps(t, _mm_mul_ps(_mm_set1_ps(p.y - pivot.y), _mm_load_ps(m + 4)));
			t = _mm_add_ps(t, _mm_mul_ps(_mm_set1_ps(p.z - pivot.z), _mm_load_ps(m + 8)));
			t = _mm_add_ps(t, _mm_load_ps(m + 12));
			// A lone influence replaces the sum, so its stored weight has no effect even if it is
			// not 1. With two influences of weights 0.25 and 0.75 whose transformed x are 4 and 8,
			// the sum is 1 + 6 = 7.
			sum = range.influenceCount == 1 ? t : _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(influence.weight), t));
		}
		// The store writes four lanes and needs 16-byte alignment; the fourth lane is dropped.
		alignas(16) float out[4];
		_mm_store_ps(out, sum);
		return L_Vector(out[0], out[1], out[2]);
	}
#endif
	float sum[3] = {};
	for (uint32_t k = 0; k < range.influenceCount; ++k)
	{
		const L_WeightsInfluence& influence = weights.GetInfluence(range.firstInfluence + k);
		const L_Vector& pivot = weights.GetPivot(influence.bone);
		const float* m = bones[influence.bone].m;
		const float x = p.x - pivot.x, y = p.y - pivot.y, z = p.z - pivot.z;
		for (int c = 0; c < 3; ++c)
		{
			// The parentheses spell out the order of additions in the vector path. Regrouping them
			// could change the rounding and make the two variants differ.
			const float t = ((x * m[c] + y * m[4 + c]) + z * m[8 + c]) + m[12 + c];
			sum[c] = range.influenceCount == 1 ? t : sum[c] + influence.weight * t;
		}
	}
	return L_Vector(sum[0], sum[1], sum[2]);
}

// Each result is returned by value before it is stored, and position i depends on in[i] alone,
// which is what lets out be the same array as in.
template <bool Sse>
void SkinArray(const L_WeightsDefinition& weights, const L_Matrix* bones, const L_Vector* in, L_Vector* out, uint32_t count)
{
	for (uint32_t i = 0; i < count; ++i)
		out[i] = SkinOne<Sse>(weights, bones, i, in[i]);
}

// The distinct positions skinned and written to the vertices of their groups; source(i,
// first vertex) gives the undeformed position. An empty group is skipped.
template <bool Sse, typename Source>
void SkinGroups(const L_WeightsDefinition& weights, const L_Matrix* bones, const L_MeshData& mesh, uint8_t* stream, Source source)
{
	const std::vector<uint32_t>& sizes = mesh.GetGroupSizes(L_MeshData::AttributePosition);
	const uint32_t* member = mesh.GetGroupedVertices(L_MeshData::AttributePosition).data();
	// The step adds the current group's size before i moves on, also after a continue, so member
	// stays at the start of group i. Sizes 2, 0, 3 put the groups at offsets 0, 2 and 2.
	for (uint32_t i = 0; i < sizes.size(); member += sizes[i], ++i)
	{
		// Without this test member[0] would belong to a later group, or lie past the end of the
		// table for a trailing empty group.
		if (sizes[i] == 0)
			continue;
		uint8_t bytes[12];
		// The group number is also the number of the distinct position and so of its weights
		// range. Skinning once per group saves repeating the work for vertices that share a
		// position.
		WriteVector(bytes, SkinOne<Sse>(weights, bones, i, source(i, member[0])));
		for (uint32_t k = 0; k < sizes[i]; ++k)
			std::memcpy(stream + size_t(member[k]) * 12, bytes, 12);
	}
}

// Null stands for no cache or no draw list; callers then treat every attribute except the position
// as not drawn.
const L_VertexFormat* FormatOf(const L_ResourceCache<L_MeshData>* cache)
{
	return cache != nullptr && cache->GetDrawList() != nullptr ? &cache->GetDrawList()->GetVertexFormat() : nullptr;
}

// The draw list's element index of an attribute, -1 when the format lacks it.
int32_t ElementOf(const L_VertexFormat& format, uint32_t attribute)
{
	switch (attribute)
	{
	case L_MeshData::AttributePosition: return format.positionElement;
	case L_MeshData::AttributeNormal: return format.normalElement;
	case L_MeshData::AttributeDiffuse: return format.diffuseElement;
	case L_MeshData::AttributeSpecular: return format.specularElement;
	default: return format.texCoordElement[attribute - L_MeshData::AttributeTexture];
	}
}
}

bool L_MeshAttachment::Bind(const L_String& path, L_ResourceCache<L_MeshData>* cache)
{
	// Runs before the cache is tested, so a Bind that fails leaves nothing of the former part
	// behind.
	Unbind();
	return cache != nullptr && Adopt(cache->Acquire(path), cache);
}

bool L_MeshAttachment::Bind(uint32_t entry, L_ArchiveStreamSource* archive, L_ResourceCache<L_MeshData>* cache)
{
	Unbind();
	return cache != nullptr && Adopt(cache->AcquireEntry(entry, archive), cache);
}

bool L_MeshAttachment::Adopt(L_MeshData* mesh, L_ResourceCache<L_MeshData>* cache)
{
	if (mesh == nullptr)
		return false;
	// Both are stored before anything below can fail, because Unbind needs the pair to give the
	// acquired mesh back to its cache.
	m_mesh = mesh;
	m_cache = cache;
	// Skinned and blended parts write the shared scratch: make room for this one now.
	if (mesh->GetFlags() & (L_MeshData::FlagSkinned | L_MeshData::FlagAnimated))
		cache->GetScratch().Grow(mesh->GetVertexCount());
	// SetTracks reads this index, so it is reset first.
	m_animation = 0;
	m_phaseTrack.SetSpeed(1.0f);
	m_steppedTrack.SetSpeed(1.0f);
	SetTracks();
	const L_VertexFormat* format = FormatOf(cache);
	for (uint32_t attribute = 0; attribute < L_MeshData::AttributeCount; ++attribute)
	{
		// The position stream is wanted even without a format. Any other attribute gets an own
		// stream only if the format has an element for it and the mesh has no stream to share;
		// overrides add theirs later.
		const bool wanted = attribute == L_MeshData::AttributePosition || (format != nullptr && ElementOf(*format, attribute) >= 0);
		if (wanted && mesh->GetStream(attribute) == nullptr && !CreateStream(attribute))
		{
			Unbind();
			return false;
		}
	}
	// Set last, since Render takes it as proof that the mesh, the cache and the streams are in
	// place.
	m_bound = true;
	return true;
}

bool L_MeshAttachment::CreateStream(uint32_t attribute)
{
	// Makes repeated calls harmless: Adopt may already have made the stream that an override asks
	// for.
	if (m_streams[attribute] != nullptr)
		return true;
	uint32_t fvf = 0, stride = 0;
	switch (attribute)
	{
	case L_MeshData::AttributePosition: fvf = D3DFVF_XYZ, stride = 12; break;
	case L_MeshData::AttributeNormal: fvf = D3DFVF_NORMAL, stride = 12; break;
	case L_MeshData::AttributeDiffuse: fvf = D3DFVF_DIFFUSE, stride = 4; break;
	case L_MeshData::AttributeSpecular: fvf = D3DFVF_SPECULAR, stride = 4; break;
	default:
	{
		// Texture sets have no fixed layout, so flags and stride come from the draw list's format,
		// not from the mesh's dimension. ValueBytes bridges a difference between the two.
		const L_VertexFormat* format = FormatOf(m_cache);
		const int set = int(attribute - L_MeshData::AttributeTexture);
		if (format == nullptr || !format->HasTexCoordSet(set))
			return false;
		fvf = format->GetTexCoordFlags(set);
		stride = format->GetTexCoordSize(set);
		break;
	}
	}
	// On failure the slot stays null, so a later call tries again.
	m_streams[attribute] = L_VertexBufferManager::CreateDynamic(fvf, stride, m_mesh->GetVertexCount(), true);
	return m_streams[attribute] != nullptr;
}

// Also works on an attachment that holds nothing, as the destructor and every Bind require.
void L_MeshAttachment::Unbind()
{
	// Comes before the release because unlocking finds each buffer through its stream handle.
	UnlockStreams();
	for (HLVERTEXBUFFER& stream : m_streams)
	{
		if (stream != nullptr)
			L_VertexBufferManager::Release(stream);
		stream = nullptr;
	}
	if (m_cache != nullptr && m_mesh != nullptr)
		m_cache->Release(m_mesh);
	m_phaseTrack.Clear();
	m_steppedTrack.Clear();
	m_animation = 0;
	m_cache = nullptr;
	m_mesh = nullptr;
	m_bound = false;
	// Swapping with an empty vector gives the memory back, which clear() would not do. Emptiness
	// is also how EnableColourOverride tells that the array has yet to be made.
	std::vector<uint32_t>().swap(m_colourOverride);
	m_colourOverrideActive = false;
	for (uint32_t s = 0; s < L_MeshData::MaxTextureSets; ++s)
	{
		std::vector<float>().swap(m_textureOverrides[s]);
		m_textureOverrideActive[s] = false;
	}
	// Goes back to the default, so a caller that forbids skinning has to say so again after each
	// Bind.
	m_skinningAllowed = true;
	// Both pointers are borrowed: they are dropped here, never freed, and their objects must
	// outlive their use by this part.
	m_skeleton = nullptr;
	m_weights = nullptr;
	m_bonesNeeded = 0;
	m_weightsFit = false;
	m_positionsInScratch = false;
}

bool L_MeshAttachment::SetSkeleton(L_SkeletonInstance* skeleton, const L_WeightsDefinition* weights)
{
	// Kept even when the answer is false; m_weightsFit is what stops Skin from using them.
	m_skeleton = skeleton;
	m_weights = weights;
	m_weightsFit = false;
	m_bonesNeeded = 0;
	if (skeleton == nullptr || weights == nullptr || m_mesh == nullptr)
		return false;
	// The skinning indexes every table unchecked: one range per distinct position, each
	// inside the influences, each bone one the skeleton has.
	if (weights->GetPositionCount() != m_mesh->GetValueCount(L_MeshData::AttributePosition))
		return false;
	for (uint32_t i = 0; i < weights->GetPositionCount(); ++i)
	{
		const L_WeightsRange& range = weights->GetRange(i);
		// The sum is made in 64 bits: a first influence of 0xFFFFFFFF with a count of 1 would wrap
		// to 0 in 32 bits and pass.
		if (uint64_t(range.firstInfluence) + range.influenceCount > weights->GetInfluenceCount())
			return false;
		for (uint32_t k = 0; k < range.influenceCount; ++k)
		{
			const uint32_t bone = weights->GetInfluence(range.firstInfluence + k).bone;
			// SkinOne uses the bone number for the pivot table as well as for the matrices, so it
			// must fit both.
			if (bone >= weights->GetPivotCount())
				return false;
			// Ends as the highest bone used plus one: bones 0, 4 and 2 give 5.
			if (bone + 1 > m_bonesNeeded)
				m_bonesNeeded = bone + 1;
		}
	}
	m_weightsFit = m_bonesNeeded <= skeleton->GetBoneCount();
	return m_weightsFit;
}

// FillStreams asks this to choose where positions go and Render asks again before Skin, so the
// answer must not change between the two.
bool L_MeshAttachment::IsSkinningActive() const
{
	// The skeleton instance may have been bound to another skeleton since the check.
	return m_mesh != nullptr && (m_mesh->GetFlags() & L_MeshData::FlagSkinned) && m_skinningAllowed && m_weightsFit &&
		m_skeleton != nullptr && m_skeleton->GetBoneCount() >= m_bonesNeeded;
}

// Gives both tracks the same keys, length and times, or an empty track when there is no animation.
// The times pointer leads into the mesh's animation data.
void L_MeshAttachment::SetTracks()
{
	const L_MeshAnimation* animation = m_mesh != nullptr ? m_mesh->GetAnimation(m_animation) : nullptr;
	const uint32_t keys = animation != nullptr ? animation->GetKeyCount() : 0;
	const float length = animation != nullptr ? animation->GetLength() : 0.0f;
	const float* times = animation != nullptr ? animation->GetKeyTimes().data() : nullptr;
	m_phaseTrack.Set(keys, length, times);
	m_steppedTrack.Set(keys, length, times);
}

void L_MeshAttachment::SetAnimation(uint32_t animation, uint32_t, float phase, bool restart)
{
	if (m_mesh == nullptr || animation == m_animation || animation >= m_mesh->GetAnimationCount())
		return;
	if (restart)
		phase = 0.0f;
	m_animation = animation;
	// The new keys go in before the phase, so that the phase is applied to the new animation.
	SetTracks();
	for (L_AnimationTrack* track : {&m_phaseTrack, &m_steppedTrack})
	{
		if (track->GetPhase() != phase)
			track->SetPhase(phase);
	}
}

// The two tracks are started, stopped and moved together; only Update treats them differently.
void L_MeshAttachment::StartTracks(uint32_t tick, bool looping)
{
	m_phaseTrack.Start(tick, looping);
	m_steppedTrack.Start(tick, looping);
}

void L_MeshAttachment::SetPhase(float phase)
{
	m_phaseTrack.SetPhase(phase);
	m_steppedTrack.SetPhase(phase);
}

void L_MeshAttachment::StopTracks()
{
	m_phaseTrack.Stop();
	m_steppedTrack.Stop();
}

void L_MeshAttachment::Pause()
{
	for (L_AnimationTrack* track : {&m_phaseTrack, &m_steppedTrack})
	{
		// A track that is not playing is left alone, so pausing does not turn a stopped track into
		// a paused one.
		if (track->IsPlaying())
			track->SetPaused(true);
	}
}

void L_MeshAttachment::Update(uint32_t tick)
{
	// Only this track is advanced, and it is the one BlendOf reads; the phase track is left as it
	// was.
	m_steppedTrack.Update(tick, true);
}

uint32_t* L_MeshAttachment::EnableColourOverride()
{
	const L_VertexFormat* format = FormatOf(m_cache);
	if (m_mesh == nullptr || format == nullptr || format->diffuseElement < 0)
		return nullptr;
	// Later calls return the same array with its contents kept. The pointer holds until Unbind.
	if (m_colourOverride.empty())
	{
		// The stream comes before the array: if it fails the array stays empty, and the next call
		// starts over.
		if (!CreateStream(L_MeshData::AttributeDiffuse))
			return nullptr;
		m_colourOverride.assign(m_mesh->GetVertexCount(), 0);
	}
	return m_colourOverride.data();
}

float* L_MeshAttachment::EnableTextureOverride(uint32_t set)
{
	const L_VertexFormat* format = FormatOf(m_cache);
	// The set is compared with the limit before it is used as an index.
	if (m_mesh == nullptr || format == nullptr || set >= L_MeshData::MaxTextureSets || !format->HasTexCoordSet(int(set)))
		return nullptr;
	if (m_textureOverrides[set].empty())
	{
		if (!CreateStream(L_MeshData::AttributeTexture + set))
			return nullptr;
		// Sized by the format's dimension, not the mesh's: 100 vertices with a dimension of 2 take
		// 200 floats, all 0 at first.
		m_textureOverrides[set].assign(size_t(m_mesh->GetVertexCount()) * format->texCoordDimension[set], 0.0f);
	}
	return m_textureOverrides[set].data();
}

void* L_MeshAttachment::LockStream(uint32_t attribute)
{
	// One lock serves the whole pass. Locking again with discard could hand out fresh memory and
	// lose what FillStreams had written.
	if (m_locked[attribute] == nullptr)
	{
		L_VertexBuffer* buffer = L_VertexBufferManager::GetObject(m_streams[attribute]);
		// Discard gives up the old contents, so whoever locks has to write every vertex. A failed
		// lock returns null, and callers skip the attribute.
		if (buffer != nullptr)
			m_locked[attribute] = buffer->Lock(D3DLOCK_DISCARD);
	}
	return m_locked[attribute];
}

void L_MeshAttachment::UnlockStreams()
{
	for (uint32_t attribute = 0; attribute < L_MeshData::AttributeCount; ++attribute)
	{
		// Only streams locked in this pass are unlocked, which lets Unbind and Render call this
		// without knowing what was locked.
		if (m_locked[attribute] == nullptr)
			continue;
		if (L_VertexBuffer* buffer = L_VertexBufferManager::GetObject(m_streams[attribute]))
			buffer->Unlock();
		m_locked[attribute] = nullptr;
	}
}

// Every distinct value of the attribute, to every vertex of its group, at the stride of the
// attribute's stream (positions in the scratch take the same 12 bytes).
void L_MeshAttachment::FillAttribute(uint32_t attribute, uint8_t* data)
{
	const L_MeshAnimation* animation = m_mesh->GetAnimation(m_animation);
	// Values below n come from the animation, the rest from the mesh, so one attribute can mix
	// both.
	const uint32_t n = animation != nullptr ? animation->GetAnimatedCount(attribute) : 0;
	const KeyBlend blend = BlendOf(m_steppedTrack, animation, attribute);
	// The caller has just locked this stream, so its buffer object exists. For positions sent to
	// the scratch the stride is the stream's 12 as well.
	const uint32_t stride = L_VertexBufferManager::GetObject(m_streams[attribute])->stride;
	const std::vector<uint32_t>& sizes = m_mesh->GetGroupSizes(attribute);
	const uint32_t* member = m_mesh->GetGroupedVertices(attribute).data();
	uint8_t value[16];
	for (uint32_t i = 0; i < sizes.size(); member += sizes[i], ++i)
	{
		ValueBytes(*m_mesh, animation, n, blend, attribute, i, value, stride < 16 ? stride : 16);
		// Sizes 2, 1 with members 0, 3, 1 send value 0 to vertices 0 and 3 and value 1 to vertex
		// 1.
		for (uint32_t k = 0; k < sizes[i]; ++k)
			std::memcpy(data + size_t(member[k]) * stride, value, stride < 16 ? stride : 16);
	}
}

void L_MeshAttachment::FillStreams()
{
	// Cleared on each fill, because Skin relies on it to tell whether the scratch holds this
	// part's positions from this pass.
	m_positionsInScratch = false;
	const uint32_t flags = m_mesh->GetFlags();
	// Meshes without either flag have no values rewritten per frame; only their overrides are
	// copied.
	if (flags & (L_MeshData::FlagSkinned | L_MeshData::FlagAnimated))
	{
		const L_MeshAnimation* animation = m_mesh->GetAnimation(m_animation);
		for (uint32_t attribute = 0; attribute < L_MeshData::AttributeCount; ++attribute)
		{
			// Where the mesh has a stream of its own, the instance's exists for an override only
			// and is handled further down.
			if (m_streams[attribute] == nullptr || m_mesh->GetStream(attribute) != nullptr)
				continue;
			// The active override is about to overwrite the whole stream, so filling it here would
			// be wasted.
			if (attribute == L_MeshData::AttributeDiffuse && m_colourOverrideActive)
				continue;
			if (attribute >= L_MeshData::AttributeTexture && m_textureOverrideActive[attribute - L_MeshData::AttributeTexture])
				continue;
			uint8_t* data = static_cast<uint8_t*>(LockStream(attribute));
			if (data == nullptr)
				continue;
			// Keyed positions that are then skinned go through the scratch, which Bind sized.
			L_MeshScratch& scratch = m_cache->GetScratch();
			if (attribute == L_MeshData::AttributePosition && animation != nullptr &&
				(animation->GetFlags() & L_MeshAnimation::KeyedPositions) && IsSkinningActive() &&
				scratch.GetCapacity() >= m_mesh->GetVertexCount())
			{
				// The stream stays locked for Skin to write. Since the scratch belongs to the
				// cache and is shared, Skin must use it before another part fills its streams.
				data = reinterpret_cast<uint8_t*>(scratch.GetPositions());
				m_positionsInScratch = true;
			}
			FillAttribute(attribute, data);
		}
	}
	// Overrides replace what the stream held.
	if (m_colourOverrideActive && !m_colourOverride.empty())
	{
		// The array has one 4-byte colour per vertex, so the copy covers the whole stream.
		if (void* data = LockStream(L_MeshData::AttributeDiffuse))
			std::memcpy(data, m_colourOverride.data(), m_colourOverride.size() * 4);
	}
	for (uint32_t s = 0; s < L_MeshData::MaxTextureSets; ++s)
	{
		if (!m_textureOverrideActive[s] || m_textureOverrides[s].empty())
			continue;
		if (void* data = LockStream(L_MeshData::AttributeTexture + s))
			std::memcpy(data, m_textureOverrides[s].data(), m_textureOverrides[s].size() * 4);
	}
}

void L_MeshAttachment::Skin()
{
	uint8_t* stream = static_cast<uint8_t*>(LockStream(L_MeshData::AttributePosition));
	if (stream == nullptr)
		return;
	const L_MeshAnimation* animation = m_mesh->GetAnimation(m_animation);
	const uint32_t n = animation != nullptr ? animation->GetAnimatedCount(L_MeshData::AttributePosition) : 0;
	const float* scratch = m_positionsInScratch ? m_cache->GetScratch().GetPositions() : nullptr;
	// Used for animated positions when the scratch was not filled, as when the animation does not
	// key positions and its first key serves for all.
	const L_Vector* keyZero = animation != nullptr ? animation->GetPositions(0) : nullptr;
	const std::vector<L_Vector>& own = m_mesh->GetPositions();
	const auto source = [&](uint32_t i, uint32_t firstVertex)
	{
		if (i >= n)
			return own[i];
		// The scratch is laid out per vertex, not per distinct value, so the first vertex of the
		// group finds the value: vertex 5 reads floats 15 to 17.
		if (scratch != nullptr)
			return L_Vector(scratch[size_t(firstVertex) * 3], scratch[size_t(firstVertex) * 3 + 1], scratch[size_t(firstVertex) * 3 + 2]);
		return keyZero[i];
	};
	// Chosen once per call, outside the loop over positions.
	if (CPUFlags & CPU_SSE)
		SkinGroups<true>(*m_weights, m_skeleton->GetBoneMatrices(), *m_mesh, stream, source);
	else
		SkinGroups<false>(*m_weights, m_skeleton->GetBoneMatrices(), *m_mesh, stream, source);
}

void L_MeshAttachment::Render(const L_Matrix& world, const L_Material* material, float distance, uint32_t colour, bool update)
{
	L_DrawList* list = m_bound ? m_cache->GetDrawList() : nullptr;
	if (list == nullptr)
		return;
	const L_VertexFormat& format = list->GetVertexFormat();
	L_StreamSet* streams = nullptr;
	// Hands back the item's stream set through streams. If that stays null only the stream set-up
	// is skipped; the buffers are still updated.
	list->AddItem(m_mesh->GetTriangleCount(), distance, colour, material, world, m_mesh->GetIndexStream(), streams, L_DrawList::TriangleList);
	if (streams != nullptr)
	{
		for (uint32_t attribute = 0; attribute < L_MeshData::AttributeCount; ++attribute)
		{
			const int32_t element = ElementOf(format, attribute);
			if (element < 0)
				continue;
			// Overridable attributes draw the own stream only while it is overridden or the
			// mesh has none to share.
			bool own = m_streams[attribute] != nullptr;
			if (attribute == L_MeshData::AttributeDiffuse)
				own = own && (m_colourOverrideActive || m_mesh->GetStream(attribute) == nullptr);
			else if (attribute >= L_MeshData::AttributeTexture)
				own = own && (m_textureOverrideActive[attribute - L_MeshData::AttributeTexture] || m_mesh->GetStream(attribute) == nullptr);
			// Positions and normals use the own stream whenever there is one. With neither an own
			// nor a shared stream, null is stored.
			streams->streams[element] = own ? m_streams[attribute] : m_mesh->GetStream(attribute);
		}
		// Marks the end of the streams in use; a format with the full number of elements has no
		// slot left for the mark.
		if (format.elementCount < L_VertexFormat::MaxElements)
			streams->streams[format.elementCount] = nullptr;
	}
	// The item refers to streams by handle, so they can be filled after it is queued. Without
	// update the contents of the last fill are drawn again.
	if (update)
	{
		FillStreams();
		if (IsSkinningActive())
			Skin();
	}
	UnlockStreams();
}

// Needs room in out for every distinct position. It blends per distinct value directly, so it
// neither locks a stream nor touches the shared scratch.
void L_MeshAttachment::GetDeformedPositions(L_Vector* out) const
{
	if (m_mesh == nullptr)
		return;
	const L_MeshAnimation* animation = m_mesh->GetAnimation(m_animation);
	const uint32_t n = animation != nullptr ? animation->GetAnimatedCount(L_MeshData::AttributePosition) : 0;
	const KeyBlend blend = BlendOf(m_steppedTrack, animation, L_MeshData::AttributePosition);
	const uint32_t count = m_mesh->GetValueCount(L_MeshData::AttributePosition);
	for (uint32_t i = 0; i < count; ++i)
	{
		float xyz[3];
		ValueBytes(*m_mesh, animation, n, blend, L_MeshData::AttributePosition, i, reinterpret_cast<uint8_t*>(xyz), 12);
		out[i] = L_Vector(xyz[0], xyz[1], xyz[2]);
	}
	if (IsSkinningActive())
		SkinPositions(*m_weights, m_skeleton->GetBoneMatrices(), out, out, count, (CPUFlags & CPU_SSE) != 0);
}

// Checks nothing: the weights must have a range for each of the count positions. In a build
// without L_HAVE_SSE the scalar loop runs whatever sse says.
void L_MeshAttachment::SkinPositions(const L_WeightsDefinition& weights, const L_Matrix* bones, const L_Vector* in, L_Vector* out,
	uint32_t count, bool sse)
{
	if (sse)
		SkinArray<true>(weights, bones, in, out, count);
	else
		SkinArray<false>(weights, bones, in, out, count);
}
