/*
 * Fills a string from mt19937, whose sequence the standard fixes for each seed.
 */
#include "run_tool.hpp"

#include <random>

namespace kit::testing {

std::string random_bytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

}  // namespace kit::testing
