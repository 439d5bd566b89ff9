#pragma once

#include <string_view>

// The chest timer's own words on its controls (UTF-8), the same on the desktop and in the
// browser: pelmora's window and panel and the web timer both take them from here.
namespace chesttimer {

inline constexpr std::string_view REGISTERED_MAPS_ITEM = "登録済みの地図"; // the list's fixed first item
inline constexpr std::string_view MAP_NAME_PLACEHOLDER = "地図の名前"; // the name label before a map
inline constexpr std::string_view CLEAR_TARGET_CAPTION = "目標を解除";
inline constexpr std::string_view FINDER_ITEMS_CAPTION = "この階の宝箱から出るアイテム";
inline constexpr std::string_view MISS_ITEMS_CAPTION = "目標の宝箱から実際に出たアイテム";
inline constexpr std::string_view CUE_COUNT_CAPTION = "目標の前の短い音の数";
// What the web timer says when the map shown has joined the registered maps, and when the
// browser refuses to keep its lists.
inline constexpr std::string_view MAP_REGISTERED_NOTE = "登録しました";
inline constexpr std::string_view LISTS_NOT_KEPT_NOTE = "この端末には保存できません";

// The key row and the registered maps.
inline constexpr std::string_view GENERATE_CAPTION = "生成";
inline constexpr std::string_view PASTE_CAPTION = "貼付";
inline constexpr std::string_view MANAGE_MAPS_CAPTION = "管理";
inline constexpr std::string_view REGISTER_MAP_CAPTION = "この地図を登録";
inline constexpr std::string_view REMOVE_MAP_CAPTION = "選んだ地図を削除";
inline constexpr std::string_view IMPORT_SETTINGS_CAPTION = "pelmora.ini を読み込む";
inline constexpr std::string_view DEPTH_PLACEHOLDER = "階層"; // the depth label before a map
// What the timer says of a text that is no map report.
inline constexpr std::string_view NOT_A_REPORT_MESSAGE = "受け取ったテキストは地図のレポートではありません。";

// The floor steps: their full captions (the window's buttons) and the short ones of a phone.
inline constexpr std::string_view FIRST_FLOOR_CAPTION = "最初の階(←)";
inline constexpr std::string_view PREVIOUS_FLOOR_CAPTION = "上の階(↑)";
inline constexpr std::string_view NEXT_FLOOR_CAPTION = "下の階(↓)";
inline constexpr std::string_view LAST_FLOOR_CAPTION = "最後の階(→)";
inline constexpr std::string_view FIRST_FLOOR_SHORT = "最初";
inline constexpr std::string_view PREVIOUS_FLOOR_SHORT = "上の階";
inline constexpr std::string_view NEXT_FLOOR_SHORT = "下の階";
inline constexpr std::string_view LAST_FLOOR_SHORT = "最後";
inline constexpr std::string_view FLOOR_BOX_CAPTION = "階";

// The clock: start and stop with their key, the second box, 中断 (-5) and 即開け (6), and the
// one-second nudges with their keys.
inline constexpr std::string_view START_CAPTION = "開始";
inline constexpr std::string_view STOP_CAPTION = "停止";
inline constexpr std::string_view START_STOP_KEY = "F5: 開始 / 停止";
inline constexpr std::string_view SECOND_CAPTION = "秒";
inline constexpr std::string_view SUSPEND_CAPTION = "中断";
inline constexpr std::string_view OPEN_AT_ONCE_CAPTION = "即開け";
inline constexpr std::string_view NUDGE_BACK_CAPTION = "-1秒";
inline constexpr std::string_view NUDGE_BACK_TIP = "時計を1秒戻す (F6)";
inline constexpr std::string_view NUDGE_FORWARD_CAPTION = "+1秒";
inline constexpr std::string_view NUDGE_FORWARD_TIP = "時計を1秒進める (F7)";

// The panel's groups: the finder, the calibration and the cues with their boxes.
inline constexpr std::string_view FINDER_GROUP_CAPTION = "アイテム検索";
inline constexpr std::string_view SHIFT_GROUP_CAPTION = "ずれ補正";
inline constexpr std::string_view EXPLAIN_MISS_CAPTION = "ずれを調べる";
inline constexpr std::string_view APPLY_SHIFT_CAPTION = "補正する";
inline constexpr std::string_view CUE_GROUP_CAPTION = "合図";
inline constexpr std::string_view CUE_HINT = "目標の前に短い音、目標の秒に長い音（音が出ないときは表示の点滅だけ）";
inline constexpr std::string_view CUE_ENABLE_CAPTION = "鳴らす";
inline constexpr std::string_view CUE_COUNT_UNIT = "回";
inline constexpr std::string_view CUE_SPACING_CAPTION = "音の間隔";
inline constexpr std::string_view MILLISECONDS_UNIT = "ms";
inline constexpr std::string_view CUE_VOLUME_CAPTION = "音量";
inline constexpr std::string_view CUE_OFFSET_CAPTION = "合図のずれ";
inline constexpr std::string_view CUE_OFFSET_TIP = "合図のずれ（マイナスで早く、プラスで遅く）";

// The web app's names for the timer: its tab, and the tip of the running clock's badge that
// leads back to it.
inline constexpr std::string_view TIMER_VIEW_TITLE = "宝箱タイマー";
inline constexpr std::string_view BADGE_TIP = "宝箱タイマーに戻る";

}
