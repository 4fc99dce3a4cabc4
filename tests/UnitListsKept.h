#pragma once
// The unit lists (catalogue/Units.h) put aside while the object lives and given back afterwards. A
// catalogue built, re-imported or opened by a test loads them from its tables, and a test fills
// them with units of its own: for every test after it in the process unless they are given back.
// While the object lives, the lists start empty.

#include "catalogue/Units.h"

#include <memory>
#include <vector>

namespace testsupport
{

class UnitListsKept
{
  public:
    UnitListsKept()
    {
        m_units.swap(UnitList());
        m_systems.swap(UnitSystemList());
    }
    ~UnitListsKept()
    {
        UnitList().swap(m_units);
        UnitSystemList().swap(m_systems);
    }
    UnitListsKept(const UnitListsKept&) = delete;
    UnitListsKept& operator=(const UnitListsKept&) = delete;

  private:
    std::vector<std::unique_ptr<Unit>> m_units;
    std::vector<std::unique_ptr<UnitSystem>> m_systems;
};

} // namespace testsupport
