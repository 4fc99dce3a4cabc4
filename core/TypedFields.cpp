/*
 * Turns the text of one field into a number or a refusal sentence, and writes a number back as
 * text. The whole-number reader goes through ReadTypedFigure and adds its own test, so both refuse
 * unreadable text with the same sentence. On refusal the caller's value is left untouched.
 */
#include "core/TypedFields.h"

#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/TypedNumber.h"
#include "core/texts/IsNotWholeNumber.h"

#include <charconv>
#include <cmath>

bool ReadTypedFigure(const std::wstring& label, const std::wstring& text, double& value, std::wstring& refusal)
{
    const NumberWriting writing = LanguageNumberWriting();
    const TypedNumber read = ReadTypedNumber(text, writing);
    if (!read.Read()) {
        refusal = TypedNumberRefusal(label, text, read, writing);
        return false;
    }
    value = read.value;
    refusal.clear();
    return true;
}

bool ReadTypedWholeFigure(const std::wstring& label, const std::wstring& text, long long& value,
                          std::wstring& refusal)
{
    double number = 0;
    if (!ReadTypedFigure(label, text, number, refusal))
        return false;
    // Beyond 2^53 a double no longer holds every whole number: such a count is no count typed.
    constexpr double kLargestWhole = 9007199254740992.0;
    // 2.5 differs from its floor 2 and is refused; 2^53 itself still passes. The range test comes
    // before the cast, which is undefined for a double outside long long.
    if (number != std::floor(number) || std::fabs(number) > kLargestWhole) {
        refusal = FormatLanguageString(txt::IsNotWholeNumber, {label, Trim(text)});
        return false;
    }
    value = static_cast<long long>(number);
    return true;
}

std::wstring StoredNumberText(double value)
{
    char buffer[64];
    // Adding 0.0 turns -0.0 into 0.0, so zero gets no sign.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0);
    if (written.ec != std::errc())
        return L"0";
    // to_chars writes no terminating zero, so the end comes from written.ptr.
    return std::wstring(buffer, written.ptr);
}
