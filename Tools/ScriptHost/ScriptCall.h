// One call of an interface method as the host sees it: the recording stubs fill it with the
// arguments in order, Run hands it to the host that owns the interface object, and the stub
// returns the result the host chose. Out-parameters are written by the host through the
// pointers kept here, and show in the trace with the value written.
#pragma once

#include "BattleScriptTables.h"

#include <cstdint>
#include <string>

class BattleScriptInterface;
class L_String;
class L_Color;
class L_ColorFloat;
class L_Vector;

struct ScriptValue
{
	ScriptValueKind kind = ScriptValueKind::Void;
	uint32_t bits = 0; // Unsigned, Int, Enum, Bool, Color; Float as its value below
	float number = 0.0f; // Float
	float vector[4] = {}; // ColorFloat (r, g, b, a), Vector (x, y, z, w)
	std::string text; // Text, narrow
	void* out = nullptr; // OutUnsigned, OutFloat, Vector: where the host writes

	uint32_t AsUnsigned() const; // a float truncated and clamped to 32 bits
	int32_t AsInt() const { return int32_t(AsUnsigned()); }
};

class ScriptCall
{
public:
	ScriptCall(BattleScriptInterface* game, BattleScriptMethod method);

	// Arguments, in declared order (the stubs' calls).
	void Unsigned(unsigned int value);
	void Int(int value);
	void Float(float value);
	void Bool(bool value);
	void Enum(int value);
	void Text(const L_String& text);
	void Color(const L_Color& color);
	void ColorFloat(const L_ColorFloat& color);
	void Vector(L_Vector& vector);
	void OutUnsigned(unsigned int& out);
	void OutFloat(float& out);

	// Hands the call to the host behind the interface object.
	void Run();

	// The result the host chose (zero unless it set one).
	unsigned int UnsignedResult() const { return m_result.bits; }
	int IntResult() const { return int(m_result.bits); }
	bool BoolResult() const { return m_result.bits != 0; }
	float FloatResult() const { return m_result.number; }

	// The host's side.
	BattleScriptMethod Method() const { return m_method; }
	const BattleScriptMethodInfo& Info() const { return BattleScriptMethods[int(m_method)]; }
	const char* Name() const { return Info().name; }
	int ArgumentCount() const { return m_count; }
	const ScriptValue& Argument(int index) const { return m_arguments[index]; }
	uint32_t UnsignedArgument(int index) const { return index < m_count ? m_arguments[index].AsUnsigned() : 0; }
	float FloatArgument(int index) const;
	const std::string& TextArgument(int index) const { return m_arguments[index].text; }
	// Out-parameters counted from 0 among the outs only; false when there is no such out.
	int OutCount() const;
	bool SetOut(int outIndex, double value);
	void SetResult(double value);
	bool HasResult() const { return Info().result != ScriptValueKind::Void; }

	// "Name(arg, &out, ...)" with " -> result" for a method with a result, after the host ran.
	std::string TraceLine() const;

private:
	ScriptValue& Next(ScriptValueKind kind);

	BattleScriptInterface* m_game;
	BattleScriptMethod m_method;
	int m_count = 0;
	ScriptValue m_arguments[BattleScriptMaxParameters];
	ScriptValue m_result;
	ScriptValue m_overflow; // takes arguments beyond the limit, never read
};

// The trace's spelling of numbers: floats in their shortest exact form with a decimal point
// ("0.1", "1.0"), the all-ones id as -1.
std::string FormatTraceFloat(float value);
std::string FormatTraceUnsigned(uint32_t value);
