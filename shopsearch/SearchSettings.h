#pragma once

#include <cstdint>

namespace shop {

// The search settings of the shop planner's window, as the window reads them at the moment
// "検索" is pressed (edits that hold no integer already replaced by their fall-backs). The
// defaults are the window's own start values.
struct SearchSettings
{
    int maxActions = 4; // NEdit "最大行動数", N (fall-back 1)
    int maxKinds = 4; // MEdit "最大行動種類", M (fall-back 1)
    int connections = 1; // CEdit "接続回数", C (fall-back 1)
    int cutOff = 30; // ZEdit "打ち切り", Z (fall-back 10)
    int guestFirst = 3; // KSEdit, first guest count p (fall-back 3)
    int guestLast = 6; // KEEdit, last guest count p (fall-back 6)
    int offsetFirst = 30; // OSEdit, first offset of the offset search (fall-back 30)
    int offsetLast = 63; // OEEdit, last offset of the offset search (fall-back 63)
    bool innActions = true; // IOCheck "宿の出入りを含める"
    bool guestRoom = false; // RCheck "１階の客室を使う"
    bool productOrder = false; // orderCheck "商品番号での順番を表示"
    bool sameOffsets = false; // SameCheck "同一オフセットを表示"
    bool listOffsets = false; // OffCheck "検索対象オフセットの表示"
    bool offsetSearch = false; // OffsetGroup visible (the window shows it exactly when N reads as 0)
};

}
