/*
 * Gathers from a document what the settings dialogs edit, as pointers it does not own.
 */
#include "MapSettingsDocument.h"

#include "CWedDoc.h"

MapSettingsDocument MapSettingsDocument::Of(CWedDoc& document)
{
	MapSettingsDocument target;
	target.world = &document.GetWorld();
	target.players = &document.GetPlayer(0);
	target.gameModes = &document.GetTables().GetGameModes();
	target.clans = &document.GetTables().GetClans();
	target.teamColors = &document.GetTables().GetTeamColors();
	// Both callbacks hold the document by reference, so they must not outlive it.
	target.applyTeamColors = [&document]
	{ document.GetCatalog().ApplyTeamColors(); };
	target.markModified = [&document]
	{ document.SetModifiedFlag(true); };
	return target;
}
