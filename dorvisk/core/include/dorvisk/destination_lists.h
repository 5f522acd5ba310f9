// The send view's five destination lists: their order and the record field
// each list column shows.
//
// The lists keep all twelve texts of a destination in twelve columns, hidden
// ones included, in an order of their own: the ID and the two readings first,
// then four columns that differ per list (the last of them the list's own
// address, shown widest), then the group fields. The saved settings write a
// row column by column in this order.
#pragma once

#include <array>

#include "dorvisk/address_item.h"

namespace dorvisk {

// The list types, in the order the view holds its lists; also the type an
// add button passes and the kind a destination is sent as.
enum DestinationList : int { kFaxList = 0, kToList = 1, kCcList = 2, kBccList = 3, kGroupList = 4 };
inline constexpr int kDestinationListCount = 5;

// kListColumnFields[list][column] = the __TAG_AI__ field (Field(index)) that
// the column shows.
inline constexpr std::array<std::array<int, __TAG_AI__::kFieldCount>, kDestinationListCount> kListColumnFields = {{
    // FAX: e-mail, company, name, fax number
    {0, 2, 4, 6, 1, 3, 5, 7, 8, 9, 10, 11},
    // TO, CC, BCC: fax number, company, name, e-mail
    {0, 2, 4, 5, 1, 3, 6, 7, 8, 9, 10, 11},
    {0, 2, 4, 5, 1, 3, 6, 7, 8, 9, 10, 11},
    {0, 2, 4, 5, 1, 3, 6, 7, 8, 9, 10, 11},
    // GROUP: e-mail, fax number, company, name
    {0, 2, 4, 6, 5, 1, 3, 7, 8, 9, 10, 11},
}};

// TRUE for a row the user typed (its ID is eight asterisks).
inline bool IsTypedDestination(const __TAG_AI__& row) { return row.m_sId == kTypedItemId; }

}  // namespace dorvisk
