/*
 * Sets the process's LC_NUMERIC locale to "C" unless it already is, leaving other categories
 * alone.
 */
#include "media/NumericLocale.h"

#include <clocale>
#include <cstring>

namespace tarnwick::media {

void ensureNumericLocale()
{
    const char *current = std::setlocale(LC_NUMERIC, nullptr);
    if (!current || std::strcmp(current, "C") != 0)
        std::setlocale(LC_NUMERIC, "C");
}

} // namespace tarnwick::media
