/*
 * Carries the steps the shape kinds share: the framing of a record, the scale bookkeeping and a
 * common velocity response. Read, Write and SetScale do the base's part and leave the kind's part
 * to ReadRecord, WriteRecord and ScaleBy.
 */
#include "L_RigidBodyShape.h"

#include "L_File.h"
#include "L_MaterialManager.h"
#include "L_Material.h"

#include <cmath>

bool L_RigidBodyShape::Read(L_File& file)
{
	uint32_t version = 0;
	float readBounce = 0.0f;
	int32_t kind = -1;
	uint8_t readFlag = 0;
	if (!file.ReadU32(version) || version != RecordVersion || !file.Read(&readBounce, 4, 1) || !file.Read(&kind, 4, 1) ||
		!file.Read(&readFlag, 1, 1))
		return false;
	// The pools copy a shape by its kind: an object must never claim another kind's fields.
	if (kind != m_kind)
		return false;
	// The base fields are set after the kind's record has been read, so a failure here leaves them
	// untouched.
	if (!file.ReadU32(version) || version != RecordVersion || !ReadRecord(file))
		return false;
	bounce = readBounce;
	flag = readFlag;
	m_scale = 1.0f;
	return true;
}

bool L_RigidBodyShape::Write(L_File& file) const
{
	return file.WriteU32(RecordVersion) && file.Write(&bounce, 4, 1) && file.Write(&m_kind, 4, 1) && file.Write(&flag, 1, 1) &&
		file.WriteU32(RecordVersion) && WriteRecord(file);
}

void L_RigidBodyShape::SetDefaults()
{
	bounce = DefaultBounce;
	flag = 1;
	m_scale = 1.0f;
}

void L_RigidBodyShape::Place(const L_Vector&, const L_Quaternion&) {}

void L_RigidBodyShape::SetScale(float scale)
{
	// Written as a negated comparison so that NaN, which compares false, is turned away too.
	if (!(scale > 0.0f) || !std::isfinite(scale))
		return;
	// Going from scale 2 to 3 multiplies the sizes by 1.5.
	ScaleBy(scale / m_scale);
	m_scale = scale;
}

L_Vector L_RigidBodyShape::PushedVelocity(const L_Vector& velocity, const L_Vector& push) const
{
	L_Vector n = push;
	n.Normalize();
	// With bounce 0.95, a push of 0.1 along +z and a velocity of -2 along z, the result is -2 +
	// 1.05 * 2 + 0.1 = 0.2.
	return velocity + n * ((2.0f - bounce) * std::fabs(n.Dot(velocity))) + push;
}

HLMATERIAL L_RigidBodyShape::TakeColourMaterial(L_Color colour)
{
	const HLMATERIAL handle = L_MaterialManager::CreateMaterial();
	if (L_Material* material = L_MaterialManager::GetMaterial(handle))
		material->diffuse = material->ambient = L_ColorFloat(colour);
	return handle;
}

void L_RigidBodyShape::GiveBackMaterial(HLMATERIAL material)
{
	L_MaterialManager::ReleaseMaterial(material);
}
