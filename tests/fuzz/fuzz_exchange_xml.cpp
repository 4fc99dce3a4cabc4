// Fuzz target: any bytes as an engine's exchange file, read by the engines' own XML reader and
// written back. What it reads it writes so that reading the writing again writes the same bytes,
// and a text it refuses leaves no tree.

#include "common/ExchangeXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engines::XmlDocument doc;
    std::string error;
    if (!doc.Parse(text, error)) {
        if (doc.Root() || error.empty())
            std::abort();
        return 0;
    }
    if (doc.Root()) {
        engines::Node* section = doc.Root()->AddElement("PostEvals");
        section->AddElement("Result")->AddText("a<b&c");
    }
    const std::string written = doc.Write();
    engines::XmlDocument again;
    if (!again.Parse(written, error) || again.Write() != written)
        std::abort();
    return 0;
}
