// One cloth: a rectangular grid of particles joined by springs, pulled by gravity and wind,
// held at pinned nodes that its model moves, and kept out of the model's rigid bodies. Loaded
// from a cloth file (versions 100 to 103) and stepped in fixed sub-steps on its own clock. Its
// vertex and index buffers and material are prepared for drawing; nothing draws them yet.
#pragma once

#include "L_ClothRecords.h"
#include "L_Color.h"
#include "L_ColorFloat.h"
#include "L_OrientedBox.h"
#include "L_PointerList.h"
#include "L_ResourcePool.h"
#include "L_UVAnimationInstance.h"
#include "L_ValueList.h"
#include "L_VertexFormat.h"

#include <cstdint>
#include <memory>

class L_ArchiveStreamSource;
class L_File;
class L_RigidBodyShape;

class L_ClothInstance
{
public:
	static constexpr uint32_t OldestVersion = 100;
	static constexpr uint32_t NewestVersion = 103;
	static constexpr int Stages = 8;
	// Both sides of every node are addressed by the 16-bit index buffer.
	static constexpr uint32_t MaximumNodes = 32768;

	L_ClothInstance();
	~L_ClothInstance();
	L_ClothInstance(const L_ClothInstance&) = delete;
	L_ClothInstance& operator=(const L_ClothInstance&) = delete;

	// Life. Reset gives back buffers, material and UV animations and restores the defaults.
	// Load reads a cloth file of versions 100 to 103 (materials of record 102 come from the
	// archive); on failure the instance is reset and the message says why.
	void Reset();
	bool Load(L_File& file, L_ArchiveStreamSource* materials, uint32_t vertexFormat);
	bool IsLoaded() const { return m_loaded; }
	static const char* GetLoadError();

	// Simulation: the number of sub-steps in which an acceleration had to be clamped.
	uint16_t Step(uint32_t milliseconds, bool subdivide);

	// Pins: the pinned node (R of the stored index) and the pin's value, walked in order;
	// false after the last.
	bool FirstPin(uint32_t& node, uint32_t& value);
	bool NextPin(uint32_t& node, uint32_t& value);

	// Collision shapes (not owned) and the look.
	void AddCollisionShape(L_RigidBodyShape* shape);
	void SetSpringScale(float scale);
	void SetColour(const L_Vector& colour, int32_t value);
	void SetMaterialValue(int32_t value);
	void SetAlpha(float alpha);
	void RefreshMaterial(bool takeColours);
	// The six packed colours: the five a model's animation keys drive, then its texture factor;
	// and the value its keys drive. Each change marks the material dirty.
	static constexpr uint32_t KeyColourCount = 5;
	static constexpr uint32_t TextureFactorColour = 5;
	void SetPackedColour(uint32_t i, L_Color colour);
	void SetColourScale(float value);
	void SetStageUVAnimation(int32_t number, uint32_t stage);

	// Queries.
	uint32_t GetNodeCount() const { return m_nodeCount; }
	L_ClothNode* GetNodes() { return m_nodes.get(); }
	const L_ClothNode* GetNodes() const { return m_nodes.get(); }
	uint32_t GetSpringCount() const { return m_springCount; }
	const L_ClothSpring* GetSprings() const { return m_springs.get(); }
	L_ClothParameters& GetParameters() { return m_parameters; }
	const L_ClothParameters& GetParameters() const { return m_parameters; }
	uint32_t GetPinCount() const { return m_pins.GetCount(); }
	uint32_t GetIndexCount() const { return m_indexCount; }
	uint32_t GetVertexCount() const { return m_vertexCount; }
	uint32_t GetClock() const { return m_clock; }
	uint32_t GetSerialNumber() const { return m_serial; }
	int32_t GetStageUVAnimation(uint32_t stage) const { return stage < Stages ? m_uvNumbers[stage] : -1; }
	uint32_t GetStageCount() const { return m_stageCount; }
	HLMATERIAL GetMaterial() const { return m_material; }
	uint32_t GetMaterialNumber() const { return m_materialNumber; }
	const L_OrientedBox& GetBounds() const { return m_bounds; }
	HLVERTEXBUFFER GetTexCoordBuffer(int set) const { return set >= 0 && set < L_VertexFormat::TextureSets ? m_texCoordBuffers[set] : nullptr; }
	HLINDEXBUFFER GetIndexBuffer() const { return m_indexBuffer; }
	uint32_t GetHeaderValue() const { return m_headerValue; }
	L_Color GetPackedColour(uint32_t i) const { return i <= TextureFactorColour ? m_packedColours[i] : L_Color(0u); }
	float GetColourScale() const { return m_colourScale; }
	const L_Vector& GetColour() const { return m_colour; }
	bool IsMaterialDirty() const { return m_materialDirty; }

private:
	// The steps of Step.
	void ComputeForces();
	void ApplyExternalForces();
	void ApplySprings(int level);
	void ApplySelfCollision();
	bool Integrate(uint32_t milliseconds);
	void UpdateBounds();
	void CollideWithBodies();
	void UpdateNormals();

	// Loading (L_ClothFile.cpp).
	bool Read(L_File& file, uint32_t version, L_ArchiveStreamSource* materials);
	bool ReadHeader(L_File& file);
	bool ReadNodes(L_File& file, uint32_t version);
	bool ReadSprings(L_File& file, uint32_t version);
	bool ReadParameters(L_File& file, uint32_t version);
	bool ReadMaterialRecord(L_File& file, uint32_t version, L_ArchiveStreamSource* materials);
	bool Finish(uint32_t version);
	bool CheckPins() const;
	void ConvertPins();
	bool CreateBuffers();
	void ReleaseBuffers();
	void FillTexCoords();
	void ReleaseUVAnimations();

	// Render buffers: a stream per component of the cloth format, and the indices.
	HLVERTEXBUFFER m_positionBuffer = nullptr;
	HLVERTEXBUFFER m_normalBuffer = nullptr;
	HLVERTEXBUFFER m_diffuseBuffer = nullptr;
	HLVERTEXBUFFER m_specularBuffer = nullptr;
	HLVERTEXBUFFER m_texCoordBuffers[L_VertexFormat::TextureSets] = {};
	HLINDEXBUFFER m_indexBuffer = nullptr;
	L_VertexFormat m_format;

	// What the file held.
	uint32_t m_indexCount = 0;
	uint32_t m_vertexCount = 0; // front and back: twice the nodes
	uint32_t m_headerValue = 0; // kept
	uint8_t m_headerByte = 0; // kept; 1 once loaded
	bool m_loaded = false;
	bool m_materialDirty = false;
	std::unique_ptr<L_ClothSpring[]> m_springs;
	uint32_t m_springCount = 0;
	std::unique_ptr<L_ClothNode[]> m_nodes;
	uint32_t m_nodeCount = 0;
	uint32_t m_serial = 0;
	float m_springScale = 1.0f;
	L_ValueList<L_ClothPin> m_pins;
	L_ValueList<L_ClothPin>::Node* m_pinCursor = nullptr;
	L_PointerList m_shapes; // L_RigidBodyShape values
	L_ClothParameters m_parameters;

	// The look.
	L_Vector m_colour{1.0f, 1.0f, 1.0f, 1.0f};
	int32_t m_colourValue = 0;
	int32_t m_materialValue = 0;
	L_ColorFloat m_materialColours[4]; // diffuse, specular, ambient, emissive
	float m_materialPower = 0.0f;
	L_Color m_packedColours[TextureFactorColour + 1];
	float m_colourScale = 1.0f;

	// Time, bounds and texture stages.
	uint32_t m_clock = 0;
	L_OrientedBox m_bounds;
	int32_t m_uvNumbers[Stages];
	L_UVAnimationInstance m_uvInstances[Stages];
	L_PointerListNode* m_uvNodes[Stages] = {}; // the cache references the stages hold
	uint32_t m_stageCount = 0;
	uint32_t m_materialNumber = 0;
	HLMATERIAL m_material = nullptr;
};
