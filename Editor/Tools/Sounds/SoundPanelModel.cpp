/*
 * Keeps the panel's lists, sliders and preview in step with the document and writes the panel's
 * edits back to it. InitialUpdate has to fill the available events before ChooseEvent accepts a
 * position. From then on changes run both ways: the panel's calls alter the document's sounds, and
 * OnUpdate rereads the sound list when a hint reports a change. The used selection is held as ids,
 * so each use looks the sound up again. The slider methods write straight into the sound and
 * create no undo action here.
 */
#include "SoundPanelModel.h"

#include "CSoundDatabase.h"
#include "CSoundList.h"
#include "CSoundTool.h"
#include "CWedDoc.h"
#include "L_SoundEmitterManager.h"
#include "L_Terrain.h"
#include "SoundActions.h"
#include "ViewCamera.h"

#include <algorithm>

namespace
{
constexpr float PreviewFadeTime = 0.5f;
// Handled in the same switch as the SoundHint values, which end at 24, so it must differ from all
// of them.
constexpr int32_t HintPreviewTick = 25;
}

void SoundPanelModel::InitialUpdate()
{
	m_available.clear();
	m_chosen = -1;
	m_slidersEnabled = false;
	m_minimum = MinimumRangeLow;
	m_maximum = MaximumRangeLow;
	m_volume = 50;
	if (m_document == nullptr)
		return;
	const CIdIndexedTable<SoundEventRecord>& events = CSoundDatabase::GetEvents();
	for (uint32_t position = 0; position < events.GetRowCount(); ++position)
	{
		const SoundEventRecord& record = events.GetRow(position);
		// Rows are skipped here, so a position in the list is not a row: if only the second and
		// fourth rows qualify, position 1 is the fourth row. That is why each entry carries its
		// row id.
		if (record.present != 0 && record.EditorPlaceable != 0)
			m_available.push_back({record.Name, int32_t(events.GetRowId(position))});
	}
	if (!m_available.empty())
		ChooseEvent(0);
	else
		m_document->GetSounds().SetCurrentEvent(-1);
	RefillUsed();
}

void SoundPanelModel::ChooseEvent(int32_t position)
{
	// A position outside the list changes nothing: the earlier choice stands and a running preview
	// goes on.
	if (m_document == nullptr || position < 0 || size_t(position) >= m_available.size())
		return;
	m_chosen = position;
	m_document->GetSounds().SetCurrentEvent(m_available[size_t(position)].data);
	StopPreview();
}

void SoundPanelModel::StopPreview()
{
	if (m_previewing && m_previewEmitter != 0)
		L_SoundEmitterManager::StopEmitter(m_previewEmitter, PreviewFadeTime);
	m_previewing = false;
	m_previewEmitter = 0;
}

void SoundPanelModel::PlayOrStop()
{
	if (m_document == nullptr)
		return;
	if (m_previewing)
	{
		StopPreview();
		return;
	}
	const int32_t event = m_document->GetSounds().GetCurrentEvent();
	if (event == -1)
		return;
	// The preview is heard at once, with no fade and no place.
	const uint32_t emitter = L_SoundEmitterManager::PlayEmitter(event, -1.0f, 0.0f);
	// Emitter 0 means that nothing started, so the state is left alone and the button keeps its
	// "Play" caption.
	if (emitter == 0)
		return;
	m_previewEmitter = emitter;
	m_previewing = true;
}

void SoundPanelModel::RefillUsed()
{
	m_used.clear();
	if (m_document == nullptr)
		return;
	for (const CSoundItem* sound : m_document->GetSounds().CollectSounds())
	{
		L_String name;
		sound->GetName(name);
		m_used.push_back({name, int32_t(sound->GetId())});
	}
}

void SoundPanelModel::FollowSelection()
{
	m_usedSelection.clear();
	if (m_document == nullptr)
		return;
	for (const CSoundItem* sound : m_document->GetSounds().CollectSounds())
		if (sound->IsSelected())
			m_usedSelection.push_back(sound->GetId());
	ShowSliders();
}

CSoundItem* SoundPanelModel::FirstSelected() const
{
	if (m_document == nullptr || m_usedSelection.empty())
		return nullptr;
	return m_document->GetSounds().FindSound(m_usedSelection.front());
}

// Only a selection of exactly one sound enables the sliders. Otherwise they are disabled and keep
// the values they last showed.
void SoundPanelModel::ShowSliders()
{
	CSoundItem* sound = m_usedSelection.size() == 1 ? FirstSelected() : nullptr;
	m_slidersEnabled = sound != nullptr;
	if (sound == nullptr)
		return;
	// The conversion cuts off the fraction, so a range of 20.7 shows as 20. The sound itself is
	// not changed by this.
	m_minimum = int32_t(sound->GetMinimumRange());
	m_maximum = int32_t(sound->GetMaximumRange());
	m_volume = int32_t(sound->GetVolume() * 100.0f);
}

// Carries the list's selection into the world, the opposite direction to FollowSelection. The old
// selection is cleared first, so an empty list of ids deselects everything.
void SoundPanelModel::SelectUsed(const std::vector<uint32_t>& ids)
{
	if (m_document == nullptr)
		return;
	CSoundList& sounds = m_document->GetSounds();
	sounds.DeselectAll();
	for (uint32_t id : ids)
		sounds.SelectSoundById(id);
	m_usedSelection = ids;
	ShowSliders();
	sounds.RefreshPropertiesBar();
}

void SoundPanelModel::DeleteSelected()
{
	if (m_document != nullptr)
		DeleteSelectedSounds(*m_document, m_hints);
}

bool SoundPanelModel::LookAtSound(uint32_t id, ViewCamera& camera) const
{
	const CSoundItem* sound = m_document != nullptr ? m_document->GetSounds().FindSound(id) : nullptr;
	const L_Terrain* terrain = m_document != nullptr ? m_document->GetWorld().GetTerrain() : nullptr;
	if (sound == nullptr || terrain == nullptr || sound->GetNodes().empty())
		return false;
	const L_Vector& node = sound->GetNodes().front().position;
	// The target's height comes from the terrain and not from the node, so a raised node is looked
	// at on the ground beneath it.
	camera.MoveTargetTo(L_Vector(node.x, node.y, terrain->GetHeightAt(node.x, node.y)));
	return true;
}

bool SoundPanelModel::IsMuted() const
{
	return m_document != nullptr && m_document->GetSettings().soundsMuted != 0;
}

void SoundPanelModel::SetMuted(bool muted)
{
	if (m_document == nullptr)
		return;
	m_document->GetSettings().soundsMuted = muted ? 1 : 0;
	// Only the emitters are silenced. Each sound keeps its own volume, so one at 0.8 plays at 0
	// while muted and returns to 0.8 afterwards.
	for (const CSoundItem* sound : m_document->GetSounds().CollectSounds())
		L_SoundEmitterManager::SetEmitterVolume(sound->GetEmitter(), muted ? 0.0f : sound->GetVolume(), 0.0f);
	m_document->SetModifiedFlag(true);
}

void SoundPanelModel::MoveMinimumSlider(int32_t position)
{
	CSoundItem* sound = FirstSelected();
	if (sound == nullptr)
		return;
	position = std::clamp(position, MinimumRangeLow, MinimumRangeHigh);
	sound->SetMinimumRange(float(position));
	m_minimum = position;
	// The minimum pushes the maximum up so that the two never cross: moving it to 35 while the
	// maximum is 30 sets both to 35. The limit of 50 keeps the pushed value within the maximum
	// slider's range.
	if (float(position) > sound->GetMaximumRange())
	{
		sound->SetMaximumRange(float(position));
		m_maximum = position;
	}
	m_document->GetSounds().RefreshPropertiesBar();
	m_document->SetModifiedFlag(true);
}

void SoundPanelModel::MoveMaximumSlider(int32_t position)
{
	CSoundItem* sound = FirstSelected();
	if (sound == nullptr)
		return;
	position = std::clamp(position, MaximumRangeLow, MaximumRangeHigh);
	sound->SetMaximumRange(float(position));
	m_maximum = position;
	// The mirror case: moving the maximum to 20 while the minimum is 35 pulls the minimum down to
	// 20.
	if (float(position) < sound->GetMinimumRange())
	{
		sound->SetMinimumRange(float(position));
		m_minimum = position;
	}
	m_document->GetSounds().RefreshPropertiesBar();
	m_document->SetModifiedFlag(true);
}

void SoundPanelModel::MoveVolumeSlider(int32_t position)
{
	CSoundItem* sound = FirstSelected();
	if (sound == nullptr)
		return;
	position = std::clamp(position, VolumeLow, VolumeHigh);
	sound->SetVolume(float(position) * 0.01f);
	m_volume = position;
	m_document->GetSounds().RefreshPropertiesBar();
	m_document->SetModifiedFlag(true);
}

void SoundPanelModel::OnUpdate(int32_t code)
{
	switch (code)
	{
	case HintSoundPlaced:
		RefillUsed();
		FollowSelection();
		break;
	case HintSoundSelection:
		FollowSelection();
		break;
	case HintSoundDeleted:
	case HintSoundChanged:
		RefillUsed();
		break;
	case HintPreviewTick:
		// Catches a preview that ended by itself. Its emitter needs no stopping, so the state is
		// only reset, which turns the caption back to "Play".
		if (m_previewing && !L_SoundEmitterManager::IsEmitterPlaying(m_previewEmitter))
		{
			m_previewing = false;
			m_previewEmitter = 0;
		}
		break;
	default:
		break;
	}
}
