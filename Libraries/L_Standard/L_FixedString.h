// A string of fixed capacity N whose buffer lies inside its owner, so names and paths held in
// records need no heap block (only the narrow copy, when asked for). It never grows: longer
// text is cut at N. Capacity 260 is the length of every path.
#pragma once

#include "L_String.h"

template <uint32_t N>
class L_FixedString : public L_String
{
public:
	L_FixedString() : L_String(N, m_storage, false) {}
	L_FixedString(const L_FixedString& other) : L_String(N, m_storage, false) { Copy(other); }
	L_FixedString(const L_String& other) : L_String(N, m_storage, false) { Copy(other); }
	explicit L_FixedString(char16_t ch) : L_String(N, m_storage, false) { SetChar(ch); }
	// A narrow character is sign-extended, as the original did.
	explicit L_FixedString(char ch) : L_String(N, m_storage, false) { SetChar(char16_t(int16_t(ch))); }
	L_FixedString(const char* text) : L_String(N, m_storage, false) { SetNarrow(text); }
	L_FixedString(const char16_t* text) : L_String(N, m_storage, false) { SetWide(text); }
	template <typename... Arguments>
	explicit L_FixedString(const char* format, Arguments... arguments) : L_String(N, m_storage, false)
	{
		static_assert((std::is_scalar_v<Arguments> && ...), "format arguments are numbers and pointers");
		Format(format, arguments...);
	}
	template <typename... Arguments>
	explicit L_FixedString(const char16_t* format, Arguments... arguments) : L_String(N, m_storage, false)
	{
		static_assert((std::is_scalar_v<Arguments> && ...), "format arguments are numbers and pointers");
		FormatWide(format, arguments...);
	}

	L_FixedString& operator=(const L_FixedString& other)
	{
		Copy(other);
		return *this;
	}
	L_FixedString& operator=(const L_String& other)
	{
		Copy(other);
		return *this;
	}

private:
	char16_t m_storage[N + 1];
};

using L_PathString = L_FixedString<260>;
