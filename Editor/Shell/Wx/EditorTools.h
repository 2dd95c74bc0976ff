// Every tool's steps, panels and dialogs, registered as the program starts. Only what links
// every tool library includes this: the program and the tests that run it in their process.
#pragma once

#include "CCameraView.h"
#include "CEditLakeView.h"
#include "CLightView.h"
#include "CMarkerView.h"
#include "CObjectViewPlace.h"
#include "CPathDataView.h"
#include "CSoundView.h"
#include "CTerrainPanel.h"
#include "PropertyWriteBack.h"

inline void RegisterEditorTools()
{
	RegisterTerrainTools();
	RegisterObjectTools();
	RegisterPropertyWriteBack();
	RegisterLakeTools();
	RegisterSoundTools();
	RegisterPassabilityTools();
	RegisterMarkerTools();
	RegisterLightTools();
	RegisterCameraTools();
}
