// The engine's filtered edit box (L_MFC_FilterEdit) without its window: which typed and pasted
// characters each kind of value takes (free text, signed and unsigned integers, floating point,
// identifiers), and the value written into and read from the text. The widget asks before it
// lets a character or a paste through.
#pragma once

#include "EditState.h"

class FilterEditModel
{
public:
	enum Kind : int32_t
	{
		KindText = 0,
		KindSigned = 1,
		KindUnsigned = 2,
		KindFloat = 3,
		KindIdentifier = 4,
	};
	enum Verdict
	{
		Refuse,
		Accept,
		CheckPaste, // Ctrl+V in a number box: the paste goes through AcceptsPaste first
	};
	static constexpr int32_t DefaultDecimals = 2;

	Kind GetKind() const { return m_kind; }
	void SetKind(Kind kind) { m_kind = kind; } // the widget empties its text
	int32_t GetDecimals() const { return m_decimals; }
	void SetDecimals(int32_t decimals) { m_decimals = decimals < 0 ? 0 : decimals; }

	// A typed character.
	Verdict Typed(const EditState& edit, char16_t ch) const;
	// A paste of text, however it came (Ctrl+V, the context menu, the middle button): true when
	// the text it would leave holds only what the kind takes.
	bool AcceptsPaste(const EditState& edit, const L_String& pasted) const;

	// Values. The writers give false (text untouched) and the readers 0 unless the kind is
	// theirs; an empty text reads as 0.
	bool FormatInt(int32_t value, L_String& text) const;
	bool FormatUnsigned(uint32_t value, L_String& text) const;
	bool FormatFloat(float value, L_String& text) const; // fixed, with the box's decimals
	int32_t ReadInt(const L_String& text) const;
	uint32_t ReadUnsigned(const L_String& text) const;
	float ReadFloat(const L_String& text) const; // carries at most the box's decimals

private:
	bool IsNumber() const { return m_kind == KindSigned || m_kind == KindUnsigned || m_kind == KindFloat; }

	Kind m_kind = KindText;
	int32_t m_decimals = DefaultDecimals;
};
