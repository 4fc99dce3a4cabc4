#pragma once
// The program's language as a person types numbers in it, for tests of the windows' typed fields:
// Italian writes "12,5" with a decimal comma and "1.850,50" with a thousands point (the language
// table's texts 26048 and 26049), and refuses what it cannot read in the sentences of the language
// workbook, copied here as the workbook words them. While an ItalianTyping lives the language table
// holds them (besides what it held); it is put back as it was afterwards.

#include "core/Globals.h"

#include <string>
#include <utility>
#include <vector>

namespace typingtest
{

class ItalianTyping
{
  public:
    ItalianTyping() : m_saved(LanguageStrings())
    {
        const std::pair<int, const wchar_t*> texts[] = {
            {9, L"Tovra 3D"},
            {1100, L"Altezza"},
            {1667, L"Numero di valori:"},
            {1678, L"Minimo"},
            {1679, L"Massimo"},
            {563, L"Lunghezza"},
            {26048, L","},
            {26049, L"."},
            {32440, L"%s: «%s» non è un numero intero"},
            {32441, L"%s: una cella vuota non è un numero; il valore resta %s"},
            {32442, L"%s: «%s» non è un'unità di questa cella, che si scrive in %s"},
            {32443, L"Quota dell'accessorio [mm]"},
            {32760, L"%s: «%s» non è un numero, che si scrive come %s"},
            {32761, L"%s: «%s» può voler dire migliaia o decimali: scrivere %s per le migliaia, %s per i decimali"},
            {32762, L"%s: «%s» è un numero troppo grande"},
            {32766, L"%s della riga «%s»"},
        };
        for (const auto& [id, text] : texts)
            LanguageStrings()[static_cast<size_t>(id)] = text;
    }
    ~ItalianTyping() { LanguageStrings() = m_saved; }
    ItalianTyping(const ItalianTyping&) = delete;
    ItalianTyping& operator=(const ItalianTyping&) = delete;

  private:
    std::vector<std::wstring> m_saved;
};

} // namespace typingtest
