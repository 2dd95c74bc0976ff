// An owned array of effect records or keys with its count, as a definition file stores it: the
// count comes first (in a head or block), the elements later. Elements are made with their
// defaults before they are read, and never move afterwards, so key tracks may point at them.
#pragma once

#include <cstdint>
#include <memory>

template <typename Element>
class L_EffectArray
{
public:
	uint32_t GetCount() const { return m_count; }
	Element* Get(uint32_t index) { return index < m_count ? &m_elements[index] : nullptr; }
	const Element* Get(uint32_t index) const { return index < m_count ? &m_elements[index] : nullptr; }
	Element& operator[](uint32_t index) { return m_elements[index]; }
	const Element& operator[](uint32_t index) const { return m_elements[index]; }
	Element* begin() { return m_elements.get(); }
	Element* end() { return m_elements.get() + m_count; }
	const Element* begin() const { return m_elements.get(); }
	const Element* end() const { return m_elements.get() + m_count; }

	// count fresh elements (nothing for 0); the old ones are destroyed.
	void Allocate(uint32_t count)
	{
		m_elements.reset(count != 0 ? new Element[count] : nullptr);
		m_count = count;
	}
	void Free() { Allocate(0); }

	// The count field: read, checked against what remains (each element at least
	// Element::MinimumFileBytes) and allocated; or written.
	template <typename Io>
	bool TransferCount(Io& io, const char* name)
	{
		uint32_t count = m_count;
		if (!io.Count(name, count, Element::MinimumFileBytes))
			return false;
		if constexpr (Io::Reading)
			Allocate(count);
		return true;
	}

	// The elements, each through its own Transfer; each(element) runs after every element.
	template <typename Io, typename After>
	bool TransferElements(Io& io, const char* name, After after)
	{
		return io.Items(name, m_count, [&](uint32_t i)
			{ return m_elements[i].Transfer(io) && after(m_elements[i]); });
	}
	template <typename Io>
	bool TransferElements(Io& io, const char* name)
	{
		return TransferElements(io, name, [](Element&)
			{ return true; });
	}

private:
	std::unique_ptr<Element[]> m_elements;
	uint32_t m_count = 0;
};
