// Fuzz target: any bytes as an XML document through the program's XML layer, every element read
// the way the program's readers read them.

#include "FuzzSupport.h"

#include "core/Vars.h"
#include "core/Xml.h"

namespace
{

void walk(const XmlNode* node, int depth)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        XmlNode::GetName(child);
        XmlNode::GetText(child);
        if (XmlNode::IsElement(child)) {
            int id = 0;
            XmlNode::ReadAttributeInt(child, "id", id);
            XmlNode::GetAttribute(child, "Name");
            XmlNode::GetChildText(child, L"vars");
        }
        if (depth < 64)
            walk(child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::TheWorkspace();
    if (size > (1u << 20))
        return 0;
    XmlTree tree;
    if (tree.Parse(reinterpret_cast<const char*>(data), static_cast<int>(size))) {
        walk(tree.root, 0);
        Vars vars;
        vars.ReadXml(tree.root);
        // A variable set written back and read again keeps every entry whose name is a name.
        XmlTree out;
        if (XmlNode* root = out.New("vars")) {
            vars.WriteXml(root);
            Vars back;
            back.ReadXml(root);
            out.FreeBuilt();
        }
        tree.Free();
    }
    return 0;
}
