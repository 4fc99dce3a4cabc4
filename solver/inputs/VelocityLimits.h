#pragma once
// The velocity limits of the norm calculations, read from "TOVRAPLU.INI" beside the program:
// section "VERIFICA_VELOCITA_" + METHOD_IDCALC, keys WMIN_A0..2, WMIN_B0..2 (minimum velocity,
// m/s, coefficients and exponents of a power series in the duct's inner area) and WMAX_A0..2,
// WMAX_B0..2 (maximum velocity).

#include "solver/inputs/Records.h"

#include <map>
#include <optional>
#include <string>

namespace dravix
{

// A Windows-style INI file: "[section]" lines and "key=value" lines; section and key names match
// without regard to case; blanks around names and values are dropped; lines starting with ';' or
// '#' are comments. The first of repeated sections or keys wins.
class IniFile
{
  public:
    // False when the file cannot be read (the file then holds no section).
    bool Load(const std::wstring& path);
    bool HasSection(const std::wstring& section) const;
    // The value of the key, or nothing when the section or the key is missing.
    std::optional<std::wstring> Get(const std::wstring& section, const std::wstring& key) const;

  private:
    std::map<std::wstring, std::map<std::wstring, std::wstring>> m_sections; // upper-cased names
};

// Fills terms 0..2 of the two polynomials from the file at path (defaults a = 0.0, b = 1.0 for a
// missing file, section or key), sets their last term index to 3 and their range to 0..400 and
// leaves term 3 untouched. All twelve keys are read; the answer is 0 when any of them is present
// with an empty value (that value reads 0), else 1. A missing file or section is logged as a
// WARNING; the defaults then apply.
int ReadVelocityLimits(const std::wstring& path, const std::wstring& idcalc, LimitPolynomial& minimum,
                       LimitPolynomial& maximum);

// ReadVelocityLimits on HostFolder + "TOVRAPLU.INI".
int GetABverificaVelocita(const std::wstring& idcalc, LimitPolynomial& minimum, LimitPolynomial& maximum);

} // namespace dravix
