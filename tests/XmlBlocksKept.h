#pragma once
// What the XML library leaves allocated: a test's count of the blocks libxml2 gave and did not
// take back while the counter lived.

#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

// The blocks libxml2 allocates while one lives, and are not freed: every allocation of the XML
// library goes through its allocation functions, replaced here by ones that keep the blocks they
// gave (a block from before is freed as ever, and not counted).
class XmlBlocksKept
{
  public:
    XmlBlocksKept()
    {
        xmlMemGet(&m_free, &m_malloc, &m_realloc, &m_strdup);
        current() = this;
        xmlMemSetup(&freeBlock, &mallocBlock, &reallocBlock, &strdupBlock);
    }
    ~XmlBlocksKept()
    {
        xmlMemSetup(m_free, m_malloc, m_realloc, m_strdup);
        current() = nullptr;
    }
    XmlBlocksKept(const XmlBlocksKept&) = delete;
    XmlBlocksKept& operator=(const XmlBlocksKept&) = delete;
    size_t Live()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_live.size();
    }

  private:
    static XmlBlocksKept*& current()
    {
        static XmlBlocksKept* kept = nullptr;
        return kept;
    }
    static void* mallocBlock(size_t size)
    {
        void* block = std::malloc(size);
        if (block) {
            std::lock_guard<std::mutex> lock(current()->m_mutex);
            current()->m_live.insert(block);
        }
        return block;
    }
    static void freeBlock(void* block)
    {
        if (!block)
            return;
        {
            std::lock_guard<std::mutex> lock(current()->m_mutex);
            current()->m_live.erase(block);
        }
        std::free(block);
    }
    static void* reallocBlock(void* block, size_t size)
    {
        void* moved = std::realloc(block, size);
        if (moved) {
            std::lock_guard<std::mutex> lock(current()->m_mutex);
            // A block from before stays uncounted where it moves.
            if (!block || current()->m_live.erase(block))
                current()->m_live.insert(moved);
        }
        return moved;
    }
    static char* strdupBlock(const char* text)
    {
        char* copy = static_cast<char*>(mallocBlock(std::strlen(text) + 1));
        if (copy)
            std::strcpy(copy, text);
        return copy;
    }
    xmlFreeFunc m_free = nullptr;
    xmlMallocFunc m_malloc = nullptr;
    xmlReallocFunc m_realloc = nullptr;
    xmlStrdupFunc m_strdup = nullptr;
    std::mutex m_mutex;
    std::unordered_set<void*> m_live;
};
