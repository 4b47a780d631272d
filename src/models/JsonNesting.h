#pragma once

#include <cstddef>

namespace nam
{
/** Deepest nesting of arrays and objects a model file may use; real models need fewer than ten. */
inline constexpr int maxModelNesting = 64;

/** The error a model file deeper than maxModelNesting is refused with. */
inline constexpr const char* nestingTooDeepError = "Model file nesting too deep";

/** True when no array or object in the JSON text is nested deeper than `limit`. Counted in one
    pass without recursion (brackets inside strings do not count), so a file cannot steer the
    stack; a malformed text is left to the JSON reader. */
inline bool jsonNestingWithin (const char* text, std::size_t size, int limit) noexcept
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}
} // namespace nam
