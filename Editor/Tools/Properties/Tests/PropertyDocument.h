// What the Properties bar's tests share: the object tool's document over a flat new world, the
// page model over it, and helpers that place items and build selection lists.
#pragma once

#include "CDecalItem.h"
#include "CEffectItem.h"
#include "ObjectDocument.h"
#include "ObjectTool.h"
#include "PropertyPageModel.h"

#include <initializer_list>
#include <memory>
#include <string>

// The program's Properties bar without its grid: what the document's lists hand over goes to the
// page model.
class PageBar final : public CPropertiesBarHook
{
public:
	explicit PageBar(PropertyPageModel& page) : m_page(page) {}
	void EndInPlaceEdit() override {}
	void ShowSelection(const L_PointerList& selection, SelectionOwner owner) override { m_page.ShowSelectionOf(owner, selection); }
	void ClearPage() override { m_page.ClearPage(); }

private:
	PropertyPageModel& m_page;
};

class PropertyDocumentTest : public ObjectDocumentTest
{
protected:
	void SetUp() override
	{
		ObjectDocumentTest::SetUp();
		NewWorld(64);
		Document().SetToolMode(PropertyPageModel::ItemsMode);
		m_page = std::make_unique<PropertyPageModel>(Document());
	}

	void TearDown() override
	{
		m_page.reset();
		ObjectDocumentTest::TearDown();
	}

	CWorldItem* PlaceObject(int32_t kind, int32_t type, float x, float y)
	{
		Choose(kind, type);
		return PlaceAt(x, y);
	}

	// An effect or decal of the sample's one type.
	CWorldItem* PlaceEffectOrDecal(int32_t kind, float x, float y)
	{
		Choose(kind, kind == int32_t(PlaceableEffect) ? Smoke : Scorch);
		const bool placed = kind == int32_t(PlaceableEffect) ? PlaceEffectWithLimit(Document(), L_Vector(x, y, 0.0f))
															 : PlaceDecalWithLimit(Document(), L_Vector(x, y, 0.0f));
		return placed ? Catalog().FindItem(Document().GetItemCounter()) : nullptr;
	}

	// A list holding the items in the given order, as a tool's selection list does.
	static void Fill(L_PointerList& list, std::initializer_list<const void*> items)
	{
		list.ReleaseAll();
		for (const void* item : items)
			list.PushBack(const_cast<void*>(item));
	}

	// Selects exactly these items in the catalogue, as picking does.
	void Select(std::initializer_list<CWorldItem*> items)
	{
		Catalog().ClearSelection();
		for (CWorldItem* item : items)
			Catalog().SelectItem(item);
		m_page->ShowSelection(Catalog().GetSelection());
	}

	std::string Label(PropertyRow row) const { return m_page->GetRow(row).label.GetNarrow(); }
	std::string Text(PropertyRow row) const { return m_page->GetRow(row).text.GetNarrow(); }
	bool Has(PropertyRow row) const { return m_page->HasRow(row); }

	std::unique_ptr<PropertyPageModel> m_page;
};
