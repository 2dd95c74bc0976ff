// Reads arbitrary bytes as a skeleton, a weights file, an animation group, a cloth file, a
// rigid-body record, a mesh or a model definition; the first byte chooses the reader. Nothing
// may read or write outside its buffers, and a damaged file only fails. A cloth that loads is
// stepped once; a definition that loads dispatches each event's data and looks up its groups
// and attachment points, which must all lie within what it read.
#include "L_AnimationEventTable.h"
#include "L_AnimationGroup.h"
#include "L_ClothInstance.h"
#include "L_File.h"
#include "L_MeshData.h"
#include "L_ModelDefinition.h"
#include "L_RigidBodyBox.h"
#include "L_RigidBodyCapsule.h"
#include "L_RigidBodyPlane.h"
#include "L_RigidBodySphere.h"
#include "L_SkeletonDefinition.h"
#include "L_WeightsDefinition.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	L_File file;
	if (!file.OpenMemory(data + 1, size - 1, false))
		return 0;
	switch (data[0] % 7)
	{
	case 0:
	{
		L_SkeletonDefinition skeleton;
		skeleton.Load(file);
		break;
	}
	case 1:
	{
		L_WeightsDefinition weights;
		weights.Load(file);
		break;
	}
	case 2:
	{
		L_AnimationGroup group;
		group.Load(file);
		break;
	}
	case 3:
	{
		L_ClothInstance cloth;
		if (cloth.Load(file, nullptr, 0x212))
			cloth.Step(40, true);
		break;
	}
	case 4:
	{
		// The record's own kind word picks the shape it can be read into.
		L_RigidBodySphere sphere;
		L_RigidBodyBox box;
		L_RigidBodyPlane plane;
		L_RigidBodyCylinder cylinder;
		L_RigidBodyCapsule capsule;
		for (L_RigidBodyShape* shape : std::initializer_list<L_RigidBodyShape*>{&sphere, &box, &plane, &cylinder, &capsule})
		{
			file.Seek(0);
			shape->Read(file);
		}
		break;
	}
	case 5:
	{
		L_MeshData mesh;
		mesh.Load(file);
		break;
	}
	default:
	{
		L_ModelDefinition definition;
		if (!definition.Load(file))
			break;
		L_AnimationEventTable::Init(L_AnimationEventTable::EditorSlotCount);
		for (const L_AnimationEvent& event : definition.events)
			L_AnimationEventTable::Dispatch(definition.GetEventData(event), event.dataSize, nullptr);
		for (uint32_t animation = 0; animation < definition.groupMap.size(); ++animation)
		{
			const L_AnimationGroup* group = definition.GetAnimationGroup(animation);
			if (group != nullptr && group->GetVariantCount() > 0)
				(void)group->GetAnimation(0)->GetEventCount();
		}
		for (uint32_t point = 0; point < definition.attachmentPoints.GetRowCount(); ++point)
			(void)definition.GetAttachmentPoint(point, 0);
		break;
	}
	}
	return 0;
}
