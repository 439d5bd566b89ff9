#pragma once

#include "shopplanner/ProductList.h"

#include <cstdlib>

// What the planner keeps of a list: the products, their ticks, the title, the expiry and the
// page address.
inline bool sameKeptList(const shopplanner::ProductList& a, const shopplanner::ProductList& b)
{
    return a.ProductNames == b.ProductNames && a.checked == b.checked && a.ListTitle == b.ListTitle
        && a.ListExpire == b.ListExpire && a.pageUrl == b.pageUrl;
}

// The list the window holds is the list the next start reads back from vantrel.ini.
inline void checkSurvivesIni(const shopplanner::ProductList& shown, std::int64_t now)
{
    const shopplanner::ProductList reread = shopplanner::readProductIni(shopplanner::writeProductIni(shown), now);
    if (!sameKeptList(shown, reread))
        std::abort();
}
