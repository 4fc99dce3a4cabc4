#include "core/SharedVars.h"

#include "core/Globals.h"

#include <algorithm>
#include <utility>

SharedVars::SharedVars() : m_set(std::make_shared<Held>())
{
}

SharedVars::SharedVars(const Vars& vars) : m_set(std::make_shared<Held>(vars))
{
}

SharedVars::SharedVars(Vars&& vars) : m_set(std::make_shared<Held>(std::move(vars)))
{
}

// A holder is never without a set: the one moved from gets an empty one of its own.
SharedVars::SharedVars(SharedVars&& source) noexcept : m_set(std::move(source.m_set))
{
    source.m_set = std::make_shared<Held>();
}

SharedVars& SharedVars::operator=(SharedVars&& source) noexcept
{
    if (this != &source) {
        m_set = std::move(source.m_set);
        source.m_set = std::make_shared<Held>();
    }
    return *this;
}

// Assignments change one's own set in place, so that a reference Edit() gave stays the holder's
// set; a shared set is left to the others.
Vars& SharedVars::replaceable()
{
    if (m_set.use_count() > 1)
        m_set = std::make_shared<Held>();
    else
        m_set->readAdding.clear();
    return m_set->vars;
}

SharedVars& SharedVars::operator=(const Vars& source)
{
    if (&source == &m_set->vars) {
        Edit() = Vars(source);
        return *this;
    }
    replaceable() = source;
    return *this;
}

SharedVars& SharedVars::operator=(Vars&& source)
{
    if (&source == &m_set->vars) {
        Edit() = Vars(source);
        return *this;
    }
    replaceable() = std::move(source);
    return *this;
}

Vars& SharedVars::Edit()
{
    if (m_set.use_count() > 1)
        m_set = std::make_shared<Held>(m_set->vars);
    else
        m_set->readAdding.clear(); // what was made of the set no longer follows from it
    return m_set->vars;
}

namespace
{

// GetText of each name into vars, with room made for just the adding names it lacks: not for the
// eighth more a growing set takes, as thousands of items each keep theirs.
void readAddingInto(Vars& vars, const std::vector<std::wstring>& names, size_t adding)
{
    const size_t wanted = vars.names.size() + adding;
    if (wanted > std::min(vars.names.capacity(), vars.values.capacity())) {
        vars.names.reserve(wanted);
        vars.values.reserve(wanted);
    }
    for (const std::wstring& name : names)
        vars.GetText(name);
}

} // namespace

void SharedVars::ReadAdding(const std::vector<std::wstring>& names)
{
    size_t adding = 0;
    for (const std::wstring& name : names)
        adding += readsWithoutAdding(name) ? 0 : 1;
    if (adding == 0)
        return;
    if (m_set.use_count() == 1) {
        readAddingInto(Edit(), names, adding);
        return;
    }
    std::wstring key;
    for (const std::wstring& name : names)
        key += name + L'\n';
    for (const auto& [read, made] : m_set->readAdding)
        if (read == key) {
            m_set = made;
            return;
        }
    auto made = std::make_shared<Held>(m_set->vars);
    readAddingInto(made->vars, names, adding);
    m_set->readAdding.emplace_back(std::move(key), made);
    m_set = std::move(made);
}

bool SharedVars::readsWithoutAdding(const std::wstring& name) const
{
    return name.empty() || m_set->vars.IndexOfNoCase(name) >= 0;
}

// The readings below run the set's own function on the shared set only when it finds the name (it
// then changes nothing); a name it would add is added to one's own set.
std::wstring SharedVars::Get(const std::wstring& name, const std::wstring& defaultValue)
{
    return (readsWithoutAdding(name) ? m_set->vars : Edit()).Get(name, defaultValue);
}

float SharedVars::GetFloat(const std::wstring& name, float defaultValue)
{
    return (readsWithoutAdding(name) ? m_set->vars : Edit()).GetFloat(name, defaultValue);
}

bool SharedVars::GetBool(const std::wstring& name, const std::wstring& defaultValue)
{
    return (readsWithoutAdding(name) ? m_set->vars : Edit()).GetBool(name, defaultValue);
}

std::wstring SharedVars::GetLocalized(const std::wstring& name)
{
    // Vars::GetLocalized reads name.<language> when that entry exists, else name.
    const bool localized = m_set->vars.Contains(name + L"." + LanguageCode());
    return (localized || readsWithoutAdding(name) ? m_set->vars : Edit()).GetLocalized(name);
}

void SharedVars::Remove(const std::wstring& name)
{
    if (m_set->vars.IndexOf(name) >= 0)
        Edit().Remove(name);
}

void SharedVars::RemoveAll()
{
    replaceable().RemoveAll();
}

bool SharedVars::Assign(const Vars& source)
{
    if (&source != &m_set->vars)
        replaceable().Assign(source);
    return true;
}
