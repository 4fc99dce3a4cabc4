// The closing steps of the element assembly: the configuration's connections between components
// become joints between the components' elements, every element becomes a row of the element
// table with the accessories of its component, and the joint table is written.

#include "assembly/generation/ConfDraw.h"

#include "core/Log.h"
#include "core/Strings.h"

#include <fmt/xchar.h>

namespace
{

// The element row (1-based) of element k (1-based) of the component at position (1-based); 0
// when the component or the element does not exist.
int elementRowOf(const std::vector<std::vector<int>>& rows, int position, int k)
{
    if (position < 1 || position > static_cast<int>(rows.size()))
        return 0;
    const std::vector<int>& list = rows[position - 1];
    return k >= 1 && k <= static_cast<int>(list.size()) ? list[k - 1] : 0;
}

bool hasElements(const ElementTablesInput& in, int position)
{
    return position >= 1 && position <= static_cast<int>(in.elements.size()) && !in.elements[position - 1].empty();
}

} // namespace

bool WriteElementTables(const ElementTablesInput& in, AssemblyTables& tables, AccessoryLookup accessories,
                        RotationLookup rotation, void* context, std::wstring& failure)
{
    tables.Clear();
    // 1, 3. The configuration's connections with both ends turned into component positions (the
    // first component whose record id matches; a position once set is never compared again).
    std::vector<JointWork> work;
    for (const ConnectionRow& c : in.conness) {
        JointWork w;
        w.number = c.number;
        w.nodeA = c.nodePad;
        w.nodeB = c.nodeFig;
        for (size_t m = 0; m < in.compon.size(); ++m) {
            if (w.a == 0 && in.compon[m].recordId != 0 && in.compon[m].recordId == c.parent)
                w.a = static_cast<int>(m) + 1;
            if (w.b == 0 && in.compon[m].recordId != 0 && in.compon[m].recordId == c.child)
                w.b = static_cast<int>(m) + 1;
        }
        if (w.a == 0 || w.b == 0) {
            // A joint whose component is not in the configuration would join arbitrary elements.
            WriteLog(L"ERROR - mAttacchiTmp to mCompon, pos Conness :{:.0f}", static_cast<double>(c.number));
            continue;
        }
        work.push_back(w);
    }

    // 4. Components without elements: the joint into one and the joint out of it become one joint.
    for (size_t i = 0; i < work.size();) {
        bool removed = false;
        if (!hasElements(in, work[i].a)) {
            for (size_t j = 0; j < work.size(); ++j) {
                if (j != i && work[j].b == work[i].a) {
                    work[i].a = work[j].a;
                    work[i].nodeA = work[j].nodeA;
                    work[i].nodeB = work[j].nodeB;
                    work.erase(work.begin() + static_cast<long>(j));
                    removed = true;
                    break;
                }
            }
        }
        if (!removed)
            ++i;
        else if (i >= work.size())
            break;
    }

    // 5. Internal joints: a component with m elements gets m - 1 joints after the joint leaving it.
    for (size_t w = 0; w < work.size(); ++w) {
        if (work[w].element < 2)
            work[w].element = 1;
        const int position = work[w].a;
        const size_t count = hasElements(in, position) ? in.elements[position - 1].size() : 0;
        size_t inserted = 0;
        for (size_t k = 2; k <= count; ++k) {
            JointWork extra = work[w];
            extra.component = position;
            extra.element = static_cast<int>(k);
            work.insert(work.begin() + static_cast<long>(w + k - 1), extra);
            ++inserted;
        }
        w += inserted;
        if (work.size() > AssemblyTables::kMaxJoints) {
            failure = fmt::format(L"the configuration needs more than {} joints",
                                  static_cast<int>(AssemblyTables::kMaxJoints));
            return false;
        }
    }

    // 6. Element rows, component by component, with each component's accessories on every element.
    std::vector<std::vector<int>> rows(in.elements.size());
    for (size_t c = 0; c < in.elements.size(); ++c) {
        for (size_t p = 0; p < in.elements[c].size(); ++p) {
            const int id = in.elements[c][p];
            if (id == 0)
                continue;
            if (tables.elements.size() >= AssemblyTables::kMaxElements) {
                failure = fmt::format(L"the assembly needs more than {} elements",
                                      static_cast<int>(AssemblyTables::kMaxElements));
                return false;
            }
            const int e = static_cast<int>(tables.elements.size());
            ElementRow row;
            row.id = id;
            row.elongation = c < in.stretch.size() && p < in.stretch[c].size() ? in.stretch[c][p] : 0;
            row.rotation = rotation ? rotation(context, id) : 0;
            tables.elements.push_back(row);
            rows[c].push_back(e + 1);
            if (!accessories || c >= in.compon.size())
                continue;
            for (const AccessoryChoice& a : accessories(context, in.compon[c], id)) {
                if (tables.accessories.size() >= AssemblyTables::kMaxAccessories) {
                    failure = fmt::format(L"the assembly needs more than {} accessories",
                                          static_cast<int>(AssemblyTables::kMaxAccessories));
                    return false;
                }
                tables.accessories.push_back({e, a.nodePad, a.id, a.nodeAcc, static_cast<double>(a.hAcc)});
            }
        }
    }

    // 7. Element rows in the joints: A1 -> P1, P1 -> P2, ..., Pm -> C1.
    for (size_t i = 0; i < work.size(); ++i) {
        JointWork& w = work[i];
        if (w.component == 0) {
            w.a = elementRowOf(rows, w.a, w.element);
            w.b = elementRowOf(rows, w.b, w.element);
        } else {
            const int b = elementRowOf(rows, w.component, w.element);
            if (i > 0)
                work[i - 1].b = b;
            w.a = b;
            const bool anotherFollows = i + 1 < work.size() && work[i + 1].element > 1;
            w.b = anotherFollows ? elementRowOf(rows, w.component, w.element + 1) : elementRowOf(rows, w.b, 1);
        }
    }

    // 8. Joints without an element on the B side.
    bool pending = false;
    for (size_t i = 0; i < work.size();) {
        if (in.kind != 2 && work[i].a == 0)
            break;
        if (work[i].b == 0) {
            if (!pending) {
                work.erase(work.begin() + static_cast<long>(i));
                pending = true;
                ++i; // the row moving up is not examined
                continue;
            }
            if (in.kind != 2) {
                work[i].nodeB = 2;
                pending = false;
            }
        } else if (in.kind == 2 && work[i].a == 0 && pending) {
            work[i].nodeA = 2;
            pending = false;
        }
        ++i;
    }

    // 9. The joint table: joint 1 anchors the first element (on element row 0: no element).
    JointRow anchor{1, 0, 1, 0, 0};
    if (!work.empty())
        anchor.rowB = work.front().a, anchor.connB = work.front().nodeA;
    tables.joints.push_back(anchor);
    for (size_t k = 0; k < work.size(); ++k)
        tables.joints.push_back({static_cast<int>(k) + 2, work[k].a, work[k].nodeA, work[k].b, work[k].nodeB});
    if (tables.joints.size() > AssemblyTables::kMaxJoints) {
        failure =
            fmt::format(L"the configuration needs more than {} joints", static_cast<int>(AssemblyTables::kMaxJoints));
        return false;
    }
    return true;
}
