#include "catalogue/Material.h"

#include "catalogue/CommonDb.h"

#include <algorithm>

std::vector<Material*>& MaterialList()
{
    static std::vector<Material*> list;
    return list;
}

bool DeleteMaterial(Material* material)
{
    if (!material)
        return false;
    auto& list = MaterialList();
    list.erase(std::remove(list.begin(), list.end(), material), list.end());
    if (material->id == 0)
        return false;
    return TheCommonDb().ExecFormat(L"DELETE FROM material WHERE id = %i", material->id);
}
