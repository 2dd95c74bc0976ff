// Reads the fields of an effect record from a JSON description: the records' Transfer walks
// with names. A field the description leaves out keeps its default; a list's length is its
// count. A member the walk never asks for (a misspelt name, or a field the block's version does
// not store) is an error, so nothing in a description is silently dropped. Textures are not
// bound (the description only names their rows). Every accessor checks the JSON type first, so
// nlohmann's throwing conversions are never reached.
#pragma once

#include "L_FixedString.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class L_Quaternion;
class L_Vector;

class EffectJsonReader
{
public:
	static constexpr bool Reading = true;
	static constexpr bool BindsResources = false;

	// root is an nlohmann::json object, kept by the caller.
	EffectJsonReader(const void* root, std::string& error);

	bool Field(const char* name, float& value);
	bool Field(const char* name, uint8_t& value);
	bool Field(const char* name, uint32_t& value); // also -1 and the other negative words
	bool Field(const char* name, int32_t& value);
	bool Pad(uint32_t) { return true; }
	bool Name(const char* name, L_FixedString<31>& text);
	bool Vector3(const char* name, L_Vector& vector);
	bool Quaternion(const char* name, L_Quaternion& rotation);
	bool Integers(const char* name, int32_t* values, uint32_t count); // at most count
	bool IndexList(const char* name, uint32_t& count, int32_t* values, uint32_t capacity);
	bool Header(const char* tag, float& version) { return Field("version", version); }
	bool Count(const char* name, uint32_t& count, uint32_t minimumBytes);
	template <typename Each>
	bool Items(const char* name, uint32_t count, Each each)
	{
		for (uint32_t i = 0; i < count; ++i)
		{
			if (!Enter(name, int64_t(i)))
				return false;
			const bool ok = each(i) && CheckMembers();
			Leave();
			if (!ok)
				return false;
		}
		return true;
	}
	template <typename Each>
	bool Child(const char* name, Each each)
	{
		if (!Enter(name, -1))
			return false;
		const bool ok = each() && CheckMembers();
		Leave();
		return ok;
	}
	bool Refuse(const char* what);
	// False when the current object has a member no field asked for; the root's "format" is
	// allowed.
	bool CheckMembers();

private:
	const void* Find(const char* name); // the member of the current object, or null
	bool Fail(const char* name, const std::string& what);
	// Into the object at name (item < 0) or name[item]; a missing object is an empty one.
	bool Enter(const char* name, int64_t item);
	void Leave();

	std::vector<const void*> m_objects;
	std::vector<std::set<std::string>> m_asked; // per open object, the names looked up
	std::vector<std::string> m_path;
	std::string& m_error;
};
