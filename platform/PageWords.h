#pragma once

#include <string>
#include <string_view>

// The web app's own words, shared by its views (UTF-8): a view while its part of the core loads, the
// offer to reload after an update, and what the page says when one of its workers fails.
namespace platform {

inline constexpr std::string_view PAGE_LOADING = "読み込み中…";
// Before the reason, when the core itself could not be loaded.
inline constexpr std::string_view PAGE_LOAD_FAILED = "読み込みに失敗しました: ";
inline constexpr std::string_view UPDATE_INSTALLED = "新しい版を入れました。";
inline constexpr std::string_view UPDATE_RELOAD = "再読み込み";
inline constexpr std::string_view UPDATE_LATER = "あとで";

// The workers' names in what the page says of them.
inline constexpr std::string_view COMPUTE_WORKER_NAME = "計算ワーカー";
inline constexpr std::string_view BUILD_WORKER_NAME = "作成ワーカー";
inline constexpr std::string_view SEARCH_WORKER_NAME = "検索ワーカー";
inline constexpr std::string_view SHOP_WORKER_NAME = "ショップワーカー";

// Why a worker failed where the browser gives no reason of its own.
inline constexpr std::string_view WORKER_SCRIPT_NOT_LOADED = "スクリプトを読み込めませんでした";
inline constexpr std::string_view WORKER_MESSAGE_NOT_READ = "メッセージを読めませんでした";
inline constexpr std::string_view WORKER_STOPPED = "停止しました";

// What the page says when a worker failed: that it could not start (started false) or that it
// failed at its work, with the reason in brackets.
std::string workerFailureText(std::string_view worker, bool started, std::string_view reason);

}
