// Vertex declarations for drawing from several streams, built from one FVF code per stream and
// handed out by L_VertexDeclarationManager.
#pragma once

#include "L_ResourcePool.h"
#include "RenderDevice.h"

class L_VertexDeclaration
{
public:
	static constexpr uint32_t MaxStreams = 16;
	static constexpr uint32_t MaxElements = 16; // besides the end marker

	// fvfs: one code per stream, ended by 0 (or after 16 streams).
	bool Create(const uint32_t* fvfs);
	void Kill();

	// The element list of a stream list, with the end marker; false when it needs more than
	// MaxElements elements or the list is empty.
	static bool BuildElements(const uint32_t* fvfs, D3DVERTEXELEMENT9 (&elements)[MaxElements + 1]);

	RenderVertexDeclaration* declaration = nullptr;
};

class L_VertexDeclarationManager
{
public:
	static constexpr uint32_t PoolSize = 64;

	static void Init();
	static void Kill();
	static HLVERTEXDECLARATION CreateDeclaration(const uint32_t* fvfs);
	static void ReleaseDeclaration(HLVERTEXDECLARATION handle);
	static L_VertexDeclaration* GetObject(HLVERTEXDECLARATION handle);
};
