/*
 * Answers the requests of a record's walk from a parsed JSON tree. Three stacks hold the position:
 * the open objects, the names asked for in each, and the path shown in messages. Enter and Leave
 * push and pop them together, and the root has no path part. Lookups go to the innermost object
 * and note the name; CheckMembers compares the members with those notes, so it has to run after
 * the object's fields were walked and before Leave.
 */
#include "EffectJsonReader.h"

#include "L_CodePage.h"
#include "L_Quaternion.h"
#include "L_Vector.h"

#include <nlohmann/json.hpp>

#include <limits>

using Json = nlohmann::json;

namespace
{
// Static because Enter keeps the address in m_objects after it returns.
const Json& Empty()
{
	static const Json empty = Json::object();
	return empty;
}

const Json& Of(const void* value)
{
	return *static_cast<const Json*>(value);
}

// A non-negative number parsed by nlohmann is unsigned, so it is compared as uint64_t before the
// cast; 2^63 would turn negative otherwise. That branch does not test low, which holds because the
// callers pass a low of 0 or less.
bool Integer(const Json& value, int64_t low, int64_t high, int64_t& out)
{
	if (value.is_number_unsigned())
	{
		if (value.get<uint64_t>() > uint64_t(high))
			return false;
		out = int64_t(value.get<uint64_t>());
		return true;
	}
	// A floating-point number is refused even when it is whole: 2.0 is not taken as 2.
	if (!value.is_number_integer())
		return false;
	out = value.get<int64_t>();
	return out >= low && out <= high;
}

bool Floats(const Json& value, float* out, size_t count)
{
	if (!value.is_array() || value.size() != count)
		return false;
	for (size_t i = 0; i < count; ++i)
	{
		if (!value[i].is_number())
			return false;
		out[i] = float(value[i].get<double>());
	}
	return true;
}
}

EffectJsonReader::EffectJsonReader(const void* root, std::string& error) : m_error(error)
{
	m_objects.push_back(root);
	m_asked.emplace_back();
	m_asked.back().insert("format");
}

// The name is noted even when the member is missing. The pointer leads into the caller's tree, so
// that tree must outlive the reader and stay unchanged.
const void* EffectJsonReader::Find(const char* name)
{
	m_asked.back().insert(name);
	const Json& object = Of(m_objects.back());
	const auto it = object.find(name);
	return it != object.end() ? &*it : nullptr;
}

// With sprites[0] and keys[0] open, a fault in uv is reported as "sprites[0].keys[0].uv: " and the
// reason.
bool EffectJsonReader::Fail(const char* name, const std::string& what)
{
	std::string where;
	for (const std::string& part : m_path)
		where += part + ".";
	m_error = where + name + ": " + what;
	return false;
}

bool EffectJsonReader::Refuse(const char* what)
{
	return Fail("version", std::string(what) + " is not one the engine reads");
}

bool EffectJsonReader::Field(const char* name, float& value)
{
	const void* found = Find(name);
	if (found == nullptr)
		return true;
	if (!Of(found).is_number())
		return Fail(name, "a number is expected");
	value = float(Of(found).get<double>());
	return true;
}

bool EffectJsonReader::Field(const char* name, uint8_t& value)
{
	const void* found = Find(name);
	if (found == nullptr)
		return true;
	if (Of(found).is_boolean())
	{
		value = Of(found).get<bool>() ? 1 : 0;
		return true;
	}
	int64_t number;
	if (!Integer(Of(found), 0, 255, number))
		return Fail(name, "true, false or an integer from 0 to 255 is expected");
	value = uint8_t(number);
	return true;
}

bool EffectJsonReader::Field(const char* name, uint32_t& value)
{
	const void* found = Find(name);
	if (found == nullptr)
		return true;
	int64_t number;
	if (!Integer(Of(found), std::numeric_limits<int32_t>::min(), 0xFFFFFFFFll, number))
		return Fail(name, "an integer from -2147483648 to 4294967295 is expected");
	// The cast wraps modulo 2^32, so -1 and 4294967295 both store 0xFFFFFFFF.
	value = uint32_t(number);
	return true;
}

bool EffectJsonReader::Field(const char* name, int32_t& value)
{
	const void* found = Find(name);
	if (found == nullptr)
		return true;
	int64_t number;
	if (!Integer(Of(found), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), number))
		return Fail(name, "an integer from -2147483648 to 2147483647 is expected");
	value = int32_t(number);
	return true;
}

bool EffectJsonReader::Name(const char* name, L_FixedString<31>& text)
{
	const void* found = Find(name);
	if (found == nullptr)
		return true;
	if (!Of(found).is_string())
		return Fail(name, "a text is expected");
	const std::u16string wide = Utf8ToWide(Of(found).get_ref<const std::string&>().c_str());
	// The limit counts UTF-16 units after conversion, not the bytes of the UTF-8 text.
	if (wide.size() > 31)
		return Fail(name, "at most 31 characters fit");
	text.SetWide(wide.c_str(), uint32_t(wide.size()));
	return true;
}

bool EffectJsonReader::Vector3(const char* name, L_Vector& vector)
{
	const void* found = Find(name);
	if (found == nullptr)
		return true;
	float values[3];
	if (!Floats(Of(found), values, 3))
		return Fail(name, "a list of three numbers is expected");
	vector.x = values[0];
	vector.y = values[1];
	vector.z = values[2];
	return true;
}

bool EffectJsonReader::Quaternion(const char* name, L_Quaternion& rotation)
{
	const void* found = Find(name);
	if (found == nullptr)
		return true;
	float values[4];
	if (!Floats(Of(found), values, 4))
		return Fail(name, "a list of four numbers (w, x, y, z) is expected");
	rotation.Set(values[0], values[1], values[2], values[3]);
	return true;
}

// A shorter list sets only the leading values: [0] for eight slots changes the first and leaves
// seven at their defaults. When an element is refused, those before it have already been stored.
bool EffectJsonReader::Integers(const char* name, int32_t* values, uint32_t count)
{
	const void* found = Find(name);
	if (found == nullptr)
		return true;
	const Json& list = Of(found);
	if (!list.is_array() || list.size() > count)
		return Fail(name, "a list of at most " + std::to_string(count) + " integers is expected");
	for (size_t i = 0; i < list.size(); ++i)
	{
		int64_t number;
		if (!Integer(list[i], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), number))
			return Fail(name, "integers from -2147483648 to 2147483647 are expected");
		values[i] = int32_t(number);
	}
	return true;
}

bool EffectJsonReader::IndexList(const char* name, uint32_t& count, int32_t* values, uint32_t capacity)
{
	const void* found = Find(name);
	if (found == nullptr)
		return true;
	if (!Integers(name, values, capacity))
		return false;
	// Set only after Integers has accepted the list, so the count cannot exceed capacity.
	count = uint32_t(Of(found).size());
	return true;
}

bool EffectJsonReader::Count(const char* name, uint32_t& count, uint32_t)
{
	const void* found = Find(name);
	if (found == nullptr)
	{
		// Unlike other missing fields, a missing list does not keep the old value: its count
		// becomes 0, so no items are walked.
		count = 0;
		return true;
	}
	if (!Of(found).is_array() || Of(found).size() > 0xFFFFFFFFu)
		return Fail(name, "a list is expected");
	count = uint32_t(Of(found).size());
	return true;
}

bool EffectJsonReader::Enter(const char* name, int64_t item)
{
	const void* found = Find(name);
	// A missing child is walked as an empty object, so the fields inside it keep their defaults.
	const Json* object = found != nullptr ? &Of(found) : &Empty();
	std::string part = name;
	if (item >= 0)
	{
		if (!object->is_array() || size_t(item) >= object->size())
			return Fail(name, "a list is expected");
		object = &(*object)[size_t(item)];
		part += "[" + std::to_string(item) + "]";
	}
	// This last test comes before the pushes, so a failed Enter leaves the stacks as they were and
	// needs no Leave.
	if (!object->is_object())
		return Fail(part.c_str(), "an object is expected");
	m_objects.push_back(object);
	m_asked.emplace_back();
	m_path.push_back(part);
	return true;
}

void EffectJsonReader::Leave()
{
	m_objects.pop_back();
	m_asked.pop_back();
	m_path.pop_back();
}

// Lists and children count as asked for because Count and Enter look them up through Find in the
// parent object. The first unknown member ends the check with its path.
bool EffectJsonReader::CheckMembers()
{
	for (const auto& member : Of(m_objects.back()).items())
		if (m_asked.back().count(member.key()) == 0)
			return Fail(member.key().c_str(), "no such field here (or the block's version does not store it)");
	return true;
}
