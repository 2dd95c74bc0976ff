// Collision of cloth particles with rigid bodies: the shapes of a cloth that may touch its
// bounds are gathered into one shared candidate list, then every particle is tested against
// them. Runs on one thread only.
#pragma once

class L_OrientedBox;
class L_PointerList;
class L_Vector;

// Empties the candidate list and fills it with the shapes of the list (L_RigidBodyShape
// values) that overlap the bounds; true when any did.
bool GatherCollisionShapes(const L_OrientedBox& bounds, L_PointerList& shapes);
// Every candidate's collision: the pushes of the hits added, their velocities averaged. With no
// candidates, false and zero outputs; with no hit, false and the outputs as they were.
bool CollideWithShapes(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response);
void ClearCollisionShapes();
