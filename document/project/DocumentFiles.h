#pragma once
// Saving an XML document without putting the previous file at risk, and what reading one needs.

#include <cstddef>
#include <cstdint>
#include <string>

class XmlNode;
class XmlReadOnce;
struct XmlTree;

// Writes tree (indented UTF-8) to a temporary file beside path and renames it over path, so a
// failed or interrupted save leaves the previous file as it was. A relative path is taken under
// the program folder. False (the temporary file removed, path untouched) when the document cannot
// be dumped, the temporary file cannot be written or the rename fails; the failure is logged.
bool SaveXmlReplacing(XmlTree& tree, const std::wstring& path, std::wstring* error = nullptr);
// The full path SaveXmlReplacing writes for path.
std::wstring SaveTargetPath(const std::wstring& path);

// Has a project file read in pieces hand out its lists (the projects, a project, its items, joints
// and accessories) while they are still being read, so that each item is made as soon as its part
// is parsed and given back before the next is parsed: the file's tree is never held whole (a large
// design's items would otherwise all be parsed, their nodes allocated and their memory touched,
// before the first of them is made), and the memory given back is what the next part is read into.
void ReadProjectListsOpen(XmlReadOnce& readOnce);

// The line node stands on in the file it was read from (0 for a null node).
long XmlLineOf(const XmlNode* node);
// A whole decimal integer (blanks around allowed) into out; false, out untouched, for anything else.
bool ParseWholeInt(const std::wstring& text, int& out);

// The bounds of one project file, beyond which it is refused naming the bound and changing
// nothing: its size; its long texts together (every value of every item is copied through the
// steps of a run: thirty texts of 1.9 MB each took minutes and 1.5 GB; the short values of a design
// of many items count toward the memory bound alone); and the memory reading it may take (its XML
// tree estimated from its elements before it is parsed, then the sub-project's objects measured as
// they are made). The size and memory bounds are set so that the program opens every design of up
// to 64,000 items it saved: a catalogue item takes about 4.2 KB of the file (269 MB at 64,000 items,
// hence 1 GiB) and 29 to 40 KB of memory while it is read (1.9 to 2.6 GB, hence 4 GiB). 64-bit
// figures: 4 GiB does not fit 32 bits.
constexpr uint64_t kProjectFileByteLimit = uint64_t{1} << 30;
constexpr uint64_t kProjectTextByteLimit = uint64_t{16} << 20;
constexpr uint64_t kProjectLoadMemoryByteLimit = uint64_t{4} << 30;
// The memory bound of reading one project (kProjectLoadMemoryByteLimit; tests lower it).
uint64_t& ProjectLoadMemoryLimit();
// Puts the bounds of a project file on a tree that is to load one.
void LimitProjectFile(XmlTree& tree);
// Throws std::length_error naming the bound when the heap grew by more than the memory bound since
// heapAtStart (platform::HeapBytesInUse when the reading began), and counts the stop.
void CheckProjectLoadMemory(uint64_t heapAtStart);
// How many project reads the memory bound stopped since the start: a caller whose read failed
// tells a bound from a damaged file by the count.
long long ProjectLoadMemoryStops();
