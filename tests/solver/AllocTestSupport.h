#pragma once
// Loading a fixture export through SetXmlTree and SetSolutore, ready for the input allocation.

#include "core/Strings.h"
#include "core/Xml.h"
#include "solver/SolverTestSupport.h"
#include "solver/api/ExportReader.h"
#include "solver/api/FloorLayout.h"

#include <string>

namespace solvertest
{

// 1 when the export at FixturePath(name) was read and laid out.
inline int LoadAndLayOut(const std::string& name)
{
    XmlTree tree;
    if (!tree.Load(Utf8ToWide(FixturePath(name))))
        return 0;
    const int loaded = dravix::SetXmlTreeImpl(&tree);
    tree.Free();
    if (!loaded)
        return 0;
    return dravix::SetSolutoreImpl();
}

// The same for an export given as text.
inline int LoadAndLayOutText(const std::string& xml)
{
    XmlTree tree;
    if (!tree.Parse(xml.data(), static_cast<int>(xml.size())))
        return 0;
    const int loaded = dravix::SetXmlTreeImpl(&tree);
    tree.Free();
    if (!loaded)
        return 0;
    return dravix::SetSolutoreImpl();
}

} // namespace solvertest
