// The module of the COLLADA reader that calls the COLLADA library (ColladaReaderModule.h): built
// into its own shared object beside the program, the only code that includes the library's
// headers. It is loaded by the reader and uses nothing of the program's.

#include "document/model/ColladaReaderModule.h"

#include <dae.h>
#include <dae/daeErrorHandler.h>
#include <dae/daeMetaCMPolicy.h>
#include <dae/daeMetaElement.h>
#include <dom/domCOLLADA.h>
#include <dom/domFloat_array.h>
#include <dom/domP.h>

#include <cmath>
#include <cstring>

namespace
{

// Thrown by the message handler when a file has made the library report more messages than its
// limit: the library can report the same fault of a malformed file without end, so the read is
// given up there.
struct TooManyMessages {
};

// The library's messages go to the reader's log rather than to standard output, at most the
// limit of them per file.
class LogErrorHandler : public daeErrorHandler
{
  public:
    void handleError(daeString msg) override { log(msg); }
    void handleWarning(daeString msg) override { log(msg); }
    void Reset(void (*to)(const char*), int limit)
    {
        m_to = to;
        m_limit = limit;
        m_count = 0;
    }

  private:
    void log(daeString msg)
    {
        if (++m_count > m_limit)
            throw TooManyMessages{};
        if (m_to)
            m_to(msg ? msg : "");
    }
    void (*m_to)(const char*) = nullptr;
    int m_limit = 0;
    int m_count = 0;
};

// The library's description of COLLADA is built once per process, at the first file read through
// it (it costs more than reading a model), and kept to the end; each file is read into it and
// closed again. The reader calls the module under one lock.
DAE& library()
{
    static DAE* const dae = new DAE(nullptr, nullptr, "1.5.0");
    return *dae;
}

// The element's name as the library's reader sees it: with its prefix, when it has one.
std::string qualifiedName(const xmlNode* element)
{
    const std::string local = reinterpret_cast<const char*>(element->name);
    if (element->ns && element->ns->prefix)
        return reinterpret_cast<const char*>(element->ns->prefix) + (":" + local);
    return local;
}

// Whether the COLLADA library can place every element of the parse where it will meet it, asked
// of the library's own description of COLLADA (its metas) before it reads the bytes. The library
// makes a child element of a name its parent's content model lists, or of the parent's own name,
// or any element where its parent takes any content, and places it through the parent's content
// model; an element type without one (an array, an index list, a unit: elements of text or of
// attributes alone) has none, and placing a child in it dereferences null: a float_array inside a
// float_array ended the program. So an element of such a type holding an element is refused
// whatever the inner element's name (no COLLADA document has one there). Elements of names the
// library does not make it skips, and is not looked into.
bool canPlace(xmlNode* root, std::string& why)
{
    daeMetaElement* rootMeta = library().getMeta(ColladaDOM150::domCOLLADA::ID());
    if (!rootMeta)
        return false;
    struct Visit {
        xmlNode* element;
        daeMetaElement* meta;
    };
    std::vector<Visit> stack{{root, rootMeta}};
    while (!stack.empty()) {
        const Visit at = stack.back();
        stack.pop_back();
        daeMetaCMPolicy* content = at.meta->getCMRoot();
        for (xmlNode* child = at.element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            const std::string name = qualifiedName(child);
            if (!content) {
                why = "the element <" + qualifiedName(at.element) + "> at line " +
                      std::to_string(xmlGetLineNo(at.element)) + " holds an element <" + name +
                      ">, which it cannot hold";
                return false;
            }
            daeMetaElement* childMeta =
                name == static_cast<const char*>(at.meta->getName()) ? at.meta : content->findChild(name.c_str());
            if (childMeta)
                stack.push_back({child, childMeta});
        }
    }
    return true;
}

ColladaOpenResult open(const char* bytes, void (*log)(const char*), int messageLimit, ColladaElement** root)
{
    static LogErrorHandler handler;
    daeErrorHandler::setErrorHandler(&handler);
    handler.Reset(log, messageLimit);
    // The library opens nothing itself: the bytes go in from memory under a fixed ASCII name.
    daeElement* element = nullptr;
    try {
        element = library().openFromMemory("file:///tovra-model.dae", bytes);
    } catch (const TooManyMessages&) {
        library().clear();
        return ColladaOpenResult::TooManyMessages;
    }
    *root = reinterpret_cast<ColladaElement*>(element);
    return element ? ColladaOpenResult::Opened : ColladaOpenResult::NotCollada;
}

void close()
{
    library().clear();
}

daeElement* el(ColladaElement* element)
{
    return reinterpret_cast<daeElement*>(element);
}

const char* name(ColladaElement* element)
{
    return el(element)->getElementName();
}

ColladaElement* child(ColladaElement* element, const char* name)
{
    return reinterpret_cast<ColladaElement*>(el(element)->getChild(name));
}

void children(ColladaElement* element, const char* name, std::vector<ColladaElement*>& out)
{
    const daeTArray<daeElementRef> all = el(element)->getChildren();
    for (size_t i = 0; i < all.getCount(); ++i)
        if (!name || std::strcmp(all[i]->getElementName(), name) == 0)
            out.push_back(reinterpret_cast<ColladaElement*>(all[i].cast()));
}

ColladaElement* firstChild(ColladaElement* element)
{
    const daeTArray<daeElementRef> all = el(element)->getChildren();
    return all.getCount() > 0 ? reinterpret_cast<ColladaElement*>(all[0].cast()) : nullptr;
}

std::string attribute(ColladaElement* element, const char* name)
{
    return el(element)->getAttribute(name);
}

std::string charData(ColladaElement* element)
{
    return el(element)->getCharData();
}

bool storedNumbers(ColladaElement* element, std::vector<double>& out)
{
    auto take = [&out](const auto& values) {
        out.reserve(values.getCount());
        for (size_t i = 0; i < values.getCount(); ++i) {
            const double v = static_cast<double>(values[i]);
            if (!std::isfinite(v))
                break;
            out.push_back(v);
        }
        return true;
    };
    if (auto* array = daeSafeCast<ColladaDOM150::domFloat_array>(el(element)))
        return take(array->getValue());
    if (auto* p = daeSafeCast<ColladaDOM150::domP>(el(element)))
        return take(p->getValue());
    return false;
}

const ColladaModuleTable kTable = {canPlace, open,       close,     name,     child,
                                   children, firstChild, attribute, charData, storedNumbers};

} // namespace

extern "C" __attribute__((visibility("default"))) const ColladaModuleTable* TovraColladaModule()
{
    return &kTable;
}
