#pragma once
// The offer table an unattended quote writes into a project file, read as a test reads it.

#include <cstdlib>
#include <string>

namespace testsupport {

// The sum of the amounts (the sixth column) of the rows of a project file's offer table
// ("offerList" or a discipline's "offerList_..."), its heading row left out; -1 when it has none.
inline double OfferTableSum(const std::string& text)
{
    const size_t open = text.find("<offerList");
    if (open == std::string::npos)
        return -1;
    const std::string name = text.substr(open + 1, text.find('>', open) - open - 1);
    const size_t end = text.find("</" + name + ">", open);
    double sum = 0;
    for (size_t row = text.find("<row>", open); row != std::string::npos && row < end; row = text.find("<row>", row + 1)) {
        if (text.compare(text.find("<idrow>", row), 15, "<idrow>0</idrow") == 0)
            continue;
        size_t col = row;
        for (int k = 0; k < 6; ++k)
            col = text.find("<col>", col + 1);
        sum += std::atof(text.c_str() + col + 5);
    }
    return sum;
}

} // namespace testsupport
