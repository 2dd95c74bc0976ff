/*
 * Carries one interface call from a plug-in to the host and back, and spells it for the trace. The
 * argument methods append to a fixed array through Next, Run finds the host and lets it dispatch
 * the call, and the host answers through SetOut and SetResult. Out values are written to the
 * caller's variable and also kept in the argument, so that TraceLine, called after the answer,
 * shows what the plug-in will read. Arguments must therefore be added in declared order before
 * Run.
 */
#include "ScriptCall.h"

#include "BattleScriptInterface.h"
#include "L_CodePage.h"
#include "L_Color.h"
#include "L_ColorFloat.h"
#include "L_String.h"
#include "L_Vector.h"
#include "ScriptHost.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
uint32_t ToUnsigned(double value)
{
	// Answers are given as numbers; -1 stands for the all-ones id. Anything outside the range
	// of a 32-bit integer is clamped rather than converted with undefined behaviour.
	if (std::isnan(value))
		return 0;
	if (value <= -2147483648.0)
		return 0x80000000u;
	if (value >= 4294967295.0)
		return 0xFFFFFFFFu;
	// A negative double goes through int32_t because converting it straight to an unsigned type is
	// undefined. So -1.0 becomes 0xFFFFFFFF and 3000000000.0 stays 3000000000, while 5e9 was
	// already clamped above to 0xFFFFFFFF.
	return value < 0 ? uint32_t(int32_t(value)) : uint32_t(value);
}
}

uint32_t ScriptValue::AsUnsigned() const
{
	return kind == ScriptValueKind::Float ? ToUnsigned(number) : bits;
}

ScriptCall::ScriptCall(BattleScriptInterface* game, BattleScriptMethod method) : m_game(game), m_method(method)
{
	// The result's kind comes from the method table and decides later how SetResult stores a
	// number.
	m_result.kind = Info().result;
}

ScriptValue& ScriptCall::Next(ScriptValueKind kind)
{
	// The stubs are generated from the same table as the limit, so this never overflows; the
	// check keeps a hand-written caller from writing past the array.
	if (m_count >= BattleScriptMaxParameters)
		return m_overflow = ScriptValue();
	// The reference points into the call's own array, so callers can fill in the value after Next
	// returns.
	ScriptValue& value = m_arguments[m_count++];
	value.kind = kind;
	return value;
}

void ScriptCall::Unsigned(unsigned int value)
{
	Next(ScriptValueKind::Unsigned).bits = value;
}

void ScriptCall::Int(int value)
{
	Next(ScriptValueKind::Int).bits = uint32_t(value);
}

void ScriptCall::Float(float value)
{
	Next(ScriptValueKind::Float).number = value;
}

void ScriptCall::Bool(bool value)
{
	Next(ScriptValueKind::Bool).bits = value ? 1 : 0;
}

void ScriptCall::Enum(int value)
{
	Next(ScriptValueKind::Enum).bits = uint32_t(value);
}

// Converted here rather than through GetNarrow, whose cached copy would be the host's heap
// hanging from the plug-in's string (a global of the plug-in's, often).
void ScriptCall::Text(const L_String& text)
{
	std::string& narrow = Next(ScriptValueKind::Text).text;
	// Sized at one byte per character before the conversion writes into it, as Windows-1252 is a
	// single-byte code page.
	narrow.assign(text.GetLength(), '\0');
	WideToWindows1252Text(text.GetText(), text.GetLength(), narrow.data());
}

void ScriptCall::Color(const L_Color& color)
{
	Next(ScriptValueKind::Color).bits = color.value;
}

void ScriptCall::ColorFloat(const L_ColorFloat& color)
{
	ScriptValue& value = Next(ScriptValueKind::ColorFloat);
	value.vector[0] = color.r;
	value.vector[1] = color.g;
	value.vector[2] = color.b;
	value.vector[3] = color.a;
}

// Keeps a copy of the components for the trace as well as the address of the caller's vector.
// SetOut and OutCount pass over this kind, so a host that wants to change the vector has to write
// through the pointer itself.
void ScriptCall::Vector(L_Vector& vector)
{
	ScriptValue& value = Next(ScriptValueKind::Vector);
	value.vector[0] = vector.x;
	value.vector[1] = vector.y;
	value.vector[2] = vector.z;
	value.vector[3] = vector.w;
	value.out = &vector;
}

void ScriptCall::OutUnsigned(unsigned int& out)
{
	// The caller's variable is not read; the traced value stays 0 until SetOut.
	Next(ScriptValueKind::OutUnsigned).out = &out;
}

void ScriptCall::OutFloat(float& out)
{
	Next(ScriptValueKind::OutFloat).out = &out;
}

void ScriptCall::Run()
{
	// With no host behind the interface the call does nothing: the result stays zero and the
	// out-parameters are left as they were.
	if (ScriptHost* host = ScriptHost::FromInterface(m_game))
		host->Dispatch(*this);
}

float ScriptCall::FloatArgument(int index) const
{
	if (index >= m_count)
		return 0.0f;
	const ScriptValue& value = m_arguments[index];
	return value.kind == ScriptValueKind::Float ? value.number : float(value.bits);
}

int ScriptCall::OutCount() const
{
	int outs = 0;
	for (int i = 0; i < m_count; ++i)
		if (m_arguments[i].kind == ScriptValueKind::OutUnsigned || m_arguments[i].kind == ScriptValueKind::OutFloat)
			++outs;
	return outs;
}

// Counts outIndex down at each out-parameter and writes at the one where it reaches 0. With outs
// at arguments 1 and 3, index 1 passes argument 1, drops to 0 and writes argument 3. An index
// beyond the last out writes nothing and returns false.
bool ScriptCall::SetOut(int outIndex, double value)
{
	for (int i = 0; i < m_count; ++i)
	{
		ScriptValue& argument = m_arguments[i];
		if (argument.kind != ScriptValueKind::OutUnsigned && argument.kind != ScriptValueKind::OutFloat)
			continue;
		if (outIndex-- != 0)
			continue;
		if (argument.kind == ScriptValueKind::OutUnsigned)
		{
			argument.bits = ToUnsigned(value);
			std::memcpy(argument.out, &argument.bits, sizeof argument.bits);
		}
		else
		{
			argument.number = float(value);
			std::memcpy(argument.out, &argument.number, sizeof argument.number);
		}
		return true;
	}
	return false;
}

// The table's kind chooses the storage: any non-zero number is true for a Bool, a Void method
// ignores the value, and integer kinds go through ToUnsigned, so -1 gives the all-ones id.
void ScriptCall::SetResult(double value)
{
	switch (m_result.kind)
	{
	case ScriptValueKind::Float:
		m_result.number = float(value);
		break;
	case ScriptValueKind::Bool:
		m_result.bits = value != 0.0 ? 1 : 0;
		break;
	case ScriptValueKind::Void:
		break;
	default:
		m_result.bits = ToUnsigned(value);
		break;
	}
}

std::string FormatTraceFloat(float value)
{
	if (std::isnan(value))
		return "nan";
	if (std::isinf(value))
		return value < 0 ? "-inf" : "inf";
	char text[32];
	// Plain digits for the numbers scripts pass (0.0005, 660000.0); exponents only at extremes.
	float magnitude = std::fabs(value);
	bool plain = magnitude == 0.0f || (magnitude >= 1e-6f && magnitude < 1e9f);
	// Without a precision, to_chars gives the shortest digits that read back as the same float,
	// and unlike printf it ignores the locale.
	auto [end, error] = plain ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed) : std::to_chars(text, text + sizeof text, value);
	std::string result(text, error == std::errc() ? end : text);
	// Whole numbers come out bare, so 660000 becomes 660000.0. Text with an exponent already reads
	// as a float and is left alone.
	if (result.find_first_of(".e") == std::string::npos)
		result += ".0";
	return result;
}

std::string FormatTraceUnsigned(uint32_t value)
{
	return value == 0xFFFFFFFFu ? "-1" : std::to_string(value);
}

namespace
{
// A script name between quotes, with quotes, backslashes and control characters escaped so a
// name can never break a trace line in two or fake the end of its argument.
std::string QuoteText(const std::string& text)
{
	std::string quoted = "\"";
	for (char c : text)
	{
		// Where char is signed, a byte such as 0xE9 would be negative and fall below 0x20. As
		// unsigned it passes through unchanged, while a line feed becomes \x0A.
		unsigned char byte = static_cast<unsigned char>(c);
		if (c == '"' || c == '\\')
		{
			quoted += '\\';
			quoted += c;
		}
		else if (byte < 0x20 || byte == 0x7F)
		{
			char escape[8];
			std::snprintf(escape, sizeof escape, "\\x%02X", byte);
			quoted += escape;
		}
		else
			quoted += c;
	}
	return quoted + "\"";
}

std::string FormatValue(const ScriptValue& value)
{
	char text[64];
	switch (value.kind)
	{
	case ScriptValueKind::Unsigned:
		return FormatTraceUnsigned(value.bits);
	case ScriptValueKind::Int:
	case ScriptValueKind::Enum:
		return std::to_string(int32_t(value.bits));
	case ScriptValueKind::Float:
		return FormatTraceFloat(value.number);
	case ScriptValueKind::Bool:
		return value.bits ? "true" : "false";
	case ScriptValueKind::Text:
		return QuoteText(value.text);
	case ScriptValueKind::Color:
		std::snprintf(text, sizeof text, "0x%08X", value.bits);
		return text;
	case ScriptValueKind::ColorFloat:
		return "(" + FormatTraceFloat(value.vector[0]) + ", " + FormatTraceFloat(value.vector[1]) + ", " +
			FormatTraceFloat(value.vector[2]) + ", " + FormatTraceFloat(value.vector[3]) + ")";
	// The fourth component is kept in the value but not shown.
	case ScriptValueKind::Vector:
		return "(" + FormatTraceFloat(value.vector[0]) + ", " + FormatTraceFloat(value.vector[1]) + ", " +
			FormatTraceFloat(value.vector[2]) + ")";
	case ScriptValueKind::OutUnsigned:
		return "&" + FormatTraceUnsigned(value.bits);
	case ScriptValueKind::OutFloat:
		return "&" + FormatTraceFloat(value.number);
	case ScriptValueKind::Void:
		break;
	}
	return "";
}
}

std::string ScriptCall::TraceLine() const
{
	std::string line = Name();
	line += "(";
	for (int i = 0; i < m_count; ++i)
	{
		if (i > 0)
			line += ", ";
		line += FormatValue(m_arguments[i]);
	}
	line += ")";
	// A method without a result ends at the bracket, with no arrow.
	if (HasResult())
		line += " -> " + FormatValue(m_result);
	return line;
}
