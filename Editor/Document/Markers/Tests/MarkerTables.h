// The marker tables the marker tests read, written with rdbgen: types 1 (land, passable),
// 2 (a spawn point with a property table of every data type), 3 (no rule), 5 (water, 0.1 to
// 100 deep) and 6 (six property rows), with the ids 0 and 4 left out; two creatures.
#pragma once

#include "TableDatabase.h"

#include <string>

// Type 1 sets both the passable and the land limit, so a test can tell which of the two is looked
// at first. Its maximum of 8 and type 2's of 0 serve the checks for room. Type 3's blue of 511 is
// 0x1FF, which leaves 0xFF when cut to its low byte. Types 2 and 3 share one property table so
// that their starting values can be compared.
inline std::string MarkerTypeTable()
{
	return Table("WorldEditorMarkerTypes",
		{"Name:string", "Model:integer", "PropertiesTable:string", "HiddenInFinalRelease:integer", "TiedToGround:integer",
			"LimitToPassableTerrain:integer", "LimitToLand:integer", "LimitToWater:integer", "MinWaterDepth:real",
			"MaxWaterDepth:real", "BillboardTexture:integer", "MaxMarkers:integer", "Color_Red:integer",
			"Color_Green:integer", "Color_Blue:integer"},
		{
			R"({"id": 1, "name": "M_START", "values": {"Name": "Start Point", "Model": 2000, "LimitToPassableTerrain": 1, "LimitToLand": 1, "MaxMarkers": 8, "Color_Red": 255}})",
			R"({"id": 2, "name": "M_SPAWN", "values": {"Name": "Creature Spawn Point", "Model": 2000, "PropertiesTable": "AllKinds", "LimitToLand": 1, "MaxMarkers": 0}})",
			R"({"id": 3, "name": "M_WAYPOINT", "values": {"Name": "Script Waypoint", "Model": 2000, "PropertiesTable": "AllKinds", "HiddenInFinalRelease": 1, "MaxMarkers": 64, "Color_Blue": 511}})",
			R"({"id": 5, "name": "M_RIPPLE", "values": {"Name": "Water Ripple", "Model": 2000, "LimitToWater": 1, "MinWaterDepth": 0.1, "MaxWaterDepth": 100.0, "MaxMarkers": 64}})",
			R"({"id": 6, "name": "M_SIX", "values": {"Name": "Six", "Model": 2000, "PropertiesTable": "SixRows", "MaxMarkers": 4}})",
		});
}

// The table name given here has to match the PropertiesTable of a marker type for that type to
// find its rows.
inline std::string PropertyTable(const std::string& type, const std::vector<std::string>& rows)
{
	return Table(type, {"Name:string", "DataType:string", "DataMin:real", "DataMax:real", "DataDefault:real"}, rows);
}

// Joins four tables with commas into one text. AllKinds leaves out row 1 so that a row's id and
// its place in the list differ, and its fractions 3.9, 6.7 and -2.8 show whether a value is cut or
// rounded. SixRows has one row more than a marker keeps.
inline std::string MarkerTables()
{
	return MarkerTypeTable() + "," +
		PropertyTable("AllKinds",
			{
				R"({"id": 0, "name": "SCRIPTWAYPOINTPROPERTY_RADIUS", "values": {"Name": "Radius", "DataType": "radius", "DataDefault": 7.5}})",
				R"({"id": 2, "name": "P_FLOAT", "values": {"Name": "F", "DataType": "float", "DataDefault": 2.5}})",
				R"({"id": 3, "name": "P_LONG", "values": {"Name": "L", "DataType": "long", "DataDefault": 3.9}})",
				R"({"id": 4, "name": "P_UPPER", "values": {"Name": "U", "DataType": "Float", "DataDefault": 6.7}})",
				R"({"id": 5, "name": "P_WORD", "values": {"Name": "W", "DataType": "text", "DataDefault": -2.8}})",
			}) +
		"," +
		PropertyTable("SixRows",
			{
				R"({"id": 0, "name": "S0", "values": {"DataType": "long", "DataDefault": 0}})",
				R"({"id": 1, "name": "S1", "values": {"DataType": "long", "DataDefault": 1}})",
				R"({"id": 2, "name": "S2", "values": {"DataType": "long", "DataDefault": 2}})",
				R"({"id": 3, "name": "S3", "values": {"DataType": "long", "DataDefault": 3}})",
				R"({"id": 4, "name": "S4", "values": {"DataType": "long", "DataDefault": 4}})",
				R"({"id": 5, "name": "S5", "values": {"DataType": "long", "DataDefault": 5}})",
			}) +
		"," +
		Table("AmbientLife", {"Name:string"},
			{R"({"id": 0, "name": "A_DEER", "values": {"Name": "Deer"}})", R"({"id": 2, "name": "A_CROW", "values": {"Name": "Crow"}})"});
}
