/*
 * Each function hands out a reference to its own static string, so the text is constructed once
 * and later calls share that object.
 */
#include "L_SharedConstants.h"

const L_FixedString<7>& LevelFolder()
{
	static const L_FixedString<7> folder("Levels");
	return folder;
}

const L_FixedString<31>& MultiplayerLevelFolder()
{
	static const L_FixedString<31> folder("Levels\\Multiplayer");
	return folder;
}

const L_FixedString<3>& TextureExtensionTga()
{
	static const L_FixedString<3> extension("tga");
	return extension;
}

const L_FixedString<3>& TextureExtensionDds()
{
	static const L_FixedString<3> extension("dds");
	return extension;
}
