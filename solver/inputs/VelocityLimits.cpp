/*
 * Parses an INI file into nested maps and turns one of its sections into the coefficients of a
 * minimum and a maximum polynomial. Load stores names upper-cased and the lookups upper-case their
 * arguments, so both sides must keep using the same conversion. Each call for limits loads the
 * file afresh into a local object, so nothing is cached between calls. Missing data falls back to
 * defaults instead of stopping the read.
 */
#include "solver/inputs/VelocityLimits.h"

#include "core/FilePaths.h"
#include "core/Strings.h"
#include "solver/api/LibraryFiles.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/Utilities.h"

#include <fmt/xchar.h>

namespace dravix
{

bool IniFile::Load(const std::wstring& path)
{
    // Cleared before the open, so a failed reload cannot leave the previous file's sections
    // behind.
    m_sections.clear();
    platform::File file;
    if (!file.OpenRead(ResolvePath(path)))
        return false;
    std::string bytes;
    char buffer[4096];
    for (long long n; (n = file.Read(buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(n));
    const std::wstring text = AnsiToWide(bytes);

    std::map<std::wstring, std::wstring>* current = nullptr;
    size_t pos = 0;
    // A last line without a newline sets pos to size + 1, which ends the loop; pos equal to size
    // is still a valid start for substr and gives an empty line.
    while (pos <= text.size()) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == L';' || line[0] == L'#')
            continue;
        if (line[0] == L'[') {
            const size_t close = line.find(L']');
            // The length is close - 1 because the name starts at index 1: "[AB]" has close = 3 and
            // takes 2 characters. Without a closing bracket the rest of the line is the name.
            const std::wstring name =
                ToUpper(Trim(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1)));
            // The first of repeated sections wins: a later one adds nothing.
            current = m_sections.count(name) ? nullptr : &m_sections[name];
            continue;
        }
        const size_t eq = line.find(L'=');
        // A null current also drops the keys of a repeated section, not just those ahead of the
        // first header.
        if (!current || eq == std::wstring::npos)
            continue;
        const std::wstring key = ToUpper(Trim(line.substr(0, eq)));
        std::wstring value = Trim(line.substr(eq + 1));
        // The size test keeps a single quote character from being matched with itself. A value of
        // "" becomes empty but its key stays present.
        if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        current->emplace(key, value);
    }
    return true;
}

bool IniFile::HasSection(const std::wstring& section) const
{
    return m_sections.count(ToUpper(section)) != 0;
}

std::optional<std::wstring> IniFile::Get(const std::wstring& section, const std::wstring& key) const
{
    const auto s = m_sections.find(ToUpper(section));
    if (s == m_sections.end())
        return std::nullopt;
    const auto k = s->second.find(ToUpper(key));
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

int ReadVelocityLimits(const std::wstring& path, const std::wstring& idcalc, LimitPolynomial& minimum,
                       LimitPolynomial& maximum)
{
    const std::wstring section = L"VERIFICA_VELOCITA_" + idcalc;
    IniFile ini;
    if (!ini.Load(path))
        LogLine(L"\tWARNING (AllocSolver) : GetABverificaVelocita : file dei limiti di velocit\u00E0 non trovato: {}",
                path);
    else if (!ini.HasSection(section))
        LogLine(L"\tWARNING (AllocSolver) : GetABverificaVelocita : sezione [{}] non trovata in {}", section,
                path);

    int result = 1;
    // Order of reading: WMIN_A, WMIN_B, WMAX_A, WMAX_B for term 0, then 1 and 2. All twelve are read
    // even after one failed.
    auto read = [&](const wchar_t* key, int i, const wchar_t* defaultText) {
        const std::wstring name = fmt::format(L"{}{}", key, i);
        // The default replaces only a missing key; "WMIN_A0=" yields an empty text, which sets
        // result to 0.
        std::wstring value = ini.Get(section, name).value_or(defaultText);
        if (value.size() > 255)
            value.resize(255);
        if (value.empty())
            result = 0;
        return LeadingFloat(value);
    };
    for (int i = 0; i < 3; ++i) {
        minimum.a[i] = read(L"WMIN_A", i, L"0.0");
        minimum.b[i] = read(L"WMIN_B", i, L"1.0");
        maximum.a[i] = read(L"WMAX_A", i, L"0.0");
        maximum.b[i] = read(L"WMAX_B", i, L"1.0");
    }
    for (LimitPolynomial* p : {&minimum, &maximum}) {
        p->lastTerm = 3;
        p->lower = 0.0f;
        p->upper = 400.0f;
    }
    return result;
}

int GetABverificaVelocita(const std::wstring& idcalc, LimitPolynomial& minimum, LimitPolynomial& maximum)
{
    // The file name is appended directly, so HostFolder has to end with a separator.
    return ReadVelocityLimits(HostFolder() + L"TOVRAPLU.INI", idcalc, minimum, maximum);
}

} // namespace dravix
