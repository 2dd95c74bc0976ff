#!/usr/bin/env python3
"""Writes the game interface's C++ from its two checked-in tables.

    generate_interface.py contract METHODS.csv EVENTS.csv EXPORTS.csv TEMPLATE.h.in VERSION.in OUTDIR
        BattleScriptInterface.h (the template with the method declarations filled in),
        BattleScriptEnums.h (BSEvent and the other enumerations of the signatures),
        BattleScriptPlugin.version (the plug-ins' version script: the version template with the
        header's exported members filled in) and BattleScriptHeader.exports (the same members
        as a --dynamic-list, for a program that compiles the header without loading plug-ins).
    generate_interface.py host METHODS.csv EVENTS.csv OUTDIR
        BattleScriptTables.h/.cpp (method and event tables), BattleScriptStubs.cpp (one
        recording stub per method), BattleScriptHost.exports (the host's --dynamic-list) and
        BattleScriptExercise.cpp (a call of every method, for the host's tests).

The tables are checked against the counts the game's header is known to have; a table that
lost or gained a row stops the build.
"""
import csv
import os
import re
import sys

EXPECTED_ROWS = 438
EXPECTED_NAMES = 432
EXPECTED_OVERLOADS = 6
EXPECTED_RESULTS = {"void": 414, "unsigned int": 11, "bool": 11, "int": 1, "float": 1}
EXPECTED_HEADER_EXPORTS = 9
MAX_PARAMETERS = 11

# Parameter type -> (value kind in the host's tables, how the host's stub records it).
SCALARS = {
    "unsigned int": ("Unsigned", "Unsigned"),
    "int": ("Int", "Int"),
    "float": ("Float", "Float"),
    "bool": ("Bool", "Bool"),
    "const L_String&": ("Text", "Text"),
    "const L_Color&": ("Color", "Color"),
    "const L_ColorFloat&": ("ColorFloat", "ColorFloat"),
    "L_Vector&": ("Vector", "Vector"),
    "unsigned int&": ("OutUnsigned", "OutUnsigned"),
    "float&": ("OutFloat", "OutFloat"),
}
ENUM_PATTERN = re.compile(r"^(Enum_\w+|BSEvent|BSE_OPERATORS|ENUM_UNITORDERTYPE|AI_\w+)$")
RESULT_KINDS = {"void": "Void", "unsigned int": "Unsigned", "bool": "Bool", "int": "Int", "float": "Float"}


def fail(message):
    sys.stderr.write("generate_interface: %s\n" % message)
    sys.exit(1)


def read_rows(path):
    with open(path, newline="") as f:
        lines = [line for line in f if line.strip() and not line.startswith("#")]
    return list(csv.DictReader(lines))


def read_methods(path):
    methods = []
    for row in read_rows(path):
        parameters = [p.strip() for p in row["parameters"].split(";") if p.strip()]
        for p in parameters:
            if p not in SCALARS and not ENUM_PATTERN.match(p):
                fail("%s: unknown parameter type '%s'" % (row["method"], p))
        if row["result"] not in RESULT_KINDS:
            fail("%s: unknown result type '%s'" % (row["method"], row["result"]))
        if len(parameters) > MAX_PARAMETERS:
            fail("%s: more than %d parameters" % (row["method"], MAX_PARAMETERS))
        methods.append({"family": row["family"], "name": row["method"], "result": row["result"],
                        "parameters": parameters})
    check_counts(methods)
    # Overloads get numbered identifiers in the host's tables: the first keeps the plain name.
    seen = {}
    for m in methods:
        seen[m["name"]] = seen.get(m["name"], 0) + 1
        m["id"] = m["name"] if seen[m["name"]] == 1 else "%s_%d" % (m["name"], seen[m["name"]])
    return methods


def check_counts(methods):
    if len(methods) != EXPECTED_ROWS:
        fail("%d method rows, expected %d" % (len(methods), EXPECTED_ROWS))
    names = {m["name"] for m in methods}
    if len(names) != EXPECTED_NAMES:
        fail("%d method names, expected %d" % (len(names), EXPECTED_NAMES))
    signatures = {(m["name"], tuple(m["parameters"])) for m in methods}
    if len(signatures) != len(methods):
        fail("a signature is listed twice")
    results = {}
    for m in methods:
        results[m["result"]] = results.get(m["result"], 0) + 1
    if results != EXPECTED_RESULTS:
        fail("result types %s, expected %s" % (results, EXPECTED_RESULTS))
    overloads = len(methods) - len(names)
    if overloads != EXPECTED_OVERLOADS:
        fail("%d overloads, expected %d" % (overloads, EXPECTED_OVERLOADS))


def read_header_exports(path):
    members = [row["member"].strip() for row in read_rows(path)]
    if len(members) != EXPECTED_HEADER_EXPORTS:
        fail("%d exported header members, expected %d" % (len(members), EXPECTED_HEADER_EXPORTS))
    if len(set(members)) != len(members):
        fail("an exported header member is listed twice")
    for member in members:
        if not member.startswith("BattleScriptInterface::") or '"' in member:
            fail("'%s' is no member of BattleScriptInterface" % member)
    return members


def read_events(path, methods):
    by_name = {}
    for m in methods:
        by_name.setdefault(m["name"], m)
    events = []
    for row in read_rows(path):
        code = int(row["code"])
        registration = row["registration"]
        if registration and registration not in by_name:
            fail("event %d: unknown registration %s" % (code, registration))
        arguments = len(by_name[registration]["parameters"]) if registration else 0
        sources = []
        for key in ("p1", "p2"):
            value = row[key]
            if value == "-":
                sources.append(("Unused", 0))
            elif value.startswith("arg"):
                index = int(value[3:])
                if index >= arguments:
                    fail("event %d: %s takes argument %d of %d" % (code, key, index, arguments))
                sources.append(("Argument", index))
            else:
                sources.append(("Constant", int(value)))
        events.append({"code": code, "name": row["enumerator"], "registration": registration,
                       "sources": sources})
    codes = [e["code"] for e in events]
    if len(set(codes)) != len(codes):
        fail("an event code is listed twice")
    return events


def enum_types(methods):
    found = set()
    for m in methods:
        for p in m["parameters"]:
            if ENUM_PATTERN.match(p):
                found.add(p)
    return sorted(found)


def parameter_list(parameters, named):
    parts = []
    for i, p in enumerate(parameters):
        parts.append("%s a%d" % (p, i) if named else p)
    return ", ".join(parts)


def demangled(parameter):
    # The demangler writes "const T&" as "T const&".
    if parameter.startswith("const ") and parameter.endswith("&"):
        return parameter[len("const "):-1] + " const&"
    return parameter


def write_if_changed(path, text):
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w") as f:
        f.write(text)


GENERATED = "// Generated by Tools/InterfaceGenerator/generate_interface.py from %s. Do not edit.\n"


def contract(methods, events, exports, template_path, version_path, out_dir):
    lines = []
    family = None
    for m in methods:
        if m["family"] != family:
            family = m["family"]
            lines.append("%s// %s" % ("\n" if lines else "", family))
        lines.append("%s %s(%s);" % (m["result"], m["name"], parameter_list(m["parameters"], False)))
    with open(template_path) as f:
        template = f.read()
    if "@METHOD_DECLARATIONS@" not in template:
        fail("template has no @METHOD_DECLARATIONS@")
    indent = "\t"
    body = "\n".join((indent + line) if line.strip() else "" for line in "\n".join(lines).split("\n"))
    header = template.replace("\t@METHOD_DECLARATIONS@", body)
    write_if_changed(os.path.join(out_dir, "BattleScriptInterface.h"),
                     GENERATED % "Scripts/Framework/Contract/BattleScriptInterface.h.in" + header)

    out = [GENERATED % "Scripts/Framework/Contract/BattleScriptEvents.csv",
           "// The game's enumerations. The plug-ins only pass numbers, so most carry no named",
           "// values; all have a fixed underlying type, so any number of it is a valid value.",
           "#pragma once", "",
           "// The codes the game delivers to a plug-in's Event.",
           "enum BSEvent : int", "{"]
    for e in events:
        if e["name"]:
            out.append("\t%s = %d," % (e["name"], e["code"]))
    out += ["};", ""]
    for name in enum_types(methods):
        if name != "BSEvent":
            out.append("enum %s : int" % name)
            out.append("{")
            out.append("};")
    out.append("")
    write_if_changed(os.path.join(out_dir, "BattleScriptEnums.h"), "\n".join(out))

    # The header's exported members: the plug-ins' version script lists them beside the entry
    # points, and a program that compiles the header exports them through a dynamic list.
    with open(version_path) as f:
        version = f.read()
    if "\t\t\t@HEADER_EXPORTS@\n" not in version:
        fail("version template has no @HEADER_EXPORTS@ line")
    members = "".join('\t\t\t"%s";\n' % member for member in exports)
    write_if_changed(os.path.join(out_dir, "BattleScriptPlugin.version"),
                     "/* Generated by Tools/InterfaceGenerator/generate_interface.py from "
                     "Scripts/Framework/Contract/BattleScriptPlugin.version.in. Do not edit. */\n" +
                     version.replace("\t\t\t@HEADER_EXPORTS@\n", members))
    x = ["# Generated by Tools/InterfaceGenerator/generate_interface.py from",
         "# Scripts/Framework/Contract/BattleScriptHeaderExports.csv. Do not edit.",
         "# What a program that compiles the interface header exports, as every plug-in does: the",
         "# members the header defines.",
         "{", '\textern "C++" {']
    x += ['\t\t"%s";' % member for member in exports]
    x += ["\t};", "};", ""]
    write_if_changed(os.path.join(out_dir, "BattleScriptHeader.exports"), "\n".join(x))


def host(methods, events, out_dir):
    ids = {}
    for m in methods:
        ids.setdefault(m["name"], m["id"])

    h = [GENERATED % "Scripts/Framework/Contract/BattleScriptMethods.csv",
         "// The interface's methods and event codes as data, for the stand-in game host.",
         "#pragma once", "", "#include <cstdint>", "",
         "// What a parameter or result of an interface method carries.",
         "enum class ScriptValueKind : uint8_t",
         "{",
         "\tVoid, Unsigned, Int, Float, Bool, Enum, Text, Color, ColorFloat, Vector, OutUnsigned, OutFloat,",
         "};", "",
         "// One per signature; overloads after the first carry a number.",
         "enum class BattleScriptMethod : uint16_t",
         "{"]
    for m in methods:
        h.append("\t%s," % m["id"])
    h += ["};", "",
          "constexpr int BattleScriptMethodCount = %d;" % len(methods),
          "constexpr int BattleScriptMaxParameters = %d;" % MAX_PARAMETERS, "",
          "struct BattleScriptMethodInfo",
          "{",
          "\tconst char* name;        // as declared; overloads share it",
          "\tconst char* declaration; // name and parameter types",
          "\tScriptValueKind result;",
          "\tuint8_t parameterCount;",
          "\tScriptValueKind parameters[BattleScriptMaxParameters];",
          "};", "",
          "// Where an event's p1 or p2 comes from when its registration fires.",
          "struct BattleScriptEventNumber",
          "{",
          "\tenum Source : uint8_t { Unused, Argument, Constant } source;",
          "\tuint32_t value; // the argument's index or the constant",
          "};", "",
          "struct BattleScriptEventInfo",
          "{",
          "\tint code;",
          "\tconst char* name;         // empty for a code without a name",
          "\tint registration;         // a BattleScriptMethod, or -1 when nothing arms the code",
          "\tBattleScriptEventNumber p1;",
          "\tBattleScriptEventNumber p2;",
          "};", "",
          "extern const BattleScriptMethodInfo BattleScriptMethods[BattleScriptMethodCount];",
          "constexpr int BattleScriptEventCount = %d;" % len(events),
          "extern const BattleScriptEventInfo BattleScriptEvents[BattleScriptEventCount];", ""]
    write_if_changed(os.path.join(out_dir, "BattleScriptTables.h"), "\n".join(h))

    c = [GENERATED % "Scripts/Framework/Contract/BattleScriptMethods.csv and BattleScriptEvents.csv",
         '#include "BattleScriptTables.h"', "",
         "const BattleScriptMethodInfo BattleScriptMethods[BattleScriptMethodCount] = {"]
    for m in methods:
        kinds = ", ".join("ScriptValueKind::%s" % value_kind(p) for p in m["parameters"])
        c.append('\t{"%s", "%s(%s)", ScriptValueKind::%s, %d, {%s}},' % (
            m["name"], m["name"], parameter_list(m["parameters"], False), RESULT_KINDS[m["result"]],
            len(m["parameters"]), kinds))
    c += ["};", "", "const BattleScriptEventInfo BattleScriptEvents[BattleScriptEventCount] = {"]
    for e in events:
        registration = "int(BattleScriptMethod::%s)" % ids[e["registration"]] if e["registration"] else "-1"
        numbers = ", ".join("{BattleScriptEventNumber::%s, %du}" % (s, v & 0xFFFFFFFF) for s, v in e["sources"])
        c.append('\t{%d, "%s", %s, %s},' % (e["code"], e["name"], registration, numbers))
    c += ["};", ""]
    write_if_changed(os.path.join(out_dir, "BattleScriptTables.cpp"), "\n".join(c))

    s = [GENERATED % "Scripts/Framework/Contract/BattleScriptMethods.csv",
         "// Every interface method records its call and lets the host answer it.",
         '#include "BattleScriptInterface.h"', '#include "ScriptCall.h"', ""]
    for m in methods:
        s.append("%s BattleScriptInterface::%s(%s)" % (m["result"], m["name"], parameter_list(m["parameters"], True)))
        s.append("{")
        s.append("\tScriptCall call(this, BattleScriptMethod::%s);" % m["id"])
        for i, p in enumerate(m["parameters"]):
            if ENUM_PATTERN.match(p):
                s.append("\tcall.Enum(int(a%d));" % i)
            else:
                s.append("\tcall.%s(a%d);" % (SCALARS[p][1], i))
        s.append("\tcall.Run();")
        if m["result"] != "void":
            s.append("\treturn call.%sResult();" % RESULT_KINDS[m["result"]])
        s.append("}")
        s.append("")
    write_if_changed(os.path.join(out_dir, "BattleScriptStubs.cpp"), "\n".join(s))

    e = [GENERATED % "Scripts/Framework/Contract/BattleScriptMethods.csv",
         "// Calls every interface method once, in table order, with arguments picked by a pattern",
         "// (0: zeros and empty, 1: small numbers, 2: the hostile extremes), for the host's tests.",
         '#include "BattleScriptInterface.h"', '#include "L_Color.h"', '#include "L_ColorFloat.h"',
         '#include "L_String.h"', '#include "L_Vector.h"', "", "#include <cstdint>", "#include <limits>", "",
         "void CallEveryInterfaceMethod(BattleScriptInterface* game, int pattern)", "{",
         "\tconst uint32_t u = pattern == 0 ? 0u : pattern == 1 ? 1u : 0xFFFFFFFFu;",
         "\tconst int i = pattern == 0 ? 0 : pattern == 1 ? 1 : std::numeric_limits<int>::min();",
         "\tconst float f = pattern == 0 ? 0.0f : pattern == 1 ? 1.5f : std::numeric_limits<float>::quiet_NaN();",
         "\tconst bool b = pattern != 0;",
         '\tconst L_String text(pattern == 0 ? "" : pattern == 1 ? "NAME" : "%s%n\\\"");',
         "\tconst L_Color color(u);",
         "\tconst L_ColorFloat colorFloat(f, f, f, f);",
         "\tL_Vector vector(f, f, f);",
         "\tunsigned int outUnsigned = 0;",
         "\tfloat outFloat = 0.0f;"]
    argument = {"unsigned int": "u", "int": "i", "float": "f", "bool": "b", "const L_String&": "text",
                "const L_Color&": "color", "const L_ColorFloat&": "colorFloat", "L_Vector&": "vector",
                "unsigned int&": "outUnsigned", "float&": "outFloat"}
    for m in methods:
        values = []
        for p in m["parameters"]:
            values.append("%s(i)" % p if ENUM_PATTERN.match(p) else argument[p])
        e.append("\tgame->%s(%s);" % (m["name"], ", ".join(values)))
    e += ["}", ""]
    write_if_changed(os.path.join(out_dir, "BattleScriptExercise.cpp"), "\n".join(e))

    x = ["# Generated by Tools/InterfaceGenerator/generate_interface.py. Do not edit.",
         "# What the host program exports to the plug-ins it loads: the interface methods and the",
         "# tick count, nothing else.",
         "{", "\tGetTickCount;", '\textern "C++" {']
    for m in methods:
        x.append('\t\t"BattleScriptInterface::%s(%s)";' % (
            m["name"], ", ".join(demangled(p) for p in m["parameters"])))
    x += ["\t};", "};", ""]
    write_if_changed(os.path.join(out_dir, "BattleScriptHost.exports"), "\n".join(x))


def value_kind(parameter):
    return "Enum" if ENUM_PATTERN.match(parameter) else SCALARS[parameter][0]


def main(argv):
    if len(argv) == 8 and argv[1] == "contract":
        methods = read_methods(argv[2])
        events = read_events(argv[3], methods)
        exports = read_header_exports(argv[4])
        os.makedirs(argv[7], exist_ok=True)
        contract(methods, events, exports, argv[5], argv[6], argv[7])
    elif len(argv) == 5 and argv[1] == "host":
        methods = read_methods(argv[2])
        events = read_events(argv[3], methods)
        os.makedirs(argv[4], exist_ok=True)
        host(methods, events, argv[4])
    else:
        fail("usage: generate_interface.py contract METHODS EVENTS EXPORTS TEMPLATE VERSION OUTDIR"
             " | host METHODS EVENTS OUTDIR")


if __name__ == "__main__":
    main(sys.argv)
