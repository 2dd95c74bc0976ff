// The engine's text type: UTF-16 characters with a length, a capacity and a narrow
// (Windows-1252) copy built on demand. A growable string owns a heap buffer and grows to
// exactly what an operation needs, never beyond 4096 characters; an L_FixedString keeps its
// buffer inside its owner and never grows. Whatever does not fit is cut at the capacity, and
// the text is always terminated.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <type_traits>

class L_File;
class L_FileCursor;

class L_String
{
public:
	static constexpr uint32_t DefaultCapacity = 64;
	static constexpr uint32_t MaxCapacity = 4096;

	// Life cycle. A narrow text without arguments is taken literally: only a call with
	// arguments formats, so a '%' in a name or path stays a '%'.
	L_String();
	L_String(const L_String& other);
	explicit L_String(char16_t ch);
	explicit L_String(int value);
	explicit L_String(unsigned int value);
	L_String(float value, int decimals);
	L_String(const char* text);
	L_String(const char16_t* text);
	template <typename... Arguments>
	explicit L_String(const char* format, Arguments... arguments);
	template <typename... Arguments>
	explicit L_String(const char16_t* format, Arguments... arguments); // %s takes a char16_t text
	~L_String();
	L_String& operator=(const L_String& other);

	// Assignment; each returns the new length.
	uint32_t Copy(const L_String& other);
	uint32_t SetNarrow(const char* text); // Windows-1252
	uint32_t SetNarrow(const char* text, uint32_t count);
	uint32_t SetWide(const char16_t* text);
	uint32_t SetWide(const char16_t* text, uint32_t count);
	uint32_t SetChar(char16_t ch); // 0 gives the empty string
	uint32_t SetInt(int32_t value); // needs a capacity of 33, else empty
	uint32_t SetUnsigned(uint32_t value);
	uint32_t SetFloat(float value, int decimals); // trailing zeros dropped, "2.0" kept
	uint32_t Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
	uint32_t FormatV(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));
	// A UTF-16 format, read as FormatWideV in L_WideString.h reads it; the same rules of capacity.
	uint32_t FormatWideV(const char16_t* format, va_list arguments);
	void Clear();
	bool PasteFromClipboard(); // false when the clipboard holds no text
	uint32_t UpdateLength(); // recounts up to the first NUL
	bool Reserve(uint32_t capacity); // false when not growable or above 4096

	// Access.
	uint32_t GetLength() const { return m_length; }
	uint32_t GetCapacity() const { return m_capacity; }
	bool IsEmpty() const { return m_length == 0; }
	bool IsGrowable() const { return m_growable; }
	const char16_t* GetText() const { return m_buffer; }
	char16_t* GetBuffer()
	{
		m_narrowValid = false;
		return m_buffer;
	} // call UpdateLength after writing
	char16_t operator[](uint32_t index) const { return m_buffer[index]; }
	const char* GetNarrow() const; // Windows-1252 copy, rebuilt when stale

	// Search. Positions are 0-based, -1 is absent; start -1 means the natural end.
	int Find(int start, char16_t ch, bool caseSensitive = true) const;
	int ReverseFind(int start, char16_t ch, bool caseSensitive = true) const;
	int FindString(int start, const L_String& pattern, bool caseSensitive = true) const;
	int ReverseFindString(int start, const L_String& pattern, bool caseSensitive = true) const;
	int Compare(const L_String& other, bool caseSensitive = true) const;
	bool operator==(const L_String& other) const;
	bool operator!=(const L_String& other) const { return !(*this == other); }
	// At most one '*' (any run, also empty) is meaningful; '?' is one character. Case-sensitive.
	static bool MatchWildcard(const L_String& pattern, const L_String& name);

	// Editing; each returns the new length where a result is given.
	uint32_t Append(const L_String& other); // also of itself
	uint32_t AppendNarrow(const char* text);
	uint32_t AppendWide(const char16_t* text);
	uint32_t AppendChar(char16_t ch);
	uint32_t Insert(const L_String& other, uint32_t index);
	void Erase(uint32_t index, uint32_t count);
	void Crop(int last, int first); // keeps first..last inclusive
	int Replace(const L_String& find, const L_String& replacement, bool caseSensitive = true);
	void ToUpper();
	void ToLower();
	void TrimLeft(const L_String& set);
	void TrimRight(const L_String& set);
	void Trim(const L_String& set);
	void TrimRightChar(char16_t ch);
	void TrimWhitespace(); // " \t\n\f\r" on both sides

	// Numbers, as wcstol / wcstoul / wcstod in the "C" locale with a 32-bit long; 0 when empty.
	int32_t ToInt() const;
	uint32_t ToUnsigned() const;
	float ToFloat() const;

	// Paths: '\' is the separator and '.' the extension mark; searches run from the end.
	bool IsAbsolutePath() const; // "\...", "X:\..." or a POSIX "/..."
	void GetExtension(L_String& out) const;
	void GetFileName(L_String& out, bool keepExtension) const;
	void GetDirectory(L_String& out, bool withBackslash) const;
	void SetExtension(const L_String& extension);
	void AddTrailingBackslash();
	void SetStartDirectory();

	// Serial form: a narrow flag byte (0: UTF-16 units follow, 1: Windows-1252 bytes follow;
	// Write always writes 0), a u32 count of units including the terminator (0 for the empty
	// string, then nothing follows), then the units. Read refuses a count the string cannot hold
	// (and any flag but 0 and 1), and forces the terminator; on false the string is empty.
	bool Write(L_File& file) const;
	bool Read(L_File& file);
	bool Read(L_FileCursor& cursor);
	// Passes over one serial string, refusing what Read into a growable string refuses.
	static bool Skip(L_File& file);
	static bool Skip(L_FileCursor& cursor);

protected:
	// The base of L_FixedString: an empty string over the caller's buffer of capacity + 1.
	L_String(uint32_t capacity, char16_t* buffer, bool growable);
	// The wide-format constructors' way to FormatWideV.
	uint32_t FormatWide(const char16_t* format, ...);

private:
	friend uint32_t ListElementHeapBytes(const L_String& text);

	// Inline: every assignment passes through both, a number or a row value at a time.
	uint32_t FitLength(uint32_t wanted) // grows when it may, then the length that fits
	{
		if (wanted > m_capacity)
			Reserve(wanted < MaxCapacity ? wanted : MaxCapacity);
		return wanted < m_capacity ? wanted : m_capacity;
	}
	void Terminate(uint32_t length)
	{
		m_length = length;
		m_buffer[length] = 0;
		m_narrowValid = false;
	}
	uint32_t SetNumberText(const char16_t* text, uint32_t count);
	uint32_t SetAsciiText(const char* text, uint32_t count);
	template <class Source>
	bool ReadFrom(Source& source);

	uint32_t m_capacity;
	char16_t* m_buffer;
	uint32_t m_length;
	bool m_growable;
	mutable bool m_narrowValid;
	mutable char* m_narrow;
};

// Where L_String::PasteFromClipboard gets its text: the editor installs its clipboard, tests a
// stub. Returns false when there is no text. Null restores the default, which has none.
using ClipboardTextReader = bool (*)(L_String& text);
ClipboardTextReader SetClipboardTextReader(ClipboardTextReader reader);

// Bytes of the heap that a string owns, for memory estimates of the lists that hold strings.
uint32_t ListElementHeapBytes(const L_String& text);

template <typename... Arguments>
L_String::L_String(const char* format, Arguments... arguments) : L_String()
{
	static_assert((std::is_scalar_v<Arguments> && ...), "format arguments are numbers and pointers (GetNarrow() for a string)");
	Format(format, arguments...);
}

template <typename... Arguments>
L_String::L_String(const char16_t* format, Arguments... arguments) : L_String()
{
	static_assert((std::is_scalar_v<Arguments> && ...), "format arguments are numbers and pointers (GetText() for a string)");
	FormatWide(format, arguments...);
}
