// The family of simple solids that keep a model's cloth out of its body: spheres, boxes,
// planes, cylinders and capsules. A model definition stores them; each model instance moves
// its own copies (from L_RigidBodyShapePools) with its bones, and a cloth pushes its particles
// out of the shapes near it.
#pragma once

#include "L_Color.h"
#include "L_ResourcePool.h"
#include "L_Vector.h"

#include <cstdint>

class L_File;
class L_Quaternion;
class L_OrientedBox;

class L_RigidBodyShape
{
public:
	enum Kind : int32_t
	{
		KindSphere = 0,
		KindBox = 1,
		KindPlane = 2,
		KindCylinder = 3,
		KindCapsule = 4
	};
	static constexpr uint32_t RecordVersion = 100; // of the base and of every kind's record
	static constexpr float DefaultBounce = 0.95f;

	virtual ~L_RigidBodyShape() = default;

	// File form: the base record (version, bounce, kind, flag), then the kind's record. Reading
	// sets the scale to 1.0 first; it fails on a short read, a version other than 100 or a
	// kind other than the object's own, and changes nothing of the shape then.
	bool Read(L_File& file);
	bool Write(L_File& file) const;

	// Base defaults (bounce 0.95, scale 1.0, flag 1) and the kind's.
	virtual void SetDefaults();

	// Drawing under the shape's own world matrix; the solid form takes a material of the
	// shape's colour for the draw.
	virtual void DrawWire() const = 0;
	virtual void DrawSolid() const = 0;

	// Collision: whether the shape may touch a cloth in the box, and the push and velocity
	// response of a particle inside; a miss returns false and leaves both outputs alone.
	virtual bool OverlapsBounds(const L_OrientedBox& bounds) const = 0;
	virtual bool Collide(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response) const = 0;

	// Sizes are scaled by scale / the scale they were last set for. A scale that is not a
	// positive finite number is ignored: it would poison every later scaling.
	void SetScale(float scale);
	// Where the model put the shape this update: a sphere takes the centre; boxes, cylinders and
	// capsules the centre and the rotation; a plane stays where it is.
	virtual void Place(const L_Vector& centre, const L_Quaternion& rotation);

	int32_t GetKind() const { return m_kind; }
	float GetScale() const { return m_scale; }

	float bounce = DefaultBounce; // the velocity response uses 2 - bounce
	uint8_t flag = 1; // read, written and kept

protected:
	explicit L_RigidBodyShape(Kind kind) : m_kind(kind) {}
	L_RigidBodyShape(const L_RigidBodyShape&) = default;
	L_RigidBodyShape& operator=(const L_RigidBodyShape&) = default;

	// The kind's record after its version word; a reader fills the shape only when whole.
	virtual bool ReadRecord(L_File& file) = 0;
	virtual bool WriteRecord(L_File& file) const = 0;
	virtual void ScaleBy(float factor) = 0;

	// V + (2 - bounce) |n . V| n + push, n the push's direction: the response of the shapes
	// that push along their surface normal.
	L_Vector PushedVelocity(const L_Vector& velocity, const L_Vector& push) const;
	// A material of the colour (diffuse and ambient) for one solid draw, given back after it.
	static HLMATERIAL TakeColourMaterial(L_Color colour);
	static void GiveBackMaterial(HLMATERIAL material);

private:
	int32_t m_kind;
	float m_scale = 1.0f;
};
